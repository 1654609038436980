#include "trace/RecordSignals.h"

#include "trace/CTraceData.h"
#include "trace/TraceMessageLookup.h"

namespace kivplus {

std::size_t recordDataBytes(const CTraceData& record, std::uint8_t (&bytes)[8])
{
    std::size_t count = 0;
    int high = -1;
    for (char c : record.dataTextView()) {
        int v = -1;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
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
