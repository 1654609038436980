#include "trace/SignalGraph.h"

#include "database/CMsgSignal.h"
#include "database/SignalCodec.h"
#include "trace/CTraceView.h"

#include <algorithm>
#include <cmath>

namespace kivplus {

namespace {

// The data bytes of a record's data text.
std::size_t dataBytes(const CTraceData& record, std::uint8_t (&bytes)[8])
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

// Whether every bit of the signal lies inside `size` data bytes.
bool signalFits(const tDbSignal& signal, std::size_t size)
{
    const std::int64_t bits = std::int64_t(size) * 8;
    if (signal.byteOrder == 1) {
        const std::int64_t first = std::int64_t(signal.startByte) * 8 + signal.startBit;
        return first >= 0 && first + signal.length <= bits;
    }
    const std::int64_t first = std::int64_t(signal.startByte) * 8 + 7 - signal.startBit;
    return first >= 0 && first + signal.length <= bits;
}

} // namespace

std::optional<std::int64_t> signalValueOf(const CTraceData& record, const tDbSignal& signal)
{
    if (signal.length < 1 || signal.length > 64 || signal.startBit > 7 || signal.startByte < 0)
        return std::nullopt;
    std::uint8_t bytes[8] = {};
    const std::size_t size = dataBytes(record, bytes);
    if (!signalFits(signal, size))
        return std::nullopt;
    std::uint64_t raw = extractRaw(bytes, size, signal.startByte, signal.startBit, signal.length, signal.byteOrder);
    if (signal.isSigned() && signal.length < 64)
        raw = signExtend(raw, signal.length);
    return static_cast<std::int64_t>(raw);
}

std::string signalValueText(const CTraceData& record, const tDbSignal& signal)
{
    const std::optional<std::int64_t> value = signalValueOf(record, signal);
    if (!value)
        return {};
    return signal.isSigned() ? std::to_string(*value) : std::to_string(static_cast<std::uint64_t>(*value));
}

GraphRange graphRange(const std::vector<float>& values)
{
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
    GraphRange range{std::int64_t(std::max(minimum, -kLimit)), std::int64_t(std::min(maximum, kLimit))};
    if (range.minimum == 0 && range.maximum == 0)
        range.maximum = 10;
    return range;
}

int graphPositionAfterUpdate(int position, int count, int added, bool scrollBarShown)
{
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
    if (count >= kGraphSamples) {
        first = std::clamp(position, 0, count - kGraphSamples);
        last = first + kGraphSamples;
    }
    for (int i = first; i < last; ++i) {
        const CTraceData* record = view.recordOf(i);
        if (!record)
            break;
        const std::optional<std::int64_t> value = signalValueOf(*record, signal);
        samples.values.push_back(value ? (signal.isSigned() ? float(*value) : float(std::uint64_t(*value))) : 0.0f);
        samples.times.emplace_back(record->timeStampText().substr(0, 16));
    }
    samples.range = graphRange(samples.values);
    return samples;
}

} // namespace kivplus
