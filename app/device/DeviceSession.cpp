/*
 * Wraps the KIV library handle for one device connection. A receive thread drains the event store:
 * CAN receive records and transmit reports become trace events, which are batched to the trace
 * pipeline. UDS records go to an observer and back into the library. Requests go out through
 * sendCommand, and answers are taken from the response store, which each exchange drains first so
 * that no stale answer is read. Counters and attachment flags are atomics; observers and the
 * pipeline are guarded by locks.
 */
#include "device/DeviceSession.h"

#include "device/SessionDelay.h"
#include "device/SessionTexts.h"

#include "platform/ThreadName.h"
#include "platform/UserPrompt.h"
#include "trace/TraceEvent.h"
#include "trace/TracePipeline.h"

#include "kiv/KIVCanRecord.h"
#include "kiv/KIVMessages.h"

#include <chrono>
#include <cstring>
#include <memory>
#include <utility>
#include <system_error>

using namespace KIVCommon;
using namespace std::chrono_literals;

namespace kivplus {

namespace {

// An answer counts as missing after one second. The waits sleep on the
// library's store notification, so an answer is taken as soon as it is there.
constexpr auto kAnswerWait = 1000ms;
// The receive thread sleeps on the event store; stopping it and closing the
// port wake it at once, this only bounds a sleep that nothing ended.
constexpr int kEventWaitMs = 500;

// After these requests, requestBlock pauses 300 ms more on top of the usual 40 ms.
constexpr std::uint8_t kRequestsWithLongPause[] = {MSG_KEYMAP_READ, MSG_IGNITION_READ, MSG_PROGRESSIVE_READ,
                                                   MSG_KEY_READ};

// Only a transmit report long enough for its header is examined; its sender kind is payload byte
// 1.
bool isUdsTransmitReport(const tKIVNGMessageData& record)
{
    if (record.frameBytes[0] != MSG_CAN_TX_REPORT)
        return false;
    const std::size_t length = std::size_t(record.frameBytes[1]) << 8 | record.frameBytes[2];
    if (length < kReportHeaderSize)
        return false;
    const std::uint8_t senderKind = record.frameBytes[kFrameHeaderSize + 1];
    return senderKind == SENDER_UDS_FIRST_FRAME || senderKind == SENDER_UDS_CONSECUTIVE_FRAME
        || senderKind == SENDER_UDS_TESTER_PRESENT;
}

// Every byte is zeroed, padding included, which gives callers a defined record when nothing was
// taken.
tKIVNGMessageData zeroRecord()
{
    tKIVNGMessageData record;
    std::memset(&record, 0, sizeof record);
    return record;
}

} // namespace

const std::vector<FirmwareVersion>& supportedFirmwareVersions()
{
    static const std::vector<FirmwareVersion> versions{{1, 30}};
    return versions;
}

// Lists at most five versions: the check runs before the increment, so the sixth entry stops the
// loop. The single entry {1, 30} gives "v1.30".
std::string supportedVersionText()
{
    std::string text;
    int listed = 0;
    for (const FirmwareVersion& v : supportedFirmwareVersions()) {
        if (listed++ == 5)
            break;
        if (!text.empty())
            text += ", ";
        text += "v" + std::to_string(v.major) + "." + std::to_string(v.minor);
    }
    return text;
}

std::pair<const std::uint8_t*, std::size_t> framePayload(const tKIVNGMessageData& record)
{
    // Bytes 1 and 2 are the big-endian length (0x01, 0x02 is 258), clipped to what the frame holds
    // after its header.
    const std::size_t length = std::size_t(record.frameBytes[1]) << 8 | record.frameBytes[2];
    const std::size_t fits = static_cast<std::size_t>(kDeviceFrameSize - kFrameHeaderSize);
    return {record.frameBytes + kFrameHeaderSize, length < fits ? length : fits};
}

DeviceSession::DeviceSession(UserPrompt& prompt, CKIV* library, bool ownsLibrary)
    : prompt_(prompt)
    , library_(library)
    , ownsLibrary_(ownsLibrary)
{
}

DeviceSession::~DeviceSession()
{
    // The receive thread uses library_, so it is stopped before the library is deleted.
    stopReceiveThread();
    if (ownsLibrary_ && library_)
        library_->vDeleteInstance();
    library_ = nullptr;
}

bool DeviceSession::isConnected() { return library_ && library_->isUSBActive(); }

bool DeviceSession::connect(const std::string& portName)
{
    return library_ && library_->connectUSB(portName.c_str()) == KIV_OK;
}

std::string DeviceSession::lastConnectError(const std::string& portName)
{
    char text[512];
    // The library's text is used only when the call succeeds and the text is not empty.
    if (library_ && library_->esGetLastOpenError(text, sizeof text) == KIV_OK && text[0] != '\0')
        return text;
    return "cannot open " + portName;
}

void DeviceSession::disconnect()
{
    if (isConnected())
        library_->esDisconnectUSB();
}

bool DeviceSession::startReceiveThread()
{
    if (!isConnected())
        return false;
    std::lock_guard guard(threadLock_);
    // A thread that is already running is kept, and the call still reports success.
    if (receiving_.load())
        return true;
    if (receiver_.joinable())
        receiver_.join();   // ended with the previous connection
    receiveFlag_.store(true);
    // Set before the thread starts, so a stop right after it still waits for the loop to exit.
    receiving_.store(true);
    try {
        receiver_ = std::thread([this] {
            nameThisThread("session-rx");
            receiveLoop();
        });
    } catch (const std::system_error&) {
        receiveFlag_.store(false);
        receiving_.store(false);
        // Without a receive thread the connection is closed.
        disconnect();
        return false;
    }
    return true;
}

void DeviceSession::stopReceiveThread()
{
    std::lock_guard guard(threadLock_);
    receiveFlag_.store(false);
    if (receiver_.joinable()) {
        // The thread may be between its look at the flag and its sleep: wake
        // it until it has left its loop.
        while (receiving_.load()) {
            library_->vWakeMessageStoreWait(MESSAGE_STORE_EVENT);
            std::this_thread::sleep_for(1ms);
        }
        receiver_.join();
    }
}

void DeviceSession::receiveLoop()
{
    // The trace events of a burst of records go to the conversion thread
    // together, when the store runs empty (or the batch is full), so that a
    // burst wakes that thread once.
    while (receiveFlag_.load() && isConnected()) {
        if (!library_->isMessageStoreEmpty(MESSAGE_STORE_EVENT)) {
            fileEventRecord(library_->getRecievedMessage(MESSAGE_STORE_EVENT));
            if (pendingTrace_.size() >= kTraceBatch)
                postPendingTrace();
        } else {
            // On an empty store, the batch goes out and observers hear of the burst's end before
            // the sleep.
            postPendingTrace();
            notifyBurstEnded();
            library_->bWaitMessageStore(MESSAGE_STORE_EVENT, kEventWaitMs);
        }
    }
    postPendingTrace();
    notifyBurstEnded();
    // Cleared last, after the final post; stopReceiveThread waits on this flag before joining.
    receiving_.store(false);
}

std::uint64_t DeviceSession::libraryDroppedFrames() const
{
    return library_ ? library_->getDroppedMessageCount(MESSAGE_STORE_EVENT) : 0;
}

void DeviceSession::handleEventRecord(const tKIVNGMessageData& record)
{
    // The same path as the receive loop, but the event goes out at once instead of waiting for a
    // batch.
    fileEventRecord(record);
    postPendingTrace();
    notifyBurstEnded();
}

void DeviceSession::fileEventRecord(const tKIVNGMessageData& record)
{
    if (record.messageKind == MESSAGE_KIND_DEVICE_FRAME) {
        // UDS transmit reports reach the UDS observer and are still dispatched as frames for the
        // trace.
        if (isUdsTransmitReport(record))
            notifyUdsObserver(record);
        dispatchFrame(record.frameBytes);
    } else if (record.messageKind == MESSAGE_KIND_UDS_RESPONSE && library_) {
        notifyUdsObserver(record);
        // UDS responses go to the observer first, then to the library for its own handling.
        library_->vProcessingUDSMessage(record);
    }
}

void DeviceSession::setUdsObserver(std::function<void(const tKIVNGMessageData&)> observer)
{
    std::lock_guard guard(udsObserverLock_);
    udsObserver_ = std::move(observer);
}

void DeviceSession::setReceiveObserver(ReceiveObserver* observer)
{
    std::lock_guard guard(receiveObserverLock_);
    // The flag lets the per-frame path skip the lock when no observer is set; it is written under
    // the lock together with the pointer.
    receiveObserved_.store(observer != nullptr);
    receiveObserver_ = observer;
}

void DeviceSession::notifyBurstEnded()
{
    if (!receiveObserved_.load())
        return;
    std::lock_guard guard(receiveObserverLock_);
    // The pointer is checked again under the lock, since it can be cleared after the flag was
    // read.
    if (receiveObserver_)
        receiveObserver_->burstEnded();
}

void DeviceSession::notifyUdsObserver(const tKIVNGMessageData& record)
{
    std::lock_guard guard(udsObserverLock_);
    if (udsObserver_)
        udsObserver_(record);
}

void DeviceSession::dispatchFrame(const std::uint8_t* frame)
{
    const std::uint8_t type = frame[0];
    const std::size_t length = std::size_t(frame[1]) << 8 | frame[2];
    // Frames with an empty or oversized length are ignored before any counter is touched.
    if (length == 0 || length > static_cast<std::size_t>(kMaxReceivePayload))
        return;
    const std::uint8_t* payload = frame + kFrameHeaderSize;

    const std::uint8_t* record = nullptr;
    std::size_t recordSize = 0;
    std::int32_t kind = 0;
    if (type == MSG_CAN_RX) {
        record = payload;
        recordSize = length;
        kind = sTraceEvent::Received;
        if (receiveObserved_.load()) {
            std::lock_guard guard(receiveObserverLock_);
            if (receiveObserver_)
                receiveObserver_->frameReceived(record, recordSize);
        }
        // A negative channel turns UDS forwarding off; otherwise CAN records on that channel also
        // go into the library's UDS queue.
        const int udsChannel = udsChannel_.load();
        tCanRecord can{};
        if (udsChannel >= 0 && library_ && parseCanRecord(record, recordSize, can) && can.channel == udsChannel) {
            // Bit 31 marks an extended identifier: 0x18DA10F1 extended becomes 0x98DA10F1.
            tCANData data{can.id | (can.extended ? 0x80000000u : 0u), can.dlc, {}};
            std::memcpy(data.data, can.data, sizeof data.data);
            library_->enqueueUDSMessage(data);
        }
    } else if (type == MSG_CAN_TX_REPORT) {
        if (length < kReportHeaderSize)
            return;
        reports_.route(payload[1], payload[2]);
        record = payload + kReportHeaderSize;
        recordSize = length - kReportHeaderSize;
        // The record follows the report header; the first payload byte chooses between Transmitted
        // and TransmitError.
        kind = payload[0] == kStatusSuccess ? sTraceEvent::Transmitted : sTraceEvent::TransmitError;
    } else {
        return;
    }

    // Each record counted here ends in exactly one of tooLong_, noTrace_ or the pending batch, and
    // each batch is later added to handedOver_ or noTrace_.
    reported_.fetch_add(1, std::memory_order_relaxed);
    // A record longer than the event's byte area cannot be held: it is dropped.
    if (recordSize > sizeof(sTraceEvent::eventBytes)) {
        tooLong_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    if (!traceAttached_.load()) {
        noTrace_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    auto event = std::make_unique<sTraceEvent>();
    std::memcpy(event->eventBytes, record, recordSize);
    event->eventKind = kind;
    pendingTrace_.push_back(std::move(event));
}

void DeviceSession::postPendingTrace()
{
    if (pendingTrace_.empty())
        return;
    // The count is taken before the vector itself is passed to postEvents.
    const std::size_t count = pendingTrace_.size();
    std::lock_guard guard(traceLock_);
    if (trace_ && trace_->hasConversionThread() && trace_->postEvents(pendingTrace_))
        handedOver_.fetch_add(count, std::memory_order_relaxed);
    else
        noTrace_.fetch_add(count, std::memory_order_relaxed);
    // The batch is cleared whether or not it was handed over; events not handed over were counted
    // in noTrace_.
    pendingTrace_.clear();
}

DeviceSession::TraceHandOver DeviceSession::traceHandOver() const
{
    // Once the pending batch has been posted, reported equals the sum of the other three counts.
    return {reported_.load(std::memory_order_relaxed), handedOver_.load(std::memory_order_relaxed),
            tooLong_.load(std::memory_order_relaxed), noTrace_.load(std::memory_order_relaxed)};
}

void DeviceSession::attachTrace(TracePipeline* pipeline)
{
    std::lock_guard guard(traceLock_);
    // Set under traceLock_, so a post in progress finishes against the old pipeline; the flag lets
    // dispatchFrame skip building events while none is attached.
    trace_ = pipeline;
    traceAttached_.store(pipeline != nullptr);
}

void DeviceSession::showCheckConnection() { prompt_.information(sessiontext::kCheckConnection); }

std::uint8_t DeviceSession::sendCommand(std::uint8_t type, const std::uint8_t* payload, int length, bool waitAfter,
                                        int milliseconds)
{
    if (!isConnected()) {
        showCheckConnection();
        return KIV_FAIL;
    }
    // A bad length or a missing payload fails without a prompt.
    if (length < 0 || length > kMaxCommandPayload || (length > 0 && !payload))
        return KIV_FAIL;
    std::uint8_t frame[kCommandFrameSize] = {};
    frame[0] = type;
    // The frame is type, then the big-endian length (300 is 0x01, 0x2C), then the payload, and
    // length plus header bytes are sent.
    frame[1] = static_cast<std::uint8_t>(length >> 8);
    frame[2] = static_cast<std::uint8_t>(length);
    if (length > 0)
        std::memcpy(frame + kFrameHeaderSize, payload, static_cast<std::size_t>(length));
    const std::uint8_t result = library_->sendKIVMessage(frame, length + kFrameHeaderSize);
    // The pause follows even a failed send.
    if (waitAfter)
        pause(std::chrono::milliseconds(milliseconds));
    return result;
}

std::uint8_t DeviceSession::sendCanFrame(int channel, std::uint32_t id, std::uint32_t dlc, std::uint32_t dataLow,
                                         std::uint32_t dataHigh, int senderKind, int senderTag)
{
    if (!isConnected()) {
        showCheckConnection();
        return KIV_FAIL;
    }
    tCANData frame{id, dlc, {}};
    for (int i = 0; i < 4; ++i) {
        // Little-endian: dataLow 0x04030201 fills data[0..3] with 01 02 03 04.
        frame.data[i] = static_cast<std::uint8_t>(dataLow >> (8 * i));
        frame.data[4 + i] = static_cast<std::uint8_t>(dataHigh >> (8 * i));
    }
    return library_->sendCANMessage(channel, &frame, 0, senderKind, senderTag);
}

void DeviceSession::drainStore(MESSAGE_STORE_TYPE store)
{
    if (!library_)
        return;
    while (!library_->isMessageStoreEmpty(store))
        library_->getRecievedMessage(store);
}

bool DeviceSession::waitResponse(std::chrono::steady_clock::time_point deadline)
{
    if (!library_)
        return false;
    // This loops because a wait can end with no record in the store. The time left is rounded up,
    // so 0.4 ms left still waits 1 ms instead of 0.
    while (library_->isMessageStoreEmpty(MESSAGE_STORE_RESPONSE)) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        library_->bWaitMessageStore(MESSAGE_STORE_RESPONSE, static_cast<int>(left.count()));
    }
    return true;
}

void DeviceSession::requestBlock(std::uint8_t type)
{
    // The store is drained first, so the answers that follow belong to this request.
    drainStore(MESSAGE_STORE_RESPONSE);
    const std::uint8_t request = kBlockRequest;
    sendCommand(type, &request, 1, true, 40);
    for (std::uint8_t slow : kRequestsWithLongPause) {
        if (type == slow)
            pause(300ms);
    }
}

std::uint8_t DeviceSession::acknowledgeBlock(std::uint8_t type)
{
    const std::uint8_t acknowledge = kBlockAcknowledge;
    return sendCommand(type, &acknowledge, 1, true, 40);
}

bool DeviceSession::waitStatus(std::uint8_t answerType)
{
    std::this_thread::yield();
    if (!isConnected()) {
        showCheckConnection();
        return false;
    }
    // Whether the wait timed out does not matter: an empty store leaves the zero record, which
    // fails the check below.
    waitResponse(std::chrono::steady_clock::now() + kAnswerWait);
    tKIVNGMessageData record = zeroRecord();
    // Records other than device frames are taken and discarded.
    while (!library_->isMessageStoreEmpty(MESSAGE_STORE_RESPONSE)) {
        record = library_->getRecievedMessage(MESSAGE_STORE_RESPONSE);
        if (record.messageKind == MESSAGE_KIND_DEVICE_FRAME)
            break;
    }
    const auto [payload, length] = framePayload(record);
    return record.messageKind == MESSAGE_KIND_DEVICE_FRAME && frameType(record) == answerType && length >= 1
        && payload[0] == kStatusSuccess;
}

tKIVNGMessageData DeviceSession::waitFrame(std::uint8_t answerType)
{
    tKIVNGMessageData record = zeroRecord();
    if (!library_)
        return record;
    waitResponse(std::chrono::steady_clock::now() + kAnswerWait);
    // Records are taken until a device frame of the answer type appears; if none matches, the last
    // record taken is kept.
    while (!library_->isMessageStoreEmpty(MESSAGE_STORE_RESPONSE)) {
        record = library_->getRecievedMessage(MESSAGE_STORE_RESPONSE);
        if (record.messageKind == MESSAGE_KIND_DEVICE_FRAME && frameType(record) == answerType)
            break;
    }
    // The result can be a device frame of another type, so callers check the type themselves.
    if (record.messageKind != MESSAGE_KIND_DEVICE_FRAME)
        return zeroRecord();
    return record;
}

int DeviceSession::checkFirmwareVersion(bool forWrite)
{
    drainStore(MESSAGE_STORE_RESPONSE);
    const std::uint8_t purpose = forWrite ? 1 : 0;
    sendCommand(MSG_VERSION_CHECK, &purpose, 1, true, 40);
    // A write check waits 4 s more before reading the answer.
    if (forWrite)
        pause(4000ms);
    const tKIVNGMessageData answer = waitFrame(answerCode(MSG_VERSION_CHECK));
    if (frameType(answer) != answerCode(MSG_VERSION_CHECK))
        return VERSION_NO_ANSWER;
    const auto [payload, length] = framePayload(answer);
    if (length < 2)
        return VERSION_UNSUPPORTED;
    for (const FirmwareVersion& v : supportedFirmwareVersions()) {
        // The first two payload bytes are major and minor: bytes 1 and 30 match {1, 30}.
        if (payload[0] == v.major && payload[1] == v.minor)
            return VERSION_SUPPORTED;
    }
    return VERSION_UNSUPPORTED;
}

bool DeviceSession::writeData(std::uint8_t request, const std::vector<std::uint8_t>& data, int pauseMilliseconds)
{
    drainStore(MESSAGE_STORE_RESPONSE);
    // The whole vector is the payload, so sendCommand refuses one longer than kMaxCommandPayload.
    if (sendCommand(request, data.data(), static_cast<int>(data.size()), true, pauseMilliseconds) != KIV_OK)
        return false;
    return waitStatus(answerCode(request));
}

} // namespace kivplus
