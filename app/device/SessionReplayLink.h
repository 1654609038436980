#pragma once

#include "trace/TraceReplay.h"

namespace kivplus {

class DeviceSession;

// The log replay's way to the device: frames go out through the session with
// sender kind 6 and tag 7, and the session's transmit report routing releases
// the replay named by releaseOnReport while the link lives.
class SessionReplayLink : public ReplayLink {
public:
    explicit SessionReplayLink(DeviceSession& session) : session_(session) {}
    ~SessionReplayLink() override;
    SessionReplayLink(const SessionReplayLink&) = delete;
    SessionReplayLink& operator=(const SessionReplayLink&) = delete;

    bool isConnected() override;
    bool send(const ReplayFrame& frame) override;
    // Transmit reports of sender kind 6 release this replay; null detaches.
    void releaseOnReport(TraceReplay* replay);

private:
    DeviceSession& session_;
};

} // namespace kivplus
