// Signal values of traced records, the graph's value range and its position
// as frames arrive.
#include "TraceTestSupport.h"

#include "database/CMsgSignal.h"
#include "trace/CTraceLog.h"
#include "trace/CTraceView.h"
#include "trace/SignalGraph.h"

#include <gtest/gtest.h>

using namespace kivplus;

namespace {

// Builds a signal named "S" from its bit position and layout; going by the cases below, byte order
// 0 is Motorola and 1 is Intel, and type "UNM" reads unsigned while "SNM" reads signed.
tDbSignal makeSignal(int startByte, int startBit, int length, int byteOrder, const char* type = "UNM")
{
    tDbSignal signal;
    signal.name = "S";
    signal.startByte = startByte;
    signal.startBit = std::uint8_t(startBit);
    signal.length = length;
    signal.byteOrder = byteOrder;
    signal.signalType = type;
    return signal;
}

CTraceData withData(const char* dlc, const char* data)
{
    return tracetest::makeRecord("0000:00:00.000000", "Rx", "1", "N", "0x100", dlc, data);
}

// Each case gives the raw integer and its text. For Intel across a byte border, start byte 0 bit 4
// length 8 on "12 34" takes the upper nibble 1 of 0x12 as the low half and the lower nibble 4 of
// 0x34 as the high half: 0x41 = 65. Sixty-four set bits read as -1 in the int64, but the text of
// an "UNM" signal prints them unsigned. A signal whose last bit lies past the data, or one longer
// than 64 bits, gives no value and empty text.
TEST(SignalValue, ReadsIntelMotorolaAndSignedSignals)
{
    struct Case {
        const char* data;
        tDbSignal signal;
        std::optional<std::int64_t> value;
        const char* text;
    };
    const Case cases[] = {
        {"12 34", makeSignal(0, 7, 8, 0), 0x12, "18"},         // Motorola byte 0
        {"12 34", makeSignal(1, 0, 8, 1), 0x34, "52"},         // Intel byte 1
        {"0F", makeSignal(0, 0, 4, 1, "SNM"), -1, "-1"},       // 1111 signed
        {"0F", makeSignal(0, 0, 4, 1), 15, "15"},              // 1111 unsigned
        {"12 34", makeSignal(0, 4, 8, 1), 0x41, "65"},         // Intel across a byte border
        {"FF FF FF FF FF FF FF FF", makeSignal(0, 0, 64, 1), -1, "18446744073709551615"},
        {"12 34", makeSignal(1, 4, 8, 1), std::nullopt, ""},   // reaches beyond the data
        {"12", makeSignal(0, 0, 65, 1), std::nullopt, ""},     // longer than 64 bits
        {"", makeSignal(0, 7, 1, 0), std::nullopt, ""},        // DLC 0
    };
    for (const Case& c : cases) {
        // Labels every failure inside the loop with the case's data and bit position.
        SCOPED_TRACE(testing::Message() << c.data << " start " << c.signal.startByte << "." << int(c.signal.startBit)
                                        << " length " << c.signal.length);
        const CTraceData record = withData("8", c.data);
        EXPECT_EQ(signalValueOf(record, c.signal), c.value);
        EXPECT_EQ(signalValueText(record, c.signal), c.text);
    }
}

// The minimum is rounded down and the maximum up to a multiple of ten: {3, 17, 25} gives 0..30 and
// {-5, 12} gives -10..20. An exact multiple stays as it is. All zeros, or no values at all, still
// give a maximum of 10.
TEST(SignalGraph, RangeGrowsInStepsOfTen)
{
    EXPECT_EQ(graphRange({3, 17, 25}).minimum, 0);
    EXPECT_EQ(graphRange({3, 17, 25}).maximum, 30);
    EXPECT_EQ(graphRange({-5, 12}).minimum, -10);
    EXPECT_EQ(graphRange({-5, 12}).maximum, 20);
    EXPECT_EQ(graphRange({0, 0}).maximum, 10);
    EXPECT_EQ(graphRange({}).maximum, 10);
    EXPECT_EQ(graphRange({10}).maximum, 10);
    EXPECT_EQ(graphRange({-20}).minimum, -20);
}

// The arguments are position, total samples, new frames and whether the bar was shown. A page
// holds 35 samples, as the sampling test below shows: 50 - 35 = 15 is the end. When the bar was
// hidden, 40 samples give 40 - 35 = 5, and 20 samples, fewer than a page, give 0.
TEST(SignalGraph, PositionFollowsNewFrames)
{
    // 50 samples with the bar at its end: 3 new frames move 15 to 18.
    EXPECT_EQ(graphPositionAfterUpdate(15, 53, 3, true), 18);
    // Scrolled back: the position advances with the frames.
    EXPECT_EQ(graphPositionAfterUpdate(4, 53, 3, true), 7);
    // Bar hidden until now: jump to the newest page.
    EXPECT_EQ(graphPositionAfterUpdate(0, 40, 10, false), 5);
    EXPECT_EQ(graphPositionAfterUpdate(0, 20, 5, false), 0);
}

// Fifty one-byte records carry the values 0..49, and the signal is that byte, unsigned and Intel.
// From position 15 the page holds 15..49. Its range maximum is 49 rounded up to 50. The sample
// time is the stamp shortened by one digit. Position 99 is clamped back to 15.
TEST(SignalGraph, SamplesTheReceivedFramesOfItsView)
{
    CTraceLog log;
    ASSERT_TRUE(log.allocate(60, false));
    for (int i = 0; i < 50; ++i) {
        char data[8];
        std::snprintf(data, sizeof data, "%02X", i);
        log.add(tracetest::makeRecord("0000:00:01.000000", "Rx", "1", "N", "0x100", "1", data));
    }
    CTraceView view;
    ASSERT_TRUE(view.allocateItems(60));
    view.attachLog(&log);
    view.rebuild();
    const tDbSignal signal = makeSignal(0, 0, 8, 1);

    const GraphSamples page = graphSamples(view, signal, 15);
    ASSERT_EQ(page.values.size(), std::size_t(kGraphSamples));
    EXPECT_EQ(page.values.front(), 15.0f);
    EXPECT_EQ(page.values.back(), 49.0f);
    EXPECT_EQ(page.times.front(), "0000:00:01.00000");
    EXPECT_EQ(page.range.maximum, 50);
    EXPECT_EQ(graphSamples(view, signal, 99).values.front(), 15.0f);   // clamped
}

} // namespace
