#pragma once

#include <cstdint>
#include <optional>

namespace kivplus {

struct CTraceData;
class DatabaseChannels;
struct tDbMessage;

// The identifier of a traced record: its identifier text read as hex (an
// optional "0x" and one to eight digits); none for any other text.
std::optional<std::uint32_t> recordIdentifier(const CTraceData& record);

// The database message of a traced record: the identifier read as hex and
// looked up in the database of the record's channel, extended when the
// record says "Y". Null when the channel has no database or no such message.
const tDbMessage* messageOfRecord(const DatabaseChannels& databases, const CTraceData& record);

} // namespace kivplus
