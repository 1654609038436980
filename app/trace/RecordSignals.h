#pragma once

#include "database/PhysicalValues.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kivplus {

struct CTraceData;
class DatabaseChannels;

// The data bytes of a record's data text (at most eight).
std::size_t recordDataBytes(const CTraceData& record, std::uint8_t (&bytes)[8]);

// The signals of a traced record decoded with the database of its channel;
// empty when the channel has no database or it has no message for the record.
std::vector<PhysicalValue> recordSignals(const DatabaseChannels& databases, const CTraceData& record);

// The Signals column of a trace row: each signal as "Name=value unit" (the
// value description instead of the number when there is one), joined by
// separator (", " in the cell, a line break in its tooltip).
std::string recordSignalsText(const DatabaseChannels& databases, const CTraceData& record,
                              const std::string& separator);

} // namespace kivplus
