#include "TrafficGenerator.h"

#include "CanRecordWriter.h"
#include "kiv/KIVMessages.h"

#include <algorithm>
#include <chrono>

namespace kivsim {

namespace {

constexpr std::uint64_t kMaxBatch = 512;
constexpr auto kShortestNap = std::chrono::microseconds(500);
constexpr auto kLongestNap = std::chrono::milliseconds(20);
// After a stall (a PC that did not read, a paused machine) the generator makes
// up at most this much of the traffic it missed, so it never floods the PC.
constexpr double kMostCatchUpSeconds = 0.005;

} // namespace

void TrafficGenerator::start(Settings settings)
{
    stop();
    if (settings.framesPerSecond <= 0)
        return;
    mStop = false;
    mThread = std::thread([this, settings] { run(settings); });
}

void TrafficGenerator::stop()
{
    mStop = true;
    if (mThread.joinable())
        mThread.join();
}

void TrafficGenerator::run(Settings settings)
{
    using Clock = std::chrono::steady_clock;
    const std::uint8_t dlc = std::min<std::uint8_t>(settings.dlc, 8);
    const bool both = (settings.channels & 3) == 3;
    const std::uint8_t onlyChannel = (settings.channels & 3) == 2 ? 1 : 0;
    const auto mostBehind = std::max<std::uint64_t>(
        1, static_cast<std::uint64_t>(kMostCatchUpSeconds * settings.framesPerSecond));
    const auto timeOf = [&](std::uint64_t frames) {
        return std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(static_cast<double>(frames) / settings.framesPerSecond));
    };
    std::uint64_t number = 0;
    auto begin = Clock::now();
    bool paused = true;

    while (!mStop && !mDevice.isHungUp()) {
        // Traffic flows while a PC holds the port open to read it.
        if (!mDevice.portOpenByPc()) {
            paused = true;
            std::this_thread::sleep_for(kLongestNap);
            continue;
        }
        const auto now = Clock::now();
        if (paused) {
            begin = now - timeOf(number);
            paused = false;
        }
        auto due = static_cast<std::uint64_t>(std::chrono::duration<double>(now - begin).count() *
                                              settings.framesPerSecond);
        if (due > number + mostBehind) {
            // Too far behind: the traffic goes on from here instead.
            begin = now - timeOf(number + mostBehind);
            due = number + mostBehind;
        }
        const std::uint64_t batch = std::min(due - std::min(due, number), kMaxBatch);
        if (batch == 0) {
            // Sleep until the next frame is due, but at least the shortest nap
            // (fast traffic goes out in batches) and at most the longest (it
            // bounds how long stop() waits).
            std::this_thread::sleep_until(std::clamp(begin + timeOf(number + 1), now + kShortestNap, now + kLongestNap));
            continue;
        }
        std::vector<Frame> frames;
        frames.reserve(batch);
        const DeviceTime time = mDevice.clock().now();
        for (std::uint64_t i = 0; i < batch; ++i, ++number) {
            CanFrame can;
            can.channel = both ? static_cast<std::uint8_t>(number & 1) : onlyChannel;
            can.id = 0x100u + can.channel;
            can.dlc = dlc;
            for (std::uint8_t b = 0; b < dlc; ++b)
                can.data[b] = b < 4 ? static_cast<std::uint8_t>(number >> (8 * (std::min<int>(dlc, 4) - 1 - b)))
                                    : static_cast<std::uint8_t>(0xA0 + b);
            Frame frame{KIVCommon::MSG_CAN_RX, {}};
            appendCanRecord(frame.payload, can, time);
            frames.push_back(std::move(frame));
        }
        if (mDevice.sendFrames(frames))
            mSent += batch;
        else
            mUnsent += batch;
    }
}

} // namespace kivsim
