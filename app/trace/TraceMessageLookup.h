#pragma once

namespace kivplus {

struct CTraceData;
class DatabaseChannels;
struct tDbMessage;

// The database message of a traced record: the identifier read as hex and
// looked up in the database of the record's channel, extended when the
// record says "Y". Null when the channel has no database or no such message.
const tDbMessage* messageOfRecord(const DatabaseChannels& databases, const CTraceData& record);

} // namespace kivplus
