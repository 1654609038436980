/*
 * Reads a signal's raw integer from a traced record and builds the signal graph's samples from it.
 * graphSamples takes up to 35 view entries from a scroll position and stores their values as
 * floats and their times cut to 16 characters. graphRange rounds the axis out to multiples of 10.
 * graphPositionAfterUpdate moves the window when new entries arrive.
 */
#include "trace/SignalGraph.h"

#include "database/CMsgSignal.h"
#include "database/SignalCodec.h"
#include "trace/CTraceView.h"
#include "trace/RecordSignals.h"

#include <algorithm>
#include <cmath>

namespace kivplus {

std::optional<std::int64_t> signalValueOf(const CTraceData& record, const tDbSignal& signal)
{
    std::uint8_t bytes[8] = {};
    const std::size_t size = recordDataBytes(record, bytes);
    // A signal that does not fit in the bytes actually decoded gives no value, so a short record
    // never reads zero-filled bytes.
    if (!signalInData(signal, size))
        return std::nullopt;
    std::uint64_t raw = extractRaw(bytes, size, signal.startByte, signal.startBit, signal.length, signal.byteOrder);
    // A 64-bit signal needs no extension; the cast below just reinterprets the bits.
    if (signal.isSigned() && signal.length < 64)
        raw = signExtend(raw, signal.length);
    return static_cast<std::int64_t>(raw);
}

std::string signalValueText(const CTraceData& record, const tDbSignal& signal)
{
    const std::optional<std::int64_t> value = signalValueOf(record, signal);
    if (!value)
        return {};
    // Unsigned values are cast back so that a large raw value prints positive: 64 bits all set
    // prints 18446744073709551615, not -1.
    return signal.isSigned() ? std::to_string(*value) : std::to_string(static_cast<std::uint64_t>(*value));
}

GraphRange graphRange(const std::vector<float>& values)
{
    // Both ends start at 0, so 0 always stays in the range. Values 3, 27 and -4 give -10..30;
    // non-finite values are ignored.
    double minimum = 0;
    double maximum = 0;
    for (float value : values) {
        if (!std::isfinite(value))
            continue;
        if (value > maximum)
            maximum = 10 * std::ceil(double(value) / 10);
        if (value < minimum)
            minimum = 10 * std::floor(double(value) / 10);
    }
    constexpr double kLimit = 9.0e18;   // inside the 64-bit range
    // Clamping before the integer conversion keeps huge floats within what int64 can hold.
    GraphRange range{std::int64_t(std::max(minimum, -kLimit)), std::int64_t(std::min(maximum, kLimit))};
    if (range.minimum == 0 && range.maximum == 0)
        range.maximum = 10;
    return range;
}

int graphPositionAfterUpdate(int position, int count, int added, bool scrollBarShown)
{
    // With the scroll bar, the window moves with the new entries but stops at the last full
    // window: position 5, 3 added, 50 entries gives min(8, 15) = 8. Without it, the window jumps
    // to the newest 35 once there are more.
    if (scrollBarShown)
        return std::max(0, std::min(position + added, count - kGraphSamples));
    return count > kGraphSamples ? count - kGraphSamples : position;
}

GraphSamples graphSamples(const CTraceView& view, const tDbSignal& signal, int position)
{
    GraphSamples samples;
    const int count = view.hasItems() ? view.itemCount() : 0;
    int first = 0;
    int last = count;
    // Below 35 entries, every entry is drawn from the start and position is ignored.
    if (count >= kGraphSamples) {
        first = std::clamp(position, 0, count - kGraphSamples);
        last = first + kGraphSamples;
    }
    for (int i = first; i < last; ++i) {
        const CTraceData* record = view.recordOf(i);
        // Stopping at the first missing record keeps values and times the same length.
        if (!record)
            break;
        const std::optional<std::int64_t> value = signalValueOf(*record, signal);
        // An undecodable value is drawn as 0, and graphRange counts that 0 too.
        samples.values.push_back(value ? (signal.isSigned() ? float(*value) : float(std::uint64_t(*value))) : 0.0f);
        samples.times.emplace_back(record->timeStampText().substr(0, 16));
    }
    samples.range = graphRange(samples.values);
    return samples;
}

} // namespace kivplus
