// The DBC import on arbitrary bytes: parse (skipping what cannot be read),
// build the model with its multiplexing and value types, decode a frame with
// every signal and to physical values.
#include "database/CMsgSignal.h"
#include "database/PhysicalValues.h"
#include "database/SignalCodec.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kivplus::CMsgSignal database;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (!database.importDbcBytes(bytes))
        return 0;
    if (database.warnings().size() > database.warningCount())
        __builtin_trap();
    const std::uint8_t frame[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    std::vector<kivplus::PhysicalValue> values;
    for (const auto& message : database.messages) {
        database.findMessageById(message.id, message.extended);
        for (std::size_t length = 0; length <= sizeof frame; length += 4) {
            values.clear();
            kivplus::decodeMessage(message, frame, length, values);
            for (const auto& value : values)
                kivplus::signalText(value);
        }
        for (const auto& signal : message.signalList)
            kivplus::decodeSignal("01 23 45 67 89 AB CD EF", signal.startByte, signal.startBit, signal.length,
                                  signal.signalType, signal.byteOrder);
    }
    return 0;
}
