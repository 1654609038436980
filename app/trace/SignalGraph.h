#pragma once

#include "trace/CTraceData.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kivplus {

struct tDbSignal;
class CTraceView;

// The raw value of a signal in a traced record, sign-extended for "SNM"
// signals. None when the signal is longer than 64 bits, empty, or reaches
// beyond the record's data.
std::optional<std::int64_t> signalValueOf(const CTraceData& record, const tDbSignal& signal);
// The value as the message information window shows it: signed decimal for
// "SNM" signals, unsigned otherwise; empty when it cannot be decoded.
std::string signalValueText(const CTraceData& record, const tDbSignal& signal);

// The signal graph: at most 35 samples of the graph's view, from a position.
inline constexpr int kGraphSamples = 35;

// Value range of drawn samples: from 0, widened in steps of 10 until every
// value fits; 0 to 10 when all values are 0.
struct GraphRange {
    std::int64_t minimum = 0;
    std::int64_t maximum = 10;
};
GraphRange graphRange(const std::vector<float>& values);

// Position of the first drawn sample after `added` new entries, with `count`
// entries in the view and the scroll bar shown or not.
int graphPositionAfterUpdate(int position, int count, int added, bool scrollBarShown);
// The scroll bar shows once the view holds a graph's worth of samples.
inline bool graphScrollBarShown(int count) { return count >= kGraphSamples; }
inline int graphScrollMaximum(int count) { return count > kGraphSamples ? count - kGraphSamples : 0; }

struct GraphSamples {
    std::vector<float> values;
    std::vector<std::string> times;   // the first 16 characters of each record's time
    GraphRange range;
};
// The samples drawn from `position` (all of them below 35 entries). A record
// whose value cannot be decoded draws as 0.
GraphSamples graphSamples(const CTraceView& view, const tDbSignal& signal, int position);

} // namespace kivplus
