/*
 * Turns a traced record's identifier text into a number and finds its database message for channel
 * 1 or 2.
 */
#include "trace/TraceMessageLookup.h"

#include "database/DatabaseChannels.h"
#include "trace/CTraceData.h"
#include "trace/HexDigits.h"

namespace kivplus {

std::optional<std::uint32_t> recordIdentifier(const CTraceData& record)
{
    std::string_view id = record.messageIdText();
    if (id.size() >= 2 && id[0] == '0' && (id[1] == 'x' || id[1] == 'X'))
        id.remove_prefix(2);
    std::uint32_t value = 0;
    int digits = 0;
    for (char c : id) {
        const int v = hexValue(c);
        if (v < 0)
            return std::nullopt;
        // More than eight hex digits would not fit 32 bits, so such text gives none; "0x1A3" gives
        // 0x1A3 (419).
        if (++digits > 8)
            return std::nullopt;
        value = value << 4 | std::uint32_t(v);
    }
    if (digits == 0)
        return std::nullopt;
    return value;
}

const tDbMessage* messageOfRecord(const DatabaseChannels& databases, const CTraceData& record)
{
    const std::string_view channel = record.channelText();
    if (channel.empty() || (channel[0] != '1' && channel[0] != '2'))
        return nullptr;
    // Channel '1' selects database 0 and '2' database 1.
    const CMsgSignal* database = databases.database(channel[0] - '1');
    if (!database)
        return nullptr;
    const std::optional<std::uint32_t> id = recordIdentifier(record);
    if (!id)
        return nullptr;
    return database->findMessageById(*id, record.extendedText() == "Y" ? 1 : 0);
}

} // namespace kivplus
