/*
 * Moves the key map, ignition list and progressive list between the in-memory lists and the
 * device. Reading requests each block, collects multi-frame answers with receiveBlocks and decodes
 * them into staging copies. It commits all three only when every read succeeded. Writing first
 * encodes every list into DeviceKeyMap records, refusing any record larger than a command payload,
 * then sends them in order and waits for a status after each. Both directions check the connection
 * and the firmware version, and keep the mode announce worker stopped through AnnouncerPause.
 */
#include "device/KeyMapTransfer.h"

#include "keymap/KeyMapDatabases.h"
#include "keymap/KeyMapTexts.h"
#include "platform/UserPrompt.h"
#include "device/DeviceSession.h"
#include "device/ModeAnnouncer.h"
#include "device/SessionDelay.h"
#include "device/SessionTexts.h"

#include <chrono>
#include <cstring>

using namespace KIVCommon;
using namespace std::chrono_literals;

namespace kivplus {

namespace {

// Stops the mode announce worker for the life of a transfer.
class AnnouncerPause {
public:
    // The destructor restarts the worker, so every return path, including those that show
    // messages, leaves the announcer running again.
    explicit AnnouncerPause(ModeAnnouncer* announcer) : announcer_(announcer)
    {
        if (announcer_)
            announcer_->stop();
    }
    ~AnnouncerPause()
    {
        if (announcer_)
            announcer_->start();
    }
    AnnouncerPause(const AnnouncerPause&) = delete;
    AnnouncerPause& operator=(const AnnouncerPause&) = delete;

private:
    ModeAnnouncer* announcer_;
};

// error is written only on refusal, naming the record by what and giving its byte count.
bool fitsCommand(const DeviceBytes& bytes, const std::string& what, std::string& error)
{
    if (bytes.size() <= static_cast<std::size_t>(kMaxCommandPayload))
        return true;
    error = keymaptext::format(sessiontext::kPayloadTooLarge, {what, std::to_string(bytes.size())});
    return false;
}

} // namespace

KeyMapTransfer::KeyMapTransfer(DeviceSession& session, CKeyMap& keyMap, CIgnition& ignition, CProgressive& progressive)
    : session_(session)
    , keyMap_(keyMap)
    , ignition_(ignition)
    , progressive_(progressive)
{
}

// Waits only once, until a record arrives or stretchedPolls(tries) intervals pass. It then takes
// records off the response store and skips any that are not device frames. If there are only such
// records, or none at all, it returns an all-zero record whose frame type is 0.
tKIVNGMessageData KeyMapTransfer::takeAnswer(int tries, std::chrono::milliseconds interval)
{
    CKIV* library = session_.library();
    tKIVNGMessageData record;
    std::memset(&record, 0, sizeof record);
    if (!library)
        return record;
    session_.waitResponse(std::chrono::steady_clock::now() + stretchedPolls(tries) * interval);
    while (!library->isMessageStoreEmpty(MESSAGE_STORE_RESPONSE)) {
        record = library->getRecievedMessage(MESSAGE_STORE_RESPONSE);
        if (record.messageKind == MESSAGE_KIND_DEVICE_FRAME)
            return record;
    }
    std::memset(&record, 0, sizeof record);
    return record;
}

// Ignition answers are polled with takeAnswer over ten 1 ms intervals instead of waitFrame. A
// TooLarge result is remembered for showReadFailure; only readAllIntoLists resets the flag.
BlockResult KeyMapTransfer::receiveBlocks(std::uint8_t request, std::uint8_t answer, std::vector<std::uint8_t>& data,
                                          bool ignitionWait)
{
    const BlockResult result = kivplus::receiveBlocks(
        answer,
        [&] { return ignitionWait ? takeAnswer(10, 1ms) : session_.waitFrame(answer); },
        [&] { session_.acknowledgeBlock(request); }, data);
    if (result == BlockResult::TooLarge)
        answerTooLarge_ = true;
    return result;
}

bool KeyMapTransfer::readKeyMapFromDevice(CKeyMap& staging)
{
    // A failed or malformed Single key answer does not fail the read: the key
    // map goes on with the keys decoded before it. An answer too large to
    // collect would lose keys unseen, so it does.
    std::vector<std::uint8_t> data;
    session_.requestBlock(MSG_KEYMAP_READ);
    const BlockResult singles = receiveBlocks(MSG_KEYMAP_READ, answerCode(MSG_KEYMAP_READ), data);
    if (singles == BlockResult::TooLarge)
        return false;
    if (singles == BlockResult::Complete)
        decodeSingleKeyList(data.data(), data.size(), staging);

    session_.requestBlock(MSG_KEY_COUNT_READ);
    // The first payload byte holds the number of scenario keys, and an empty payload reads as
    // zero. An answer of the wrong type fails the read.
    const tKIVNGMessageData count = takeAnswer(10, 10ms);
    if (frameType(count) != answerCode(MSG_KEY_COUNT_READ))
        return false;
    const auto [payload, length] = framePayload(count);
    const int keys = length > 0 ? payload[0] : 0;
    // Each scenario key is a separate request, and data is cleared so that each key decodes only
    // its own blocks. Any key that is incomplete or fails to decode fails the whole read.
    for (int i = 0; i < keys; ++i) {
        data.clear();
        session_.requestBlock(MSG_KEY_READ);
        if (receiveBlocks(MSG_KEY_READ, answerCode(MSG_KEY_READ), data) != BlockResult::Complete
            || !decodeScenarioKeys(data.data(), data.size(), staging))
            return false;
    }
    return true;
}

bool KeyMapTransfer::readIgnitionFromDevice(CKeyMap& staging)
{
    std::vector<std::uint8_t> data;
    session_.requestBlock(MSG_IGNITION_READ);
    pause(100ms);
    bool decoded = false;
    if (receiveBlocks(MSG_IGNITION_READ, answerCode(MSG_IGNITION_READ), data, true) == BlockResult::Complete)
        decoded = decodeIgnitionList(data.data(), data.size(), staging);
    // An incomplete or undecodable answer still passes through this closing pause before false is
    // returned.
    pause(100ms);
    return decoded;
}

bool KeyMapTransfer::readProgressiveFromDevice(CProgressive& staging)
{
    std::vector<std::uint8_t> data;
    session_.requestBlock(MSG_PROGRESSIVE_READ);
    pause(100ms);
    bool decoded = false;
    if (receiveBlocks(MSG_PROGRESSIVE_READ, answerCode(MSG_PROGRESSIVE_READ), data) == BlockResult::Complete)
        decoded = decodeProgressiveList(data.data(), data.size(), staging, databases_);
    pause(100ms);
    return decoded;
}

// Returns true when the transfer must stop. No answer shows the connect failure; any other
// unsupported result lists the accepted versions.
bool KeyMapTransfer::showVersionProblem(int versionResult)
{
    if (versionResult == VERSION_NO_ANSWER)
        session_.prompt().information(sessiontext::kConnectFailed);
    else if (versionResult != VERSION_SUPPORTED)
        session_.prompt().information(keymaptext::format(sessiontext::kWrongVersion, {supportedVersionText()}));
    return versionResult != VERSION_SUPPORTED;
}

// The too-large message is shown first, in addition to the step's own failure text.
void KeyMapTransfer::showReadFailure(const UserText& text)
{
    if (answerTooLarge_)
        session_.prompt().error(sessiontext::kAnswerTooLarge);
    session_.prompt().error(text);
}

// The steps run in a fixed order and stop at the first failure, whose text is returned; progress
// reaches 3 only when all three succeed.
const UserText* KeyMapTransfer::readInto(CKeyMap& keyMap, CKeyMap& ignition, CProgressive& progressive)
{
    if (!readKeyMapFromDevice(keyMap))
        return &sessiontext::kKeyMapReadFailed;
    reportProgress(1);
    if (!readIgnitionFromDevice(ignition))
        return &sessiontext::kIgnitionReadFailed;
    reportProgress(2);
    if (!readProgressiveFromDevice(progressive))
        return &sessiontext::kProgressiveReadFailed;
    reportProgress(3);
    return nullptr;
}

// All reads go into staging copies, so a failure at any step leaves the visible lists as they
// were. Commit happens only after a full read, and discardStaging runs on both paths.
const UserText* KeyMapTransfer::readAllIntoLists()
{
    answerTooLarge_ = false;
    CKeyMap& keyMap = keyMap_.createStaging();
    CKeyMap& ignition = ignition_.createStaging();
    CProgressive& progressive = progressive_.createStaging();
    const UserText* failure = readInto(keyMap, ignition, progressive);
    if (!failure) {
        keyMap_.commitStaging(true);
        ignition_.commitStaging(true);
        progressive_.commitStaging(true);
        if (databases_) {
            keyMap_.resolveMessageNames(*databases_);
            ignition_.resolveMessageNames(*databases_);
            progressive_.resolveProgressiveSignals(*databases_);
        }
        // After a successful read, the names recorded for channel c (index c - 1) are cleared when
        // no databases are set or that channel's database is not loaded.
        for (int channel = 1; channel <= 2; ++channel) {
            if (names_ && (!databases_ || !databases_->isLoaded(channel)))
                names_->recorded[static_cast<std::size_t>(channel - 1)].clear();
        }
        if (listsReplaced_)
            listsReplaced_();
    }
    keyMap_.discardStaging();
    ignition_.discardStaging();
    progressive_.discardStaging();
    return failure;
}

bool KeyMapTransfer::getKeyMapFromDevice()
{
    UserPrompt& prompt = session_.prompt();
    if (!session_.isConnected()) {
        prompt.information(sessiontext::kCheckConnection);
        return false;
    }
    // Answering No, or a missing saveChanges_ callback, does not cancel the read; the lists are
    // still replaced on success.
    if (keyMapCountsAsChanged(keyMap_, ignition_, progressive_)
        && prompt.question(sessiontext::kSaveChanges) == UserPrompt::Answer::Yes && saveChanges_)
        saveChanges_();

    AnnouncerPause announcerPause(announcer_);
    const UserText* failure = nullptr;
    int version = VERSION_SUPPORTED;
    {
        BusyScope busy(prompt);
        // The version check runs inside the busy scope, but its message appears only after the
        // scope ends. A version problem also hides any read failure.
        version = session_.checkFirmwareVersion(false);
        if (version == VERSION_SUPPORTED)
            failure = readAllIntoLists();
    }
    if (showVersionProblem(version))
        return false;
    if (failure)
        showReadFailure(*failure);
    return failure == nullptr;
}

// Encodes into a local DeviceKeyMap, so out changes only when every list has encoded and fits.
// Only KEY_TYPE_SCENARIO keys get their own record, and a size error names the key.
bool KeyMapTransfer::encodeForDevice(DeviceKeyMap& out, std::string& error) const
{
    DeviceKeyMap records;
    if (!encodeSingleKeyList(keyMap_, records.singleKeys, error) || !fitsCommand(records.singleKeys, "Key Map", error))
        return false;
    for (const tKeyEntry& key : keyMap_.entries()) {
        if (key.type != KEY_TYPE_SCENARIO)
            continue;
        DeviceBytes record;
        if (!encodeScenarioKey(key, record, error) || !fitsCommand(record, "Scenario Key " + key.name, error))
            return false;
        records.scenarioKeys.emplace_back(key.name, std::move(record));
    }
    if (!encodeIgnitionList(ignition_, records.ignition, error) || !fitsCommand(records.ignition, "Ignition", error)
        || !encodeProgressiveList(progressive_, records.progressive, error)
        || !fitsCommand(records.progressive, "Progressive", error))
        return false;
    out = std::move(records);
    return true;
}

bool KeyMapTransfer::writeKeyMapToDevice(const DeviceKeyMap& records)
{
    // The single key list, when present, waits 500 ms after sending. Each scenario key gets its
    // own drain, so its status cannot be confused with the previous one.
    session_.drainStore(MESSAGE_STORE_RESPONSE);
    if (!records.singleKeys.empty()) {
        session_.sendCommand(MSG_KEYMAP_WRITE, records.singleKeys.data(), static_cast<int>(records.singleKeys.size()),
                             true, 500);
        if (!session_.waitStatus(answerCode(MSG_KEYMAP_WRITE)))
            return false;
    }
    for (const auto& [name, record] : records.scenarioKeys) {
        session_.drainStore(MESSAGE_STORE_RESPONSE);
        session_.sendCommand(MSG_KEY_WRITE, record.data(), static_cast<int>(record.size()), true, 40);
        if (!session_.waitStatus(answerCode(MSG_KEY_WRITE)))
            return false;
    }
    return true;
}

bool KeyMapTransfer::writeIgnitionToDevice(const DeviceKeyMap& records)
{
    // The store is drained even when nothing is sent, and an empty list counts as written. The 2 s
    // pause comes before the status wait.
    session_.drainStore(MESSAGE_STORE_RESPONSE);
    if (records.ignition.empty())
        return true;
    session_.sendCommand(MSG_IGNITION_WRITE, records.ignition.data(), static_cast<int>(records.ignition.size()), true,
                         40);
    pause(2000ms);
    return session_.waitStatus(answerCode(MSG_IGNITION_WRITE));
}

bool KeyMapTransfer::writeProgressiveToDevice(const DeviceKeyMap& records)
{
    // Same as the ignition write, but without the long pause before the status.
    session_.drainStore(MESSAGE_STORE_RESPONSE);
    if (records.progressive.empty())
        return true;
    session_.sendCommand(MSG_PROGRESSIVE_WRITE, records.progressive.data(),
                         static_cast<int>(records.progressive.size()), true, 40);
    return session_.waitStatus(answerCode(MSG_PROGRESSIVE_WRITE));
}

const UserText* KeyMapTransfer::writeAllFromLists(const DeviceKeyMap& records)
{
    // The writes stop at the first failure, so later lists are not sent; the progress steps match
    // those of readInto.
    pause(100ms);
    if (!writeKeyMapToDevice(records))
        return &sessiontext::kKeyMapWriteFailed;
    reportProgress(1);
    if (!writeIgnitionToDevice(records))
        return &sessiontext::kIgnitionWriteFailed;
    reportProgress(2);
    if (!writeProgressiveToDevice(records))
        return &sessiontext::kProgressiveWriteFailed;
    reportProgress(3);
    return nullptr;
}

bool KeyMapTransfer::setKeyMapOnDevice()
{
    UserPrompt& prompt = session_.prompt();
    if (!session_.isConnected()) {
        prompt.information(sessiontext::kCheckConnection);
        return false;
    }
    // Refuses only when all three lists are empty; any empty list among them is skipped by its own
    // write step.
    if (keyMap_.count() == 0 && ignition_.count() == 0 && progressive_.count() == 0) {
        prompt.information(sessiontext::kNothingToSave);
        return false;
    }
    DeviceKeyMap records;
    std::string refusal;
    // Encoding runs before the announcer stops and before any device traffic, so a refused record
    // costs no exchange.
    if (!encodeForDevice(records, refusal)) {
        prompt.error(refusal);
        return false;
    }

    AnnouncerPause announcerPause(announcer_);
    const UserText* failure = nullptr;
    int version = VERSION_SUPPORTED;
    {
        BusyScope busy(prompt);
        // Passes true for the write check; getKeyMapFromDevice passes false.
        version = session_.checkFirmwareVersion(true);
        if (version == VERSION_SUPPORTED)
            failure = writeAllFromLists(records);
    }
    if (showVersionProblem(version))
        return false;
    if (failure)
        prompt.error(*failure);
    else
        prompt.information(sessiontext::kStored);
    return failure == nullptr;
}

} // namespace kivplus
