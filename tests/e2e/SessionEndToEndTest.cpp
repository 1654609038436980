// The session's command and answer operations against the virtual device.
#include "SessionFixture.h"

#include "device/ModeAnnouncer.h"
#include "device/SessionTexts.h"

#include "kiv/KIVCanRecord.h"

#include <atomic>
#include <chrono>
#include <thread>

using namespace kivplus;
using namespace KIVCommon;
using namespace std::chrono_literals;

namespace {

using SessionEndToEnd = sessiontest::SessionFixture;

// Only minor version 30 is accepted; 29 and 31 are both rejected. A wrong answer type and no
// answer at all both give VERSION_NO_ANSWER.
TEST_F(SessionEndToEnd, VersionCheckAnswers)
{
    struct Case {
        kivsim::Fault fault;
        std::uint8_t minor;
        int expected;
    } const cases[] = {
        {kivsim::Fault::None, 30, VERSION_SUPPORTED},
        {kivsim::Fault::None, 31, VERSION_UNSUPPORTED},
        {kivsim::Fault::None, 29, VERSION_UNSUPPORTED},
        {kivsim::Fault::WrongType, 30, VERSION_NO_ANSWER},
        {kivsim::Fault::NoAnswer, 30, VERSION_NO_ANSWER},
    };
    for (const Case& c : cases) {
        // Each case sets both the fault and the version, so nothing carries over from the previous
        // case.
        sim->faults().setFault(MSG_VERSION_CHECK, c.fault);
        sim->version().setVersion({1, c.minor});
        EXPECT_EQ(session.checkFirmwareVersion(false), c.expected) << int(c.minor);
    }
    const auto frames = sim->device().received();
    ASSERT_FALSE(frames.empty());
    // The last request the device saw carried the single byte 0.
    EXPECT_EQ(frames.back().frame.payload, (std::vector<std::uint8_t>{0}));
}

TEST_F(SessionEndToEnd, WaitsSkipOtherFramesAndCheckTheStatus)
{
    // Two 0xF1 frames are queued ahead of the 0xF4 one; waitFrame must skip past them to reach it.
    sim->device().sendFrames({{0xF1, {1}}, {0xF1, {1}}, {0xF4, {7}}});
    const tKIVNGMessageData frame = session.waitFrame(0xF4);
    EXPECT_EQ(frameType(frame), 0xF4);
    EXPECT_EQ(framePayload(frame).first[0], 7);

    sim->device().sendFrame(0xF3, {2});
    // A status frame with byte 2 counts as failure and one with byte 1 as success.
    EXPECT_FALSE(session.waitStatus(0xF3));
    sim->device().sendFrame(0xF3, {1});
    EXPECT_TRUE(session.waitStatus(0xF3));

    const auto before = std::chrono::steady_clock::now();
    // With no 0xF4 frame pending, waitFrame gives back a type-0 frame. It does so only after at
    // least one second, even though the fixture has shortened the pauses to a quarter.
    EXPECT_EQ(frameType(session.waitFrame(0xF4)), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - before, 1000ms);
}

TEST_F(SessionEndToEnd, RequestBlockSendsTheRequestAndPauses)
{
    // Full-length pauses are needed here so the measured durations can be compared with fixed
    // bounds. TearDown resets the scale to 1.0 as well.
    setDelayScale(1.0);
    auto before = std::chrono::steady_clock::now();
    session.requestBlock(MSG_SETTING_READ);
    const auto shortPause = std::chrono::steady_clock::now() - before;
    before = std::chrono::steady_clock::now();
    session.requestBlock(MSG_KEYMAP_READ);
    const auto longPause = std::chrono::steady_clock::now() - before;
    // The setting read pause must fall between 40 and 300 ms, while the keymap read pause must be
    // at least 340 ms.
    EXPECT_GE(shortPause, 40ms);
    EXPECT_LT(shortPause, 300ms);
    EXPECT_GE(longPause, 340ms);
    ASSERT_TRUE(sim->device().waitForFrames(MSG_SETTING_READ, 1, 1s));
    // The first frame the device received is the setting read request, carrying the single byte 0.
    EXPECT_EQ(sim->device().received().front().frame.payload, (std::vector<std::uint8_t>{0}));
}

TEST_F(SessionEndToEnd, NothingIsSentWithoutAConnection)
{
    session.disconnect();
    const std::uint8_t byte = 0;
    EXPECT_EQ(session.sendCommand(MSG_DEVICE_CONTROL, &byte, 1, false, 0), KIV_FAIL);
    EXPECT_EQ(session.sendCanFrame(0, 0x123, 1, 0, 0, 0, 10), KIV_FAIL);
    EXPECT_FALSE(session.waitStatus(0xF1));
    // Each of the three failed operations shows the connection text exactly once.
    EXPECT_EQ(prompt.texts(), std::vector<std::string>(3, sessiontext::kCheckConnection));
    EXPECT_FALSE(session.startReceiveThread());
}

TEST_F(SessionEndToEnd, ModeAnnounceAndTimeSyncReachTheDevice)
{
    ModeAnnouncer announcer(session);
    announcer.setMode(DeviceMode::Interface);
    announcer.start();
    ASSERT_TRUE(sim->device().waitForFrames(MSG_DEVICE_CONTROL, 1, 1s));
    announcer.stop();
    EXPECT_FALSE(announcer.isRunning());
    // The 20 ms sleep sits between constructing the TimeSync and sending it. The device is
    // expected to record a value of at least 20 and below 2000.
    TimeSync sync;
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(sync.send(session), KIV_OK);
    ASSERT_TRUE(sim->device().waitForFrames(MSG_TIME_SYNC, 1, 1s));
    // Only code 1 was recorded: the Interface announce ran once and was stopped before the time
    // sync.
    EXPECT_EQ(sim->settings().controlCodes(), (std::vector<std::uint8_t>{1}));
    ASSERT_EQ(sim->settings().timeSyncs().size(), 1u);
    EXPECT_GE(sim->settings().timeSyncs()[0], 20u);
    EXPECT_LT(sim->settings().timeSyncs()[0], 2000u);
}

TEST_F(SessionEndToEnd, ReceiveThreadDispatchesTransmitReports)
{
    // The receive thread appends to keys, which the test reads only after that thread has stopped.
    // count is atomic because the test polls it while the receive thread writes it.
    struct Counter : TransmitConfirmation {
        void confirmFrame(const std::string& key) override
        {
            keys.push_back(key);   // read after the receive thread has ended
            ++count;
        }
        std::vector<std::string> keys;
        std::atomic<int> count{0};
    } counter;
    session.transmitReports().setRunner(SENDER_PROGRESSIVE_KEY, &counter);
    ASSERT_TRUE(session.startReceiveThread());
    // Starting the receive thread while it already runs still reports success.
    EXPECT_TRUE(session.startReceiveThread());
    // The sender value routes the transmit report to the runner registered under
    // SENDER_PROGRESSIVE_KEY. The key expected back, "2", matches the last argument.
    EXPECT_EQ(session.sendCanFrame(1, 0x123, 2, 0x2211, 0, SENDER_PROGRESSIVE_KEY, 2), KIV_OK);
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    while (counter.count.load() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(2ms);
    session.stopReceiveThread();
    // The runner is unregistered once the thread has stopped, so nothing keeps pointing at the
    // local counter after the test.
    session.transmitReports().setRunner(SENDER_PROGRESSIVE_KEY, nullptr);
    EXPECT_EQ(counter.keys, std::vector<std::string>{"2"});
}

// Without a receive thread, the event store keeps 4192 frames and every later one is counted as
// dropped. For example, 5200 frames sent means 1008 dropped.
TEST_F(SessionEndToEnd, FramesLostToAFullEventStoreAreCounted)
{
    using Clock = std::chrono::steady_clock;
    const std::uint64_t before = session.libraryDroppedFrames();
    // No receive thread: nobody takes the frames while the device floods.
    constexpr std::uint64_t kStore = 4192;
    sim->traffic().start({20000, 8, 3});
    const auto deadline = Clock::now() + 20s;
    while (sim->traffic().sent() < kStore + 1000 && Clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    sim->traffic().stop();
    const std::uint64_t sent = sim->traffic().sent();
    ASSERT_GE(sent, kStore + 1000);
    // Drops may still be counted after the traffic stops, so the count is polled until it reaches
    // the expected value or the deadline passes.
    while (session.libraryDroppedFrames() - before < sent - kStore && Clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    EXPECT_EQ(session.libraryDroppedFrames() - before, sent - kStore);

    // The store kept the newest frames.
    std::uint64_t held = 0;
    tCanRecord can{};
    while (!session.library()->isMessageStoreEmpty(MESSAGE_STORE_EVENT)) {
        const tKIVNGMessageData record = session.library()->getRecievedMessage(MESSAGE_STORE_EVENT);
        const auto [payload, length] = framePayload(record);
        // Only the first record taken, the oldest one kept, is parsed.
        if (held++ == 0) {
            ASSERT_TRUE(parseCanRecord(payload, length, can));
        }
    }
    EXPECT_EQ(held, kStore);
    // The first four data bytes are read as a big-endian counter. With frames numbered from 0,
    // keeping the newest 4192 of 5200 makes the oldest kept frame number 1008, which is sent minus
    // the store size.
    const std::uint64_t firstHeld = std::uint64_t(can.data[0]) << 24 | can.data[1] << 16 | can.data[2] << 8 | can.data[3];
    EXPECT_EQ(firstHeld, sent - kStore);
}

TEST_F(SessionEndToEnd, QuietReceiveThreadStopsAtOnce)
{
    ASSERT_TRUE(session.startReceiveThread());
    std::this_thread::sleep_for(100ms);
    const auto start = std::chrono::steady_clock::now();
    session.stopReceiveThread();
    // A receive thread with nothing to read must still stop within 250 ms.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 250ms);
    EXPECT_FALSE(session.isReceiveThreadRunning());
}

} // namespace
