/*
 * Builds the time-ordered samples of database signals from trace records and reduces them for
 * plotting. extendAll and walk read the view's entries once for all series, each series' taken_
 * marking the next entry it has not seen, and RecordSample decodes a record's bytes and time
 * lazily, sharing the result with every series that matches the record. append keeps a minimum and
 * maximum for each full block of kBlock values, extremes uses them to skip whole blocks, and
 * decimate builds on extremes for each pixel column. valueAt and seriesCsv read finished series,
 * and axisTicks and laneLayout work on plain numbers only.
 */
#include "trace/SignalSeries.h"

#include "database/PhysicalValues.h"
#include "trace/CTraceData.h"
#include "trace/CTraceView.h"
#include "trace/RecordSignals.h"
#include "trace/TraceMessageLookup.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <system_error>
#include <thread>

namespace kivplus {

// The data bytes and time of a record, read from its texts the first time
// they are asked for.
class SignalSeries::RecordSample {
public:
    explicit RecordSample(const CTraceData& record) : record_(record) {}
    const std::uint8_t* bytes()
    {
        readBytes();
        return bytes_;
    }
    std::size_t size()
    {
        readBytes();
        return size_;
    }
    double seconds()
    {
        if (!seconds_)
            seconds_ = double(microsecondsOfTimeText(record_.timeStampText())) / 1e6;
        return *seconds_;
    }

private:
    void readBytes()
    {
        if (!bytesRead_) {
            // Read on the first call of bytes or size only, so all series sharing one sample
            // decode the record once.
            size_ = recordDataBytes(record_, bytes_);
            bytesRead_ = true;
        }
    }

