#pragma once

#include "device/TransmitReports.h"
#include "trace/TraceEvent.h"

#include "kiv/KIV.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kivplus {

class TracePipeline;
class UserPrompt;

// A firmware version the transfers accept.
struct FirmwareVersion {
    int major;
    int minor;
};

// The versions of the device firmware that key map transfers accept.
const std::vector<FirmwareVersion>& supportedFirmwareVersions();
// "v1.30" for the first, ", v1.31" for each further one (at most five).
std::string supportedVersionText();

// Results of checkFirmwareVersion.
enum : int { VERSION_SUPPORTED = 0, VERSION_NO_ANSWER = 12, VERSION_UNSUPPORTED = 13 };

// The application's one session with the device-link library: connection,
// command frames, answers from the response store, data blocks, and the
// receive thread that dispatches received CAN frames and transmit reports.
// Messages go to the prompt; the session has no lock of its own (the library
// serialises sends and store access).
class DeviceSession {
public:
    // The library instance is deleted with the session when owned (the
    // program); tests share the process-wide instance and keep it.
    explicit DeviceSession(UserPrompt& prompt, CKIV* library = CKIV::getInstance(), bool ownsLibrary = true);
    ~DeviceSession();
    DeviceSession(const DeviceSession&) = delete;
    DeviceSession& operator=(const DeviceSession&) = delete;

    UserPrompt& prompt() { return prompt_; }
    CKIV* library() { return library_; }

    bool isConnected();
    bool connect(const std::string& portName);
    // Why connect(portName) failed, naming the port and the system's reason
    // ("cannot open /dev/ttyACM0: Permission denied").
    std::string lastConnectError(const std::string& portName);
    void disconnect();

    // Starts the receive thread when connected (true also when it runs).
    bool startReceiveThread();
    // Clears the receive flag and waits for the thread.
    void stopReceiveThread();
    bool isReceiveThreadRunning() const { return receiving_.load(); }

    // Sends one command frame; 51 (and the connection message) when not connected.
    std::uint8_t sendCommand(std::uint8_t type, const std::uint8_t* payload, int length, bool waitAfter, int milliseconds);
    std::uint8_t sendCanFrame(int channel, std::uint32_t id, std::uint32_t dlc, std::uint32_t dataLow,
                              std::uint32_t dataHigh, int senderKind, int senderTag);
    void drainStore(KIVCommon::MESSAGE_STORE_TYPE store);
    // Sleeps until the response store holds a record or the deadline passes;
    // true when it holds one.
    bool waitResponse(std::chrono::steady_clock::time_point deadline);
    void requestBlock(std::uint8_t type);
    std::uint8_t acknowledgeBlock(std::uint8_t type);
    // True when the next device frame has the answer type and status 1.
    bool waitStatus(std::uint8_t answerType);
    // The next device frame of the answer type, or the last record taken (an
    // all-zero record of type 0 when nothing came within a second).
    KIVCommon::tKIVNGMessageData waitFrame(std::uint8_t answerType);
    int checkFirmwareVersion(bool forWrite);

    // Data write: a command with the data and the named pause, then its status.
    bool writeData(std::uint8_t request, const std::vector<std::uint8_t>& data, int pauseMilliseconds);

    // Where the dispatch goes. The trace pipeline takes reported frames while
    // its conversion thread runs; null detaches (after the call no frame is
    // handed to the old pipeline any more).
    void attachTrace(TracePipeline* pipeline);
    TransmitReportRouter& transmitReports() { return reports_; }
    // While a UDS download runs, every CAN frame received on this channel
    // index (0 CAN 1, 1 CAN 2) goes to the library's UDS queue; -1 stops it.
    void setUdsDownloadChannel(int channelIndex) { udsChannel_.store(channelIndex); }
    // Follows a UDS download: called on the receive thread with every UDS
    // response record (before the sequencer gets it) and every transmit
    // report of a UDS frame. Empty detaches; after the call the old observer
    // is not called any more.
    void setUdsObserver(std::function<void(const KIVCommon::tKIVNGMessageData&)> observer);
    // Follows the CAN frames the device received, on the receive thread.
    class ReceiveObserver {
    public:
        virtual ~ReceiveObserver() = default;
        // The record of every MSG_CAN_RX (the CAN frame record of
        // kiv/KIVCanRecord.h, size bytes), before the trace gets it.
        virtual void frameReceived(const std::uint8_t* record, std::size_t size) = 0;
        // The event store ran empty: every frame taken so far was handed over.
        virtual void burstEnded() = 0;
    };
    // Null detaches; after the call the old observer is not called any more.
    void setReceiveObserver(ReceiveObserver* observer);

    // One record of the event store, as the receive thread handles it.
    void handleEventRecord(const KIVCommon::tKIVNGMessageData& record);

    // What the dispatch did with the reported CAN frames (received frames and
    // transmit reports) since the session was made.
    struct TraceHandOver {
        std::uint64_t reported = 0;      // frames taken from the event store
        std::uint64_t handedOver = 0;    // posted to the trace conversion thread
        std::uint64_t tooLong = 0;       // record longer than an event holds
        std::uint64_t noTrace = 0;       // no pipeline or no conversion thread
    };
    TraceHandOver traceHandOver() const;
    // Received frames the library lost because its event store was full
    // (nobody took them in time), since the library was loaded.
    std::uint64_t libraryDroppedFrames() const;

private:
    void receiveLoop();
    // Handles a record; its trace event, if any, waits in pendingTrace_.
    void fileEventRecord(const KIVCommon::tKIVNGMessageData& record);
    void dispatchFrame(const std::uint8_t* frame);
    void postPendingTrace();
    void notifyBurstEnded();
    void notifyUdsObserver(const KIVCommon::tKIVNGMessageData& record);
    void showCheckConnection();

    UserPrompt& prompt_;
    CKIV* library_;
    bool ownsLibrary_;

    std::mutex threadLock_;   // start and stop of the receive thread
    std::thread receiver_;
    std::atomic<bool> receiveFlag_{false};
    std::atomic<bool> receiving_{false};

    std::mutex traceLock_;   // held while events are handed over
    TracePipeline* trace_ = nullptr;
    std::atomic<bool> traceAttached_{false};
    // Trace events of the records handled since the last hand-over (the
    // receive thread's, or the caller's of handleEventRecord).
    std::vector<std::unique_ptr<sTraceEvent>> pendingTrace_;
    static constexpr std::size_t kTraceBatch = 256;
    std::atomic<std::uint64_t> reported_{0};
    std::atomic<std::uint64_t> handedOver_{0};
    std::atomic<std::uint64_t> tooLong_{0};
    std::atomic<std::uint64_t> noTrace_{0};
    TransmitReportRouter reports_;
    std::atomic<int> udsChannel_{-1};
    std::mutex udsObserverLock_;   // held while the observer is called
    std::function<void(const KIVCommon::tKIVNGMessageData&)> udsObserver_;
    std::mutex receiveObserverLock_;   // held while the observer is called
    ReceiveObserver* receiveObserver_ = nullptr;
    std::atomic<bool> receiveObserved_{false};
};

// The payload of a device frame record: its length and first byte.
std::pair<const std::uint8_t*, std::size_t> framePayload(const KIVCommon::tKIVNGMessageData& record);
inline std::uint8_t frameType(const KIVCommon::tKIVNGMessageData& record) { return record.frameBytes[0]; }

} // namespace kivplus
