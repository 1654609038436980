// The SLCAN line protocol: every command in every state, with the answer, the
// state after it and what reached the device; the frame text of the line.
#include "device/SlcanLine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using kivplus::SlcanFrame;
using kivplus::SlcanLine;
using State = SlcanLine::State;

namespace {

// Records every call and answers from its public fields, so each test sets what the device accepts
// and afterwards checks exactly what the line handed to it.
class FakeDevice : public kivplus::SlcanDevice {
public:
    // The channel and frame are stored before the answer is given, so a frame the device refuses
    // still counts in frames and in a row's sends.
    bool send(int channel, const SlcanFrame& frame) override
    {
        channels.push_back(channel);
        frames.push_back(frame);
        return takesFrames;
    }
    // Only 500000 and 1000000 are accepted, but every asked rate is recorded; this is how a test
    // sees the rate the line derived from an S command, such as S3 arriving as 100000 and being
    // refused.
    bool setBitRate(int, std::uint32_t bitRate) override
    {
        rates.push_back(bitRate);
        return bitRate == 500000 || bitRate == 1000000;
    }
    kivplus::SlcanVersions versions() override { return versionsAnswer; }
    // std::exchange hands back the flag and clears it in one step, so one loss is reported once
    // and the next F reads 00 again.
    bool takeLostFrames(int) override { return std::exchange(lost, false); }