    // Held by reference: a RecordSample must not outlive its record, which walk and take keep to
    // by making it local to one record.
    const CTraceData& record_;
    std::uint8_t bytes_[8] = {};
    std::size_t size_ = 0;
    bool bytesRead_ = false;
    std::optional<double> seconds_;
};

SignalSeries::SignalSeries(int channel, const MessageIndex& index, const tDbMessage& message, const tDbSignal& signal)
    : channel_(channel), index_(&index), message_(&message), signal_(&signal)
{
}

void SignalSeries::extendAll(const CTraceView& view, const std::vector<SignalSeries*>& series)
{
    if (series.empty())
        return;
    // A view without items counts as zero entries.
    const int count = view.hasItems() ? view.itemCount() : 0;
    // Starts at the lowest taken_ of all series but never past the count, so a series already at
    // the end adds nothing.
    int start = count;
    for (const SignalSeries* s : series)
        start = std::min(start, s->taken_);
    reserveFor(series, count);
    const bool fromOneEntry = std::all_of(series.begin(), series.end(),
                                          [start](const SignalSeries* s) { return s->taken_ == start; });
    // The walk is split only when every series starts at the same entry, the range is at least
    // kSplitEntries long and two or more hardware threads are reported; otherwise one walk on this
    // thread does it all.
    if (!fromOneEntry || count - start < kSplitEntries || std::thread::hardware_concurrency() < 2) {
        walk(view, series, count);
        return;
    }
    // A long walk is cut in two halves read at the same time; the second
    // half's samples are then appended behind the first's.
    const int middle = start + (count - start) / 2;
    std::vector<SignalSeries> later;
    // Reserving first keeps the elements from moving while emplace_back runs, so the pointers
    // stored in laterSeries stay valid.
    later.reserve(series.size());
    std::vector<SignalSeries*> laterSeries;
    for (const SignalSeries* s : series) {
        later.emplace_back(s->channel_, *s->index_, *s->message_, *s->signal_);
        // The copies start at the middle, so walk on them begins there.
        later.back().taken_ = middle;
        laterSeries.push_back(&later.back());
    }
    reserveFor(laterSeries, count);
    std::thread worker;
    try {
        // The worker gets references to view and laterSeries, both of which live until it is
        // joined below.
        worker = std::thread(walk, std::cref(view), std::cref(laterSeries), count);
    } catch (const std::system_error&) {
        // When no thread can be started the second half is walked here first, which gives the same
        // samples without the concurrency.
        walk(view, laterSeries, count);
    }
    walk(view, series, middle);
    if (worker.joinable())
        worker.join();
    for (std::size_t i = 0; i < series.size(); ++i) {
        SignalSeries& s = *series[i];
        if (s.taken_ != middle)
            continue;   // the view ended before the middle
        // Going through append rebuilds the block extremes on the right boundaries, since the
        // first half's sample count need not be a multiple of kBlock.
        for (std::size_t k = 0; k < later[i].times_.size(); ++k)
            s.append(later[i].times_[k], later[i].values_[k]);
        // The series continues from where the second half stopped: count, unless the view ended
        // earlier.
        s.taken_ = later[i].taken_;
    }
}

void SignalSeries::reserveFor(const std::vector<SignalSeries*>& series, int count)
{
    // Room for every new entry, so that the samples are never copied while
    // they grow (pages beyond what is used are never touched).
    for (SignalSeries* s : series) {
        // A series already at or past count reserves nothing (clamped to zero).
        const auto added = std::size_t(std::max(0, count - s->taken_));
        s->times_.reserve(s->times_.size() + added);
        s->values_.reserve(s->values_.size() + added);
    }
}

void SignalSeries::walk(const CTraceView& view, const std::vector<SignalSeries*>& series, int end)
{
    // As in extendAll, the walk begins at the lowest taken_ so that each series sees every entry
    // it has not taken, up to end.
    int start = end;
    for (const SignalSeries* s : series)
        start = std::min(start, s->taken_);
    for (int i = start; i < end; ++i) {
        const CTraceData* record = view.recordOf(i);
        // A missing record ends the walk; taken_ stays at this entry, so a later extension tries
        // it again.
        if (!record)
            break;
        // The channel, identifier, message, data and time of a record are
        // read once, however many series take it.
        const int channel = record->channelLength == 1 ? record->channel[0] - '0' : 0;
        // The identifier is parsed only for channels 1 and 2; without one no series takes a sample
        // from this record.
        const std::optional<std::uint32_t> id = channel == 1 || channel == 2 ? recordIdentifier(*record) : std::nullopt;
        const bool extended = record->extendedText() == "Y";
        RecordSample sample(*record);
        // The message lookup is cached: consecutive series sharing a MessageIndex reuse it, and a
        // change of index looks up again.
        const MessageIndex* lookedUpIn = nullptr;
        const tDbMessage* message = nullptr;
        for (SignalSeries* s : series) {
            // A series already past this entry was extended further before and skips it.
            if (s->taken_ > i)
                continue;
            // taken_ advances for every series reaching the entry, matching or not, so no entry is
            // examined twice.
            s->taken_ = i + 1;
            if (!id || s->channel_ != channel)
                continue;
            if (s->index_ != lookedUpIn) {
                lookedUpIn = s->index_;
                message = lookedUpIn->find(*id, extended);
            }
            // Pointer equality: a sample is taken only when the index resolves the identifier to
            // this series' own database message.
            if (message == s->message_)
                s->takeMatching(sample);
        }
    }
}

void SignalSeries::take(const CTraceData& record)
{
    // The channel must be the single digit of channel_, such as '2' for channel 2; unlike walk,
    // taken_ is left unchanged.
    if (record.channelLength != 1 || record.channel[0] != char('0' + channel_))
        return;
    const auto id = recordIdentifier(record);
    if (id && index_->find(*id, record.extendedText() == "Y") == message_) {
        RecordSample sample(record);
        takeMatching(sample);
    }
}

void SignalSeries::takeMatching(RecordSample& sample)
{
    // No decoded value gives no sample, and then the time text is never parsed.
    if (const std::optional<double> value = decodeSignalValue(*message_, *signal_, sample.bytes(), sample.size()))
        append(sample.seconds(), *value);
}

void SignalSeries::append(double seconds, double value)
{
    // NaN values are dropped, so a series can hold fewer samples than matching records.
    if (std::isnan(value))
        return;
    times_.push_back(seconds);
    values_.push_back(value);
    // Each time the count reaches a multiple of kBlock the extremes of the last 64 values are
    // stored: after 128 values, blocks_ covers 0 to 63 and 64 to 127, and a partial tail has no
    // block.
    if (values_.size() % kBlock == 0) {
        const auto begin = values_.end() - kBlock;
        const auto [low, high] = std::minmax_element(begin, values_.end());
        blocks_.push_back({*low, *high});
    }
}

SignalSeries::Extremes SignalSeries::extremes(std::size_t first, std::size_t last) const
{
    // Requires first < last, since values_[first] seeds both extremes.
    Extremes result{values_[first], values_[first]};
    const auto take = [&result](double minimum, double maximum) {
        result.minimum = std::min(result.minimum, minimum);
        result.maximum = std::max(result.maximum, maximum);
    };
    std::size_t i = first;
    // Example first 10, last 200: values 10 to 63 one by one, blocks 1 and 2 for 64 to 191, then
    // 192 to 199 one by one.
    for (; i < last && i % kBlock != 0; ++i)
        take(values_[i], values_[i]);
    // A block is used only when it lies wholly before last, so append has already completed and
    // stored it.
    for (; i + kBlock <= last; i += kBlock)
        take(blocks_[i / kBlock].minimum, blocks_[i / kBlock].maximum);
    for (; i < last; ++i)
        take(values_[i], values_[i]);
    return result;
}

std::optional<double> valueAt(const SignalSeries& series, double seconds)
{
    const std::vector<double>& times = series.times();
    // upper_bound finds the first time after seconds; the sample before it is the last one at or
    // before, the last of any equal times.
    const auto after = std::upper_bound(times.begin(), times.end(), seconds);
    if (after == times.begin())
        return std::nullopt;
    return series.values()[std::size_t(after - times.begin()) - 1];
}

std::string seriesCsv(const std::vector<std::string>& names, const std::vector<const SignalSeries*>& series,
                      double from, double to)
{
    std::string csv = "time";
    for (const std::string& name : names)
        csv += ',' + name;
    csv += '\n';
    std::vector<double> times;
    for (const SignalSeries* s : series) {
        // Both searches require ascending times, the rule append keeps.
        const auto first = std::lower_bound(s->times().begin(), s->times().end(), from);
        const auto last = std::upper_bound(first, s->times().end(), to);
        times.insert(times.end(), first, last);
    }
    std::sort(times.begin(), times.end());
    // Sorted and deduplicated, so a time shared by several series gives one row.
    times.erase(std::unique(times.begin(), times.end()), times.end());
    for (double time : times) {
        csv += shortestDecimal(time);
        for (const SignalSeries* s : series) {
            csv += ',';
            // A series with no sample at or before the row's time leaves its cell empty.
            if (const std::optional<double> value = valueAt(*s, time))
                csv += shortestDecimal(*value);
        }
        csv += '\n';
    }
    return csv;
}

std::vector<PixelColumn> decimate(const SignalSeries& series, double from, double to, int width)
{
    std::vector<PixelColumn> columns(std::size_t(std::max(width, 0)));
    // A non-positive width or an empty or reversed range returns empty columns (none for width <=
    // 0); !(to > from) also catches a NaN bound.
    if (width <= 0 || !(to > from))
        return columns;
    const std::vector<double>& times = series.times();
    const std::vector<double>& values = series.values();
    // Example from 0, to 10, width 5: step 2 and columns [0,2), [2,4) and so on up to [8,10).
    const double step = (to - from) / width;
    auto start = std::lower_bound(times.begin(), times.end(), from);
    for (int x = 0; x < width; ++x) {
        // The last column ends exactly at to, so rounding in from + step * width cannot add or
        // lose samples at the end.
        const double end = x + 1 == width ? to : from + step * (x + 1);
        // Each search starts where the previous column stopped, making the whole pass one forward
        // scan of the times.
        const auto stop = std::lower_bound(start, times.end(), end);
        if (stop != start) {
            const auto first = std::size_t(start - times.begin());
            const auto last = std::size_t(stop - times.begin());
            const SignalSeries::Extremes extremes = series.extremes(first, last);
            // first and last are the column's first and last samples in time, not by value.
            columns[std::size_t(x)] = {false, values[first], values[last - 1], extremes.minimum, extremes.maximum};
        }
        start = stop;
    }
    return columns;
}

std::vector<double> axisTicks(double minimum, double maximum, int maxTicks)
{
    if (!std::isfinite(minimum) || !std::isfinite(maximum))
        return {};
    if (maximum < minimum)
        std::swap(minimum, maximum);
    if (maximum == minimum || maxTicks < 2)
        return {minimum};
    // Example 0 to 7 with maxTicks 5: rough 1.75, power 1, step 2, ticks 0, 2, 4 and 6.
    const double rough = (maximum - minimum) / (maxTicks - 1);
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = power * 10;
    // Picks the smallest of 1, 2 or 5 times the power that covers rough; when none does, ten times
    // the power.
    for (double factor : {1.0, 2.0, 5.0}) {
        if (power * factor >= rough) {
            step = power * factor;
            break;
        }
    }
    std::vector<double> ticks;
    // The small tolerance keeps a minimum that is a multiple of the step, apart from rounding,
    // from being skipped.
    const double firstMultiple = std::ceil(minimum / step - 1e-9);
    for (double k = firstMultiple; k * step <= maximum + step * 1e-9; ++k) {
        const double tick = k * step;
        // A tick that is zero apart from rounding is written as exactly 0.
        ticks.push_back(std::fabs(tick) < step * 1e-9 ? 0.0 : tick);
    }
    return ticks;
}

std::vector<Lane> laneLayout(int height, int count, int gap)
{
    std::vector<Lane> lanes;
    if (count <= 0)
        return lanes;
    // Example height 101, count 3, gap 5: usable 91, each 30, tops 0, 35 and 70, and the last
    // lane's height 31.
    const int usable = std::max(0, height - gap * (count - 1));
    const int each = usable / count;
    for (int i = 0; i < count; ++i) {
        const int top = i * (each + gap);
        lanes.push_back({top, i + 1 == count ? std::max(0, height - top) : each});
    }
    return lanes;
}

} // namespace kivplus
