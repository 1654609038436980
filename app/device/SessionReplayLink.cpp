/*
 * Sends a trace replay's frames to the device as CAN frames and hooks the replay into the
 * session's transmit report routing. That hook stays set until it is replaced or the link is
 * destroyed.
 */
#include "device/SessionReplayLink.h"

#include "device/DeviceSession.h"

namespace kivplus {

SessionReplayLink::~SessionReplayLink()
{
    // Clearing the hook means the session keeps no callback to the replay once the link is gone.
    releaseOnReport(nullptr);
}

void SessionReplayLink::releaseOnReport(TraceReplay* replay)
{
    if (replay)
        session_.transmitReports().setReplayRelease([replay] { replay->release(); });
    else
        session_.transmitReports().setReplayRelease({});
}

bool SessionReplayLink::isConnected()
{
    return session_.isConnected();
}

bool SessionReplayLink::send(const ReplayFrame& frame)
{
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    // The data bytes are packed little-endian: data[0] becomes the lowest byte of low and data[4]
    // the lowest byte of high.
    for (int i = 0; i < 4; ++i) {
        low |= std::uint32_t(frame.data[i]) << (8 * i);
        high |= std::uint32_t(frame.data[4 + i]) << (8 * i);
    }
    return session_.sendCanFrame(frame.channelIndex, frame.id, frame.dlc, low, high, TraceReplay::kSenderKind,
                                 TraceReplay::kSenderTag) == KIVCommon::KIV_OK;
}

} // namespace kivplus
