/*
 * Exposes the library's calls through one process-wide CKIV object, each call looking up the
 * shared core through CKivCore::current() and forwarding to its device, its message stores, its
 * UDS service or its UDS download. Whenever no core is current, calls report failure instead:
 * kFail, false, 0 or an all-zero record, and a store counts as empty. The instance is built lazily
 * by getInstance and destroyed by vDeleteInstance, and destroying it also destroys the core.
 */
#include "kiv/KIV.h"

#include "CKivCore.h"
#include "link/CanTxFrame.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

using namespace KIVCommon;
using kiv::CKivCore;

CKIV* CKIV::mpInstance = nullptr;

namespace {

constexpr std::uint8_t kOk = KIV_OK;
constexpr std::uint8_t kFail = KIV_FAIL;

tKIVNGMessageData zeroRecord()
{
    tKIVNGMessageData record;
    std::memset(&record, 0, sizeof record);
    return record;
}

} // namespace

CKIV* CKIV::getInstance()
{
    if (!mpInstance)
        mpInstance = new CKIV;
    return mpInstance;
}

void CKIV::vDeleteInstance()
{
    // Waits one second on every call, even when there is no instance.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    if (!mpInstance)
        return;
    // The pointer is cleared before the delete, so a getInstance after this builds a new object
    // instead of returning the one being destroyed.
    CKIV* instance = mpInstance;
    mpInstance = nullptr;
    delete instance;
}

CKIV::~CKIV()
{
    CKivCore::destroy();
}

std::uint8_t CKIV::connectUSB(const char* portName)
{
    CKivCore* core = CKivCore::current();
    return core ? core->device().esConnect(portName) : kFail;
}

std::uint8_t CKIV::esDisconnectUSB()
{
    CKivCore* core = CKivCore::current();
    return core ? core->device().esDisconnect() : kFail;
}

std::uint8_t CKIV::esGetLastOpenError(char* text, int size)
{
    // At least one byte is needed for the terminator; the text is cleared before the core check so
    // a failing call still leaves an empty string.
    if (!text || size < 1)
        return KIV_UDS_NO_BUFFER;
    text[0] = '\0';
    CKivCore* core = CKivCore::current();
    if (!core)
        return kFail;
    const std::string error = core->device().lastOpenError();
    // Truncates to fit: with size 8 and a 20-character error, 7 characters and the terminator are
    // copied.
    const std::size_t length = std::min(error.size(), static_cast<std::size_t>(size) - 1);
    std::memcpy(text, error.data(), length);
    text[length] = '\0';
    return kOk;
}

bool CKIV::isUSBActive()
{
    CKivCore* core = CKivCore::current();
    return core && core->device().bIsConnected();
}

std::uint8_t CKIV::sendKIVMessage(const unsigned char* bytes, int length)
{
    CKivCore* core = CKivCore::current();
    if (!core)
        return kFail;
    // Success only when the whole length was written; a write that stops short, for example 5 of 8
    // bytes, reports kFail.
    return core->device().write(bytes, length) == length ? kOk : kFail;
}

int CKIV::processingKIVMessage(const unsigned char*, unsigned char**)
{
    return 0;
}

std::uint8_t CKIV::sendCANMessage(int channel, const tCANData* frame, int reserved)
{
    // Forwards with senderKind and senderTag 0; the third argument is ignored by both forms.
    return sendCANMessage(channel, frame, reserved, 0, 0);
}

std::uint8_t CKIV::sendCANMessage(int channel, const tCANData* frame, int, int senderKind, int senderTag)
{
    CKivCore* core = CKivCore::current();
    if (!core || !frame)
        return kFail;
    std::uint8_t bytes[kReceiveFrameSize];
    // buildCanTxFrame fills bytes and returns the frame's length, all of which must be written for
    // kOk.
    const auto length = static_cast<int>(kiv::buildCanTxFrame(channel, *frame, senderKind, senderTag, bytes));
    return core->device().write(bytes, length) == length ? kOk : kFail;
}

bool CKIV::isMessageStoreEmpty(MESSAGE_STORE_TYPE store)
{
    CKivCore* core = CKivCore::current();
    return !core || core->stores()[store].bIsEmpty();
}

tKIVNGMessageData CKIV::getRecievedMessage(MESSAGE_STORE_TYPE store)
{
    CKivCore* core = CKivCore::current();
    return core ? core->stores()[store].take() : zeroRecord();
}

bool CKIV::bWaitMessageStore(MESSAGE_STORE_TYPE store, int timeoutMs)
{
    CKivCore* core = CKivCore::current();
    // A negative timeout is treated as 0.
    return core && core->stores()[store].bWait(std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0));
}

void CKIV::vWakeMessageStoreWait(MESSAGE_STORE_TYPE store)
{
    if (CKivCore* core = CKivCore::current())
        core->stores()[store].vWake();
}

std::uint64_t CKIV::getDroppedMessageCount(MESSAGE_STORE_TYPE store)
{
    CKivCore* core = CKivCore::current();
    return core ? core->stores()[store].dropped() : 0;
}

std::uint8_t CKIV::enqueueUDSMessage(tCANData frame)
{
    CKivCore* core = CKivCore::current();
    return core ? core->udsService().esEnqueue(frame) : kFail;
}

std::uint8_t CKIV::sendUDSRequestMessage(int channel, tSPRequest request)
{
    CKivCore* core = CKivCore::current();
    return core ? core->udsService().esSendRequest(channel, request) : kFail;
}

std::uint8_t CKIV::tesSetUdsSequence(char* sequencePath, tUDSInformation info)
{
    CKivCore* core = CKivCore::current();
    return core ? core->udsDown().esSetSequence(sequencePath, info) : kFail;
}

void CKIV::vRunSequenceData()
{
    if (CKivCore* core = CKivCore::current())
        core->udsDown().vRunSequence();
}

void CKIV::vStopSequenceData()
{
    if (CKivCore* core = CKivCore::current())
        core->udsDown().vStopSequence();
}

void CKIV::vProcessingUDSMessage(tKIVNGMessageData record)
{
    if (CKivCore* core = CKivCore::current())
        core->udsDown().vProcessResponse(record);
}

bool CKIV::bIsUdsDownloadRunning()
{
    CKivCore* core = CKivCore::current();
    return core && core->udsDown().bIsDownloadRunning();
}
