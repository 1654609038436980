#pragma once

#include "database/PhysicalValues.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Signals over a whole log, for plotting: the series of a signal taken from a
// trace view (and extended as entries arrive), and what a plot draws of it —
// the samples of each pixel column reduced to first, last, minimum and
// maximum, so a repaint costs what the width costs; value axis ticks; lanes.
namespace kivplus {

class CTraceView;
struct CTraceData;

// The samples of one signal in time order. Values that are not numbers (an
// IEEE signal's NaN) are left out. Minimum and maximum of each block of
// kBlock samples are kept so that any range's extremes are found without
// walking every sample.
class SignalSeries {
public:
    static constexpr int kBlock = 64;

    // The signal of a message on a channel (1 or 2), looked up with the
    // index of that channel's database.
    SignalSeries(int channel, const MessageIndex& index, const tDbMessage& message, const tDbSignal& signal);

    // Takes the view entries from the first not taken yet up to its count.
    void extend(const CTraceView& view) { extendAll(view, {this}); }
    // The same for several series in one walk over the view (a record is
    // read once, however many series take it). A long walk runs on two
    // threads.
    static void extendAll(const CTraceView& view, const std::vector<SignalSeries*>& series);
    // Takes one record: a sample when it is the message on the channel and
    // holds the signal (a log streamed without a view).
    void take(const CTraceData& record);
    // Appends one sample (times must not go backwards).
    void append(double seconds, double value);

    const std::vector<double>& times() const { return times_; }
    const std::vector<double>& values() const { return values_; }
    int takenEntries() const { return taken_; }

    // Minimum and maximum of the samples first to last - 1.
    struct Extremes {
        double minimum;
        double maximum;
    };
    Extremes extremes(std::size_t first, std::size_t last) const;

private:
    // Entries from which a walk over the view is shared by two threads.
    static constexpr int kSplitEntries = 200000;

    class RecordSample;
    static void reserveFor(const std::vector<SignalSeries*>& series, int count);
    // Takes the view entries from each series' first not taken yet up to end.
    static void walk(const CTraceView& view, const std::vector<SignalSeries*>& series, int end);
    // Takes a record of the series' message and channel.
    void takeMatching(RecordSample& sample);

    int channel_ = 0;
    const MessageIndex* index_ = nullptr;
    const tDbMessage* message_ = nullptr;
    const tDbSignal* signal_ = nullptr;
    int taken_ = 0;
    std::vector<double> times_;
    std::vector<double> values_;
    std::vector<Extremes> blocks_;   // of each full block
};

// The value of the last sample at or before a time; none before the first.
std::optional<double> valueAt(const SignalSeries& series, double seconds);

// The samples of the range [from, to] as CSV: "time" and one column per
// signal (its name as header), a row per time any of them has a sample, each
// signal's value there its last sample at or before that time (empty before
// its first).
std::string seriesCsv(const std::vector<std::string>& names, const std::vector<const SignalSeries*>& series,
                      double from, double to);

// What one pixel column draws: its samples' first, last, minimum and maximum
// (first and last keep a step a step); empty when no sample falls in it.
struct PixelColumn {
    bool empty = true;
    double first = 0;
    double last = 0;
    double minimum = 0;
    double maximum = 0;
};

// The pixel columns of the time range [from, to) cut into width equal
// columns. Never a NaN in the result.
std::vector<PixelColumn> decimate(const SignalSeries& series, double from, double to, int width);

// Value axis ticks: "nice" steps (1, 2 or 5 times a power of ten) from the
// first multiple of the step at or above minimum up to maximum, at most
// about maxTicks of them; a single tick for an empty range.
std::vector<double> axisTicks(double minimum, double maximum, int maxTicks);

// Lanes of a plot: count lanes stacked in height pixels with gap pixels
// between them; each lane's top and height (the last takes the rounding).
struct Lane {
    int top = 0;
    int height = 0;
};
std::vector<Lane> laneLayout(int height, int count, int gap);

} // namespace kivplus
