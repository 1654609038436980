/*
 * Turns a traced record's hex data text into at most eight bytes, then decodes them with the
 * message that the record's channel database holds for it. This gives the signal list and the text
 * of the Signals column.
 */
#include "trace/RecordSignals.h"

#include "trace/CTraceData.h"
#include "trace/HexDigits.h"
#include "trace/TraceMessageLookup.h"

namespace kivplus {

std::size_t recordDataBytes(const CTraceData& record, std::uint8_t (&bytes)[8])
{
    std::size_t count = 0;
    int high = -1;
    // Characters that are not hex digits are skipped, and digits pair high nibble first: "1A 2B"
    // gives 0x1A and 0x2B. Digits after eight bytes are ignored, and an odd last digit is dropped.
    for (char c : record.dataTextView()) {
        const int v = hexValue(c);
        if (v < 0)
            continue;
        if (high < 0) {
            high = v;
        } else if (count < 8) {
            bytes[count++] = std::uint8_t(high << 4 | v);
            high = -1;
        }
    }
    return count;
}

std::vector<PhysicalValue> recordSignals(const DatabaseChannels& databases, const CTraceData& record)
{
    std::vector<PhysicalValue> values;
    const tDbMessage* message = messageOfRecord(databases, record);
    if (!message)
        return values;
    // Bytes not filled stay 0, and size passes the real count so the decoder knows how much is
    // there.
    std::uint8_t bytes[8] = {};
    const std::size_t size = recordDataBytes(record, bytes);
    decodeMessage(*message, bytes, size, values);
    return values;
}

std::string recordSignalsText(const DatabaseChannels& databases, const CTraceData& record,
                              const std::string& separator)
{
    std::string text;
    for (const PhysicalValue& value : recordSignals(databases, record)) {
        if (!text.empty())
            text += separator;
        text += signalText(value);
    }
    return text;
}

} // namespace kivplus
