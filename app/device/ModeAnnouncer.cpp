/*
 * Announces the device mode from a short-lived worker thread and builds the four-byte time sync
 * payload. start() and stop() share one lock, so there is at most one worker and it is joined
 * before the next is made. The worker clears running_ itself once its send returns. stop() clears
 * mayRun_ and then joins, so a worker that has not reached its send yet skips it.
 */
#include "device/ModeAnnouncer.h"

#include "device/DeviceSession.h"

#include "kiv/KIVMessages.h"

#include <chrono>
#include <system_error>

namespace kivplus {

ModeAnnouncer::ModeAnnouncer(DeviceSession& session)
    : session_(session)
{
}

ModeAnnouncer::~ModeAnnouncer() { stop(); }

void ModeAnnouncer::start()
{
    std::lock_guard guard(lock_);
    // running_ stays true until the worker's send has returned, so a start() during a pending
    // announce does nothing.
    if (running_.load() || !session_.isConnected())
        return;
    // A finished worker is still joinable; it must be joined here, because assigning to a joinable
    // std::thread calls std::terminate.
    if (worker_.joinable())
        worker_.join();
    mayRun_.store(true);
    running_.store(true);
    try {
        worker_ = std::thread([this] {
            if (mayRun_.load()) {
                const auto mode = static_cast<std::uint8_t>(mode_.load());
                session_.sendCommand(KIVCommon::MSG_DEVICE_CONTROL, &mode, 1, true, 300);
            }
            running_.store(false);
        });
    } catch (const std::system_error&) {
        // When no thread can be made, running_ is reset so that a later start() tries again.
        running_.store(false);
    }
}

void ModeAnnouncer::stop()
{
    std::lock_guard guard(lock_);
    mayRun_.store(false);
    if (worker_.joinable())
        worker_.join();
}

TimeSync::TimeSync()
    : base_(std::chrono::steady_clock::now())
{
}

void TimeSync::payloadNow(std::uint8_t out[4]) const
{
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - base_);
    const auto ms = static_cast<std::uint32_t>(elapsed.count());
    // The value is written most significant byte first: 0x01020304 ms gives 01 02 03 04. The
    // uint32 cast wraps after 2^32 ms.
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<std::uint8_t>(ms >> (24 - 8 * i));
}

std::uint8_t TimeSync::send(DeviceSession& session) const
{
    std::uint8_t payload[4];
    payloadNow(payload);
    return session.sendCommand(KIVCommon::MSG_TIME_SYNC, payload, 4, true, 100);
}

} // namespace kivplus