    bool takesFrames = true;
    bool lost = false;
    // With these values V answers V0130, v answers v0001 and N answers NKIV2; clearing
    // firmwareKnown turns V into a failure and N into NKIV1.
    kivplus::SlcanVersions versionsAnswer{true, 1, 30, 0, 1};
    std::vector<int> channels;
    std::vector<SlcanFrame> frames;
    std::vector<std::uint32_t> rates;
};

// One command tried from one start state, each run on a fresh line and device, with the reply, the
// state after it and how many frames reached the device.
struct Row {
    State from;
    const char* input;     // without the CR
    const char* answer;    // "\r" success, "\a" failure
    State to;
    // Counts frames offered to the device, whether or not it took them.
    std::size_t sends;     // frames handed to the device
};

// Only feeds the trace text that names the failing row.
const char* name(State s) { return s == State::Closed ? "closed" : s == State::Open ? "open" : "listen-only"; }

// Refused as overlong: 40 characters with no CR among them.
const std::string kOverlong(40, '1');
// Thirty-five characters: a standard header announcing 8 bytes followed by 30 hex digits, which is
// 14 more than DLC 8 needs.
const std::string kOverlongFrame = "t1238" + std::string(30, '0');

const std::vector<Row> kRows = {
    // open, listen only, close
    {State::Closed, "O", "\r", State::Open, 0},
    {State::Open, "O", "\a", State::Open, 0},
    {State::ListenOnly, "O", "\a", State::ListenOnly, 0},
    {State::Closed, "L", "\r", State::ListenOnly, 0},
    {State::Open, "L", "\a", State::Open, 0},
    {State::Closed, "C", "\a", State::Closed, 0},
    {State::Open, "C", "\r", State::Closed, 0},
    {State::ListenOnly, "C", "\r", State::Closed, 0},
    {State::Closed, "O1", "\a", State::Closed, 0},
    {State::Open, "C0", "\a", State::Open, 0},
    // bit rates: only while closed, only the rates the device takes
    {State::Closed, "S6", "\r", State::Closed, 0},
    {State::Closed, "S8", "\r", State::Closed, 0},
    {State::Closed, "S0", "\a", State::Closed, 0},
    {State::Open, "S6", "\a", State::Open, 0},
    {State::ListenOnly, "S6", "\a", State::ListenOnly, 0},
    {State::Closed, "S9", "\a", State::Closed, 0},
    {State::Closed, "S", "\a", State::Closed, 0},
    {State::Closed, "S66", "\a", State::Closed, 0},
    {State::Closed, "s001C", "\a", State::Closed, 0},
    // frames: only while open (not listen only), well formed
    {State::Open, "t1232AABB", "\r", State::Open, 1},
    {State::Open, "t7FF0", "\r", State::Open, 1},
    {State::Open, "T1FFFFFFF811223344556677ff", "\r", State::Open, 1},
    {State::Closed, "t1232AABB", "\a", State::Closed, 0},
    {State::ListenOnly, "t1232AABB", "\a", State::ListenOnly, 0},
    {State::ListenOnly, "T000001230", "\a", State::ListenOnly, 0},
    {State::Open, "t8000", "\a", State::Open, 0},            // identifier above 7FF
    {State::Open, "T200000000", "\a", State::Open, 0},       // identifier above 1FFFFFFF
    {State::Open, "t1239", "\a", State::Open, 0},            // DLC 9
    {State::Open, "t1232AA", "\a", State::Open, 0},          // data short
    {State::Open, "t1232AABBCC", "\a", State::Open, 0},      // data long
    {State::Open, "t12G0", "\a", State::Open, 0},            // not hex
    {State::Open, "t1232AAB ", "\a", State::Open, 0},
    {State::Open, "t12", "\a", State::Open, 0},
    {State::Open, "T12345678", "\a", State::Open, 0},
    // remote frames: the device sends data frames only
    {State::Open, "r1230", "\a", State::Open, 0},
    {State::Open, "R123456780", "\a", State::Open, 0},
    // time stamps: only while closed
    {State::Closed, "Z1", "\r", State::Closed, 0},
    {State::Closed, "Z0", "\r", State::Closed, 0},
    {State::Open, "Z1", "\a", State::Open, 0},
    {State::Closed, "Z2", "\a", State::Closed, 0},
    {State::Closed, "Z", "\a", State::Closed, 0},
    // versions and serial in every state
    {State::Closed, "V", "V0130\r", State::Closed, 0},
    {State::Open, "V", "V0130\r", State::Open, 0},
    {State::ListenOnly, "v", "v0001\r", State::ListenOnly, 0},
    {State::Open, "N", "NKIV2\r", State::Open, 0},
    {State::Closed, "V1", "\a", State::Closed, 0},
    // status flags: while open
    {State::Open, "F", "F00\r", State::Open, 0},
    {State::ListenOnly, "F", "F00\r", State::ListenOnly, 0},
    {State::Closed, "F", "\a", State::Closed, 0},
    // nothing, unknown, overlong
    {State::Closed, "", "\a", State::Closed, 0},
    {State::Open, "X", "\a", State::Open, 0},
    {State::Open, "A", "\a", State::Open, 0},
    {State::Closed, kOverlong.c_str(), "\a", State::Closed, 0},
    {State::Open, kOverlongFrame.c_str(), "\a", State::Open, 0},
};

// For each row, a new line on channel 1 is brought to the start state with O or L, that reply is
// dropped, then the row's command is sent with its CR and the reply, state and frame count are
// compared.
TEST(SlcanLine, AnswersEveryCommandInEveryState)
{
    for (const Row& row : kRows) {
        SCOPED_TRACE(std::string(name(row.from)) + " \"" + row.input + "\"");
        FakeDevice device;
        SlcanLine line(1, device);
        std::string out;
        // A new line starts closed, which is why closed rows need no setup command.
        if (row.from != State::Closed)
            line.input(row.from == State::Open ? "O\r" : "L\r", out);
        // Leaves only the reply to the row's own command, not the "\r" of the setup.
        out.clear();
        // The CR is what ends a command; the rows hold the commands without it.
        line.input(std::string(row.input) + "\r", out);
        EXPECT_EQ(out, row.answer);
        EXPECT_EQ(line.state(), row.to);
        EXPECT_EQ(device.frames.size(), row.sends);
    }
}

TEST(SlcanLine, SendsTheFrameAsWrittenOnItsChannel)
{
    FakeDevice device;
    SlcanLine line(1, device);
    std::string out;
    // Mixed-case hex is taken: t1232aBcD gives id 0x123, DLC 2 and bytes AB CD; the T frame gives
    // extended id 0x1ABCDEF0 with 8 bytes; t0000 gives id 0 and no data; the four "\r" are one for
    // O and one for each frame.
    line.input("O\rt1232aBcD\rT1ABCDEF080102030405060708\rt0000\r", out);
    EXPECT_EQ(out, "\r\r\r\r");
    ASSERT_EQ(device.frames.size(), 3u);
    EXPECT_EQ(device.channels, (std::vector<int>{1, 1, 1}));
    EXPECT_FALSE(device.frames[0].extended);
    EXPECT_EQ(device.frames[0].id, 0x123u);
    EXPECT_EQ(device.frames[0].dlc, 2);
    EXPECT_EQ(device.frames[0].data[0], 0xAB);
    EXPECT_EQ(device.frames[0].data[1], 0xCD);
    EXPECT_TRUE(device.frames[1].extended);
    EXPECT_EQ(device.frames[1].id, 0x1ABCDEF0u);
    EXPECT_EQ(device.frames[1].dlc, 8);
    EXPECT_EQ(device.frames[1].data[7], 0x08);
    EXPECT_EQ(device.frames[2].dlc, 0);
}

TEST(SlcanLine, RefusesWhatTheDeviceRefuses)
{
    FakeDevice device;
    device.takesFrames = false;
    device.versionsAnswer.firmwareKnown = false;
    SlcanLine line(0, device);
    std::string out;
    // S3 reaches the device as 100000 and is refused, O succeeds, the frame is refused by send, V
    // fails because the firmware is unknown, and N still answers with NKIV1.
    line.input("S3\rO\rt1230\rV\rN\r", out);
    EXPECT_EQ(out, "\a\r\a\aNKIV1\r");
    // Only the S command reached setBitRate; O does not set a rate.
    EXPECT_EQ(device.rates, (std::vector<std::uint32_t>{100000}));
}

TEST(SlcanLine, CommandsArriveInPiecesAndAfterLineFeeds)
{
    FakeDevice device;
    SlcanLine line(0, device);
    std::string out;
    line.input("Z", out);
    line.input("1", out);
    // Nothing is answered until a CR ends the command, however it was split.
    EXPECT_EQ(out, "");
    // The LF after each CR is skipped, so only two replies come: one for Z1 and one for O.
    line.input("\r\nO\r\n", out);
    EXPECT_EQ(out, "\r\r");
    EXPECT_TRUE(line.timeStamps());
    EXPECT_EQ(line.state(), State::Open);
    // An overlong command is refused whole and the next one is read afresh.
    out.clear();
    line.input(kOverlong, out);
    // The two pieces make one 80-character command that draws a single "\a"; the C after it is
    // then read as a new command and closes the line.
    line.input(kOverlong + "\rC\r", out);
    EXPECT_EQ(out, "\a\r");
    EXPECT_EQ(line.state(), State::Closed);
}

TEST(SlcanLine, StatusFlagsShowDroppedFramesUntilRead)
{
    FakeDevice device;
    SlcanLine line(0, device);
    std::string out;
    line.input("O\r", out);
    // The line's own overrun note shows as F08 on the first F and is cleared by reading it.
    line.noteOverrun();
    line.input("F\rF\r", out);
    // A loss reported by the device gives the same F08 once, because takeLostFrames clears the
    // flag as it is read.
    device.lost = true;
    line.input("F\rF\r", out);
    // The leading "\r" is the answer to O.
    EXPECT_EQ(out, "\rF08\rF00\rF08\rF00\r");
}

TEST(SlcanLine, FrameTextWithAndWithoutTimeStamp)
{
    struct Case {
        KIVCommon::tCanRecord frame;
        bool timeStamp;
        const char* text;
    };
    // The initialisers put the extended flag first, then the DLC, the id and the data; an extended
    // id is padded to eight hex digits and a standard one to three, as T000000050 and t010 show.
    const Case cases[] = {
        {{false, 0, 0x7FF, {}, 0, 0, 0}, false, "t7FF0\r"},
        {{false, 8, 0x123, {1, 2, 3, 4, 5, 6, 0xAB, 0xFF}, 1, 0, 0}, false, "t1238010203040506ABFF\r"},
        {{true, 3, 0x1FFFFFFF, {0xDE, 0xAD, 0x01}, 0, 0, 0}, false, "T1FFFFFFF3DEAD01\r"},
        {{true, 0, 0x5, {}, 0, 0, 0}, false, "T000000050\r"},
        {{false, 1, 0x10, {0x42}, 0, 61234, 5}, true, "t010142" "04D2\r"},   // 61234 ms: 1234 after the wrap
        {{false, 0, 0x10, {}, 0, 59999, 5}, true, "t0100EA5F\r"},
    };
    for (const Case& c : cases) {
        std::string out;
        kivplus::appendSlcanFrame(c.frame, c.timeStamp, out);
        EXPECT_EQ(out, c.text);
    }
}

} // namespace
