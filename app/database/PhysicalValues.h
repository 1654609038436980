#pragma once

#include "database/CMsgSignal.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// Frames decoded to physical values: raw * factor + offset, with the unit and
// the value description of the raw value. Signals are placed as the signal
// codec places them; a multiplexed signal is present only when its
// multiplexor (present itself) has one of the values that select it.
namespace kivplus {

// One signal of a decoded frame.
struct PhysicalValue {
    const tDbSignal* signal = nullptr;
    std::uint64_t rawBits = 0;            // the signal's bits, sign-extended when rawSigned
    double value = 0.0;                   // the physical value
    const std::string* label = nullptr;   // the value description of an integer raw value, or null
};

// Whether the signal (1 to 64 bits) lies wholly inside size data bytes.
bool signalInData(const tDbSignal& signal, std::size_t size);

// The signals of the message present in the data, in signal-list order,
// appended to out.
void decodeMessage(const tDbMessage& message, const std::uint8_t* data, std::size_t size,
                   std::vector<PhysicalValue>& out);

// The physical value of one signal of the message in the data; none when the
// frame does not hold it (too short, or its multiplexor selects another).
std::optional<double> decodeSignalValue(const tDbMessage& message, const tDbSignal& signal, const std::uint8_t* data,
                                        std::size_t size);

// The shortest decimal that reads back to the same double ("87.25", "0.1").
std::string shortestDecimal(double value);
// The value as the windows show it: the exact raw value of an unscaled
// integer signal, otherwise at most 15 significant digits (7 for a float
// signal), so that 0.1 * 3 shows as 0.3.
std::string displayValue(const PhysicalValue& value);
// "Name=value unit", or "Name=label" when the raw value has a description.
std::string signalText(const PhysicalValue& value);

// The messages of a database by identifier, answering as findMessageById
// does, for decoding many frames.
class MessageIndex {
public:
    explicit MessageIndex(const CMsgSignal& database);
    const tDbMessage* find(std::uint32_t id, bool extended) const;

private:
    bool gmParameterIds_;
    std::unordered_map<std::uint64_t, const tDbMessage*> messages_;
};

} // namespace kivplus
