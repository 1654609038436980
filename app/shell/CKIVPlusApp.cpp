/*
 * Implements the main controller's commands over the models, the device session, the runners and
 * the trace pipeline it owns. Connecting goes through connectPort, which ends any existing
 * connection with disconnectionSequence, starts the virtual device for the simulator entry, sends
 * the time sync and runs connectionSequence; disconnecting undoes those steps in a fixed order.
 * File commands first offer to save changes, then load or write the three key lists, reload the
 * databases the key map names and make the runners' copies follow the lists. close asks first,
 * then tears down, saves the INI keys and sets closed_ so the destructor skips its own teardown.
 * Every call into the view is guarded, since view_ may be null.
 */
#include "shell/CKIVPlusApp.h"

#include "keymap/KeyMapFile.h"
#include "keymap/KeyMapTexts.h"
#include "device/KeyMapTransfer.h"
#include "platform/IniSettings.h"
#include "platform/Language.h"
#include "platform/SerialPorts.h"
#include "platform/UserPrompt.h"
#include "device/SessionTexts.h"
#include "shell/ShellTexts.h"
#include "trace/LogFileCommands.h"
#include "trace/LogFormats.h"
#include "trace/SendLogCopy.h"

#include <filesystem>
#include <thread>

namespace kivplus {

namespace {

// INI section of the mode key; the log and UDS settings load from and save to ini_ themselves.
constexpr const char* kSection = "KivPlus";

// The windows hidden on the way into Configuration mode and shown again on
// the way back.
constexpr ShellWindow kInterfaceWindows[] = {ShellWindow::Panel,    ShellWindow::RunManager, ShellWindow::ScenarioGroup,
                                             ShellWindow::TraceAll, ShellWindow::Trace1,     ShellWindow::Trace2};

// Compares the path's last extension, lowercased, with "." + extension: "Car.KIV" matches "kiv",
// "a.tar.kiv" is checked only as ".kiv", and a path with no extension never matches.
bool hasExtension(const std::string& path, const char* extension)
{
    std::string ext = std::filesystem::path(path).extension().string();
    // Each char goes through unsigned char because std::tolower is undefined for negative values
    // other than EOF.
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == std::string(".") + extension;
}

// Answers the file choosers with one given path and passes everything else on.
class GivenFilePrompt : public UserPrompt {
public:
    // The wrapped prompt is held by reference and must outlive this object; it answers everything
    // but the file choosers.
    GivenFilePrompt(UserPrompt& prompt, std::string path) : prompt_(prompt), path_(std::move(path)) {}

    void information(const std::string& text) override { prompt_.information(text); }
    void error(const std::string& text) override { prompt_.error(text); }
    Answer question(const std::string& text) override { return prompt_.question(text); }
    // Every chooser returns the same given path whatever its title or filter, so a command that
    // normally opens a dialog receives the path directly.
    std::string chooseOpenFile(const std::string&, const std::string&) override { return path_; }
    std::string chooseSaveFile(const std::string&, const std::string&, const std::string&) override { return path_; }
    std::string chooseFolder(const std::string&, const std::string&) override { return path_; }
    void setBusy(bool busy) override { prompt_.setBusy(busy); }

private:
    UserPrompt& prompt_;
    std::string path_;
};

} // namespace

// Only an INI mode value of "1" gives Interface; the default "2" and any other value give
// Configuration. A session already connected at construction is disconnected, so the program
// always starts unconnected.
CKIVPlusApp::CKIVPlusApp(UserPrompt& prompt, IniSettings& ini, CKIV* library, bool ownsLibrary)
    : prompt_(prompt), ini_(ini), xmlCheck_(checkXmlSupport), session_(prompt, library, ownsLibrary)
{
    // The replay gets the run environment's closing flag, which close and the destructor set to
    // true.
    replay_.setClosingFlag(&runEnvironment_.closing);
    // Paired with releaseOnReport(nullptr) in the destructor, which comes only after the replay
    // has been joined.
    replayLink_.releaseOnReport(&replay_);
    mode_ = ini_.value(kSection, kModeKey, "2") == "1" ? DeviceMode::Interface : DeviceMode::Configuration;
    announcer_.setMode(mode_);
    statusText_ = shelltext::kStatusAtStart;
    if (session_.isConnected()) {
        session_.disconnect();
        statusText_ = shelltext::kStatusNotConnected;
    }
    deviceSettings_.applyAllowedCombinations();
    logSettings_.load(ini_);
    applyLogSettings();
    uds_.load(ini_);
}

// When close never completed, the destructor does the teardown itself: the closing flag first,
// then runners, replay, announcer and receive thread stopped, the trace detached before the
// disconnect, the pipeline shut down and the virtual device stopped if it was in use.
CKIVPlusApp::~CKIVPlusApp()
{
    if (!closed_) {
        runEnvironment_.closing.store(true);
        stopRunners();
        replay_.stopAndJoin();
        announcer_.stop();
        session_.stopReceiveThread();
        session_.attachTrace(nullptr);
        session_.disconnect();
        pipeline_.shutdown();
        if (usingVirtualDevice_ && virtualDevice_)
            virtualDevice_->stop();
    }
    // Runs after a completed close as well, so the replay has always ended before its link lets go
    // of it.
    replay_.stopAndJoin();
    replayLink_.releaseOnReport(nullptr);
}

// For "C:/maps/car.kiv" the title is the program title + " - car.kiv"; with no key map path it is
// the program title alone.
std::string CKIVPlusApp::title() const
{
    std::string text = shelltext::kProgramTitle;
    if (!keyMapPath_.empty())
        text += " - " + std::filesystem::path(keyMapPath_).filename().string();
    return text;
}

std::string CKIVPlusApp::modeText() const
{
    return mode_ == DeviceMode::Interface ? shelltext::kInterfaceMode : shelltext::kConfigurationMode;
}

bool CKIVPlusApp::listsEmpty() const
{
    // Only the three key lists count; the scenario group and the panel layout do not make the
    // lists non-empty.
    return keyMap_.count() == 0 && ignition_.count() == 0 && progressive_.count() == 0;
}

bool CKIVPlusApp::hasUnsavedChanges() const
{
    return keyMapCountsAsChanged(keyMap_, ignition_, progressive_);
}

MenuState CKIVPlusApp::menuState()
{
    // Recomputed on each call from the mode, the connection, the lists and the replay state;
    // nothing is cached.
    return MenuState::compute(mode_, isConnected(), listsEmpty(), replay_.isRunning());
}

std::vector<std::string> CKIVPlusApp::portEntries() const
{
    // The simulator entry goes last, and only when a virtual device host was set.
    std::vector<std::string> entries = listSerialPorts();
    if (virtualDevice_)
        entries.emplace_back(shelltext::kSimulatorEntry);
    return entries;
}

// An empty entry returns false without changing any state. currentPort_ is set before the attempt
// and stays set after a failure; an existing connection is fully ended and followed by
// reconnectPause_ (500 ms unless changed) before the new port is opened.
bool CKIVPlusApp::connectPort(const std::string& entry)
{
    if (entry.empty())
        return false;
    currentPort_ = entry;
    if (isConnected()) {
        disconnectionSequence();
        std::this_thread::sleep_for(reconnectPause_);
    }
    std::string portName = entry;
    const bool virtualEntry = virtualDevice_ && entry == shelltext::kSimulatorEntry;
    // For the simulator entry the virtual device's start supplies the port name; an empty name
    // means it did not start.
    if (virtualEntry)
        portName = virtualDevice_->start();
    // With an empty port name, connect is never called.
    const bool connected = !portName.empty() && session_.connect(portName);
    if (connected) {
        usingVirtualDevice_ = virtualEntry;
        statusText_ = shelltext::kStatusConnected + entry;
        // The time sync is sent before connectionSequence starts the announcer and the tracing.
        timeSync_.send(session_);
        connectionSequence();
        return true;
    }
    // A failed connection stops the virtual device it started; the error adds the session's
    // connect detail only when a port name was tried.
    if (virtualEntry)
        virtualDevice_->stop();
    if (portName.empty())
        prompt_.error(shelltext::kOpenPortFailed);
    else
        prompt_.error(std::string(shelltext::kOpenPortFailed) + "\n" + session_.lastConnectError(portName));
    statusText_ = shelltext::kStatusNotConnected;
    notifyConnection();
    return false;
}

// Only this path clears currentPort_; disconnectionSequence alone keeps it.
void CKIVPlusApp::disconnectButton()
{
    if (!isConnected())
        return;
    currentPort_.clear();
    disconnectionSequence();
}

// Both modes start the announcer; only Interface mode applies and locks the log settings (fileNew
// unlocks them), starts tracing and attaches the pipeline to the session before the receive thread
// starts.
void CKIVPlusApp::connectionSequence()
{
    announcer_.setMode(mode_);
    announcer_.start();
    if (mode_ == DeviceMode::Interface) {
        applyLogSettings();
        logSettingsLocked_ = true;
        pipeline_.startTracing();
        session_.attachTrace(&pipeline_);
        session_.startReceiveThread();
    }
    notifyConnection();
}

void CKIVPlusApp::stopRunners()
{
    // The group runner stops before the key runners are stopped and joined; the group runner works
    // on runners_.keyMap.
    groupRunner_.stopGroup();
    runners_.stopAndJoin();
}

void CKIVPlusApp::emptyRunners()
{
    groupRunner_.clearGroup();
    // List indices 0, 1 and 2 are the key map, ignition and progressive runners, as in
    // loadKeysIntoRunners; each key is removed by name, then the run messages are reset.
    for (int list = 0; list < 3; ++list) {
        CKeyMapRun* runner = runners_.runnerForList(list);
        for (const std::string& name : runner->keyNames())
            runner->removeKey(name);
    }
    runMessages_.reset();
}

// The context holds references to members and two lambdas capturing this, so it must not outlive
// the app.
RunWindowContext CKIVPlusApp::runWindowContext()
{
    return {runners_,      groupRunner_, keyMap_,       progressive_,
            scenarioGroup_, panel_,       prompt_,       runMessages_,
            [this] { return isConnected(); }, [this] { return mode_; }};
}

void CKIVPlusApp::loadKeysIntoRunners()
{
    // Index 0 is the key map, 1 the ignition list, 2 the progressive list, matching runnerForList
    // everywhere in this class.
    const std::pair<CKeyMap*, int> sources[] = {{&keyMap_, 0}, {&ignition_, 1}, {&progressive_, 2}};
    for (const auto& [list, index] : sources)
        for (const tKeyEntry& entry : list->entries())
            runners_.runnerForList(index)->loadKey(entry);
    runMessages_.rebuildTree();
}

void CKIVPlusApp::followKeyLists(bool dropMissing)
{
    const std::pair<CKeyMap*, int> sources[] = {{&keyMap_, 0}, {&ignition_, 1}, {&progressive_, 2}};
    for (const auto& [list, index] : sources)
        runners_.runnerForList(index)->followKeyList(list->entries(), dropMissing);
    runMessages_.rebuildTree();
}

// Runs whether or not a connection exists (close always calls it). Announcer, runners, replay and
// UDS download stop before the session is touched; the receive thread stops and the trace is
// detached before the disconnect; the virtual device stops only when this connection used it.
void CKIVPlusApp::disconnectionSequence()
{
    announcer_.stop();
    stopRunners();
    replay_.stopAndJoin();
    stopUdsDownload();
    session_.stopReceiveThread();
    session_.attachTrace(nullptr);
    session_.disconnect();
    pipeline_.stopTracing();
    if (usingVirtualDevice_ && virtualDevice_)
        virtualDevice_->stop();
    usingVirtualDevice_ = false;
    statusText_ = shelltext::kStatusNotConnected;
    notifyConnection();
}

void CKIVPlusApp::deviceRemoved(bool kivDevice)
{
    // Disconnects only when a KIV device was removed while a real port is connected; in every
    // other case the view just refreshes its connection state.
    if (kivDevice && isConnected() && !usingVirtualDevice_)
        disconnectionSequence();
    else
        notifyConnection();
}

void CKIVPlusApp::notifyConnection()
{
    if (view_)
        view_->connectionChanged();
}

bool CKIVPlusApp::checkXml()
{
    // An unset check counts as failure and shows the XML error.
    if (xmlCheck_ && xmlCheck_())
        return true;
    prompt_.error(shelltext::kXmlUnavailable);
    return false;
}

bool CKIVPlusApp::offerToSaveChanges()
{
    // No changes, or the answer No, gives true without saving; Yes gives the result of saveKeyMap.
    // This question offers no Cancel, unlike the one in close.
    if (!hasUnsavedChanges() || prompt_.question(sessiontext::kSaveChanges) == UserPrompt::Answer::No)
        return true;
    return saveKeyMap();
}

void CKIVPlusApp::setKeyMapPath(std::string path)
{
    keyMapPath_ = std::move(path);
    if (view_)
        view_->titleChanged(title());
}

// Stops at the save offer when the save fails. Otherwise it stops runners, replay and tracing,
// resets device settings and reapplies the allowed combinations, unlocks the log settings,
// releases the databases and updates the namer before the channel names are cleared, empties the
// lists, the scenario group and the runners, disconnects, clears the path and refreshes the view.
void CKIVPlusApp::fileNew()
{
    if (!offerToSaveChanges())
        return;
    if (view_)
        view_->closeGraph();
    stopRunners();
    replay_.stopAndJoin();
    pipeline_.stopTracing();
    pipeline_.newFile();
    deviceSettings_ = DeviceSettings{};
    deviceSettings_.applyAllowedCombinations();
    logSettingsLocked_ = false;
    databases_.releaseAll();
    messageNamer_.update(databases_);
    for (int slot = 0; slot < DatabaseChannels::kChannels; ++slot) {
        ChannelDatabase& channel = databases_.channel(slot);
        channel.path.clear();
        channel.name.clear();
        channel.nameInUse.clear();
    }
    names_ = {};
    for (CKeyMap* list : {static_cast<CKeyMap*>(&keyMap_), static_cast<CKeyMap*>(&ignition_),
                          static_cast<CKeyMap*>(&progressive_)}) {
        list->clearKeys();
        list->setModified(false);
    }
    scenarioGroup_.clearItems();
    scenarioGroup_.setModified(false);
    emptyRunners();
    disconnectButton();
    setKeyMapPath({});
    notifyConnection();
    if (view_) {
        view_->showStatusMessage({});
        view_->listsChanged();
    }
}

bool CKIVPlusApp::openDatabase(int channel)
{
    return openDatabaseWith(channel, prompt_);
}

// The wrapped prompt makes openDatabaseWith's file chooser return path without a dialog.
bool CKIVPlusApp::openDatabaseFile(int channel, const std::string& path)
{
    GivenFilePrompt given(prompt_, path);
    return openDatabaseWith(channel, given);
}

// DatabaseChannels calls back through the hooks: keyMapHasElements reports whether any key list
// has entries, and databaseLoaded runs after a slot has loaded.
bool CKIVPlusApp::openDatabaseWith(int channel, UserPrompt& prompt)
{
    DatabaseChannels::Hooks hooks;
    hooks.keyMapHasElements = [this] { return !listsEmpty(); };
    hooks.databaseLoaded = [this](int slot) {
        // Records the loaded name for the slot, renames trace messages, resolves key map and
        // ignition message names and progressive signals, then lets the runners follow without
        // dropping keys.
        names_.current[static_cast<std::size_t>(slot)] = databases_.channel(slot).name;
        messageNamer_.update(databases_);
        keyMap_.resolveMessageNames(keyMapDatabases_);
        ignition_.resolveMessageNames(keyMapDatabases_);
        progressive_.resolveProgressiveSignals(keyMapDatabases_);
        followKeyLists();
        if (view_) {
            view_->databaseLoaded(slot);
            view_->listsChanged();
        }
    };
    return databases_.openDatabase(channel, prompt, ini_, hooks);
}

bool CKIVPlusApp::openKeyMap()
{
    // The XML check and the save offer come before the chooser; a cancelled chooser returns an
    // empty path and false.
    if (!checkXml() || !offerToSaveChanges())
        return false;
    const std::string path = prompt_.chooseOpenFile(shelltext::kOpenKeyMapTitle, shelltext::kKeyMapFilter);
    if (path.empty())
        return false;
    return openKeyMapFile(path);
}

// Neither the XML check nor the save offer runs here; openKeyMap and openGivenFile run them first.
// A non-.kiv path is refused with a message before anything loads.
bool CKIVPlusApp::openKeyMapFile(const std::string& path)
{
    if (!hasExtension(path, "kiv")) {
        prompt_.information(shelltext::kChooseKivFile);
        return false;
    }
    if (!loadKeyMapFile(path, mode_, lists(), names_, &keyMapDatabases_, prompt_))
        return false;
    setKeyMapPath(path);
    loadNamedDatabases(path);
    // After another key map was opened, dropMissing removes from the runners the keys the new
    // lists no longer hold.
    followKeyLists(true);
    if (view_) {
        view_->listsChanged();
        view_->showWindow(ShellWindow::Editor);
    }
    return true;
}

void CKIVPlusApp::loadNamedDatabases(const std::string& keyMapPath)
{
    // CAN 2 first: the channel loaded last is the one the editor shows.
    std::string status;
    // Slots run from the last down to 0, skipping any slot whose recorded name is empty or that
    // already has a database; each successful open runs the databaseLoaded hook.
    for (int slot = DatabaseChannels::kChannels - 1; slot >= 0; --slot) {
        const std::string name = names_.recorded[static_cast<std::size_t>(slot)];
        if (name.empty() || databases_.database(slot))
            continue;
        // The channel is shown 1-based, so slot 0 is channel "1".
        const std::string channel = std::to_string(slot + 1);
        const std::filesystem::path found =
            DatabaseChannels::findNamedDatabase(name, std::filesystem::path(keyMapPath).parent_path(), ini_);
        std::string line;
        if (found.empty())
            line = keymaptext::format(shelltext::kStatusDatabaseNotFound, {channel, name});
        else if (openDatabaseFile(slot, found.string()))
            line = keymaptext::format(shelltext::kStatusDatabaseLoaded, {channel, name, found.string()});
        else
            line = keymaptext::format(shelltext::kStatusDatabaseNotLoaded, {channel, name, found.string()});
        // Each line is put in front, so the text reads in channel order: slot 1 gives "B", then
        // slot 0 gives "A  B". With no lines the empty text clears the status line.
        status = line + (status.empty() ? "" : "  ") + status;
    }
    if (view_)
        view_->showStatusMessage(status);
}

bool CKIVPlusApp::writeKeyMap(const std::string& path)
{
    if (saveKeyMapFile(path, lists(), names_))
        return true;
    prompt_.error(keymaptext::kSaveFailed);
    return false;
}

// Empty lists are refused with a message; without a path the command becomes Save As. The existing
// file is backed up before it is overwritten.
bool CKIVPlusApp::saveKeyMap()
{
    if (!checkXml())
        return false;
    if (listsEmpty()) {
        prompt_.information(sessiontext::kNothingToSave);
        return false;
    }
    if (keyMapPath_.empty())
        return saveAsKeyMap();
    backupKeyMapFile(keyMapPath_);
    return writeKeyMap(keyMapPath_);
}

bool CKIVPlusApp::saveAsKeyMap()
{
    if (!checkXml())
        return false;
    if (listsEmpty()) {
        prompt_.information(sessiontext::kNothingToSave);
        return false;
    }
    std::string path =
        prompt_.chooseSaveFile(shelltext::kSaveKeyMapTitle, shelltext::kKeyMapFilter, shelltext::kDefaultKeyMapName);
    if (path.empty())
        return false;
    // "car" becomes "car.kiv"; "car.txt" is then refused and "car.KIV" accepted.
    if (std::filesystem::path(path).extension().empty())
        path += ".kiv";
    if (!hasExtension(path, "kiv")) {
        prompt_.information(shelltext::kChooseKivFile);
        return false;
    }
    if (!writeKeyMap(path))
        return false;
    setKeyMapPath(path);
    return true;
}

// Returns 0 without a send log window or while a replay runs; otherwise the command's result,
// which openGivenFile counts as opened only when it is 1.
int CKIVPlusApp::openLog()
{
    SendLogWindow* window = view_ ? view_->sendLogWindow() : nullptr;
    // The send log cannot be replaced under a running replay.
    if (!window || replay_.isRunning())
        return 0;
    return openLogCommand(prompt_, pipeline_.sendLog(), *window);
}

int CKIVPlusApp::openLogFile(const std::string& path)
{
    SendLogWindow* window = view_ ? view_->sendLogWindow() : nullptr;
    if (!window || replay_.isRunning())
        return 0;
    return openLogFileCommand(prompt_, pipeline_.sendLog(), *window, path);
}

bool CKIVPlusApp::openGivenFile(const std::string& path)
{
    // A .kiv path gets the XML check and the save offer here, since openKeyMapFile runs neither.
    if (hasExtension(path, "kiv"))
        return checkXml() && offerToSaveChanges() && openKeyMapFile(path);
    if (logFormatOfPath(path) != LogFormat::None)
        return openLogFile(path) == 1;
    prompt_.error(keymaptext::format(shelltext::kNotAKeyMapOrLog, {path}));
    return false;
}

int CKIVPlusApp::saveAsLog()
{
    // The send log is saved only when the view reports it had focus last; otherwise the live log
    // is.
    const bool sendLog = view_ && view_->sendLogHadFocusLast();
    return saveAsLogCommand(prompt_, sendLog ? pipeline_.sendLog() : pipeline_.liveLog());
}

bool CKIVPlusApp::traceRun(int parameter)
{
    // 2 only queries; 0 turns tracing off and any other value turns it on.
    if (parameter != 2)
        pipeline_.setTracing(parameter != 0);
    return pipeline_.isTracing();
}

void CKIVPlusApp::traceClear()
{
    pipeline_.clear();
}

bool CKIVPlusApp::copyToSendLog(const CTraceView& source, int from, int to, CTraceView& sendView)
{
    // The send log is reallocated: a replay reading it ends first.
    replay_.stopAndJoin();
    if (!copyRangeToSendLog(prompt_, source, from, to, pipeline_.sendLog(), sendView))
        return false;
    // Tracing is turned on after a copy even if it had been stopped.
    pipeline_.setTracing(true);
    return true;
}

std::uint64_t CKIVPlusApp::droppedTraceFrames() const
{
    // Sum of the pipeline's and the library's dropped frames.
    return pipeline_.framesDropped() + session_.libraryDroppedFrames();
}

bool CKIVPlusApp::startReplay(CTraceView& sendView, int from, int to)
{
    return replay_.start(sendView, from, to);
}

bool CKIVPlusApp::getKeyMap()
{
    // The transfer lives only for this blocking call; its callbacks capture this, and the save
    // callback ignores the save's result.
    KeyMapTransfer transfer(session_, keyMap_, ignition_, progressive_);
    transfer.setModeAnnouncer(&announcer_);
    transfer.setDatabases(&keyMapDatabases_, &names_);
    transfer.setSaveChanges([this] { saveKeyMap(); });
    // The lists are replaced on the device job's thread; the runners' copies
    // follow on the user-interface thread, as after Open KeyMap.
    transfer.setListsReplaced([this] {
        // Without a view the runners follow on the calling thread.
        if (!view_) {
            followKeyLists(true);
            return;
        }
        view_->runOnUserThread([this] {
            followKeyLists(true);
            if (view_)
                view_->listsChanged();
        });
    });
    return transfer.getKeyMapFromDevice();
}

bool CKIVPlusApp::setKeyMap()
{
    // Unlike getKeyMap, only the announcer is given: no databases, names or callbacks.
    KeyMapTransfer transfer(session_, keyMap_, ignition_, progressive_);
    transfer.setModeAnnouncer(&announcer_);
    return transfer.setKeyMapOnDevice();
}

// Switching to the current mode changes no window, but the announcer is still told the mode and
// the view still notified.
void CKIVPlusApp::switchMode(DeviceMode mode)
{
    if (mode == DeviceMode::Interface) {
        if (mode_ != DeviceMode::Interface) {
            mode_ = DeviceMode::Interface;
            if (view_)
                for (ShellWindow window : kInterfaceWindows)
                    if (rememberedVisibility_[window])
                        view_->showWindow(window);
        }
    } else if (mode_ != DeviceMode::Configuration) {
        for (ShellWindow window : kInterfaceWindows) {
            // Without a view every window is recorded as not visible.
            const bool visible = view_ && view_->isWindowVisible(window);
            rememberedVisibility_[window] = visible;
            if (visible)
                view_->hideWindow(window);
        }
        mode_ = DeviceMode::Configuration;
    }
    announcer_.setMode(mode_);
    if (view_)
        view_->modeChanged();
}

void CKIVPlusApp::showWindow(ShellWindow window)
{
    if (view_)
        view_->showWindow(window);
}

bool CKIVPlusApp::readDeviceSettings()
{
    return kivplus::readDeviceSettings(session_, &announcer_, deviceSettings_);
}

bool CKIVPlusApp::writeDeviceSettings()
{
    return kivplus::writeDeviceSettings(session_, &announcer_, deviceSettings_);
}

std::string CKIVPlusApp::chooseFirmwareImage()
{
    if (!isConnected()) {
        prompt_.information(sessiontext::kCheckConnection);
        return {};
    }
    return prompt_.chooseOpenFile(sessiontext::kImageTitle, sessiontext::kImageFilter);
}

bool CKIVPlusApp::updateFirmware(const std::string& path, const ImageProgress& progress)
{
    // The announcer is paused for the update and started again afterwards, whatever the result.
    announcer_.stop();
    const bool updated = updateDeviceImage(session_, path, progress);
    announcer_.start();
    return updated;
}

void CKIVPlusApp::setLogFolder(const std::string& folder)
{
    logSettings_.folder = folder;
    applyLogSettings();
}

std::string CKIVPlusApp::languageSetting() const
{
    const std::string value = ini_.value(kLanguageSection, kLanguageKey);
    // A value that does not parse as a language reads as empty.
    return parseLanguage(value) ? value : std::string();
}

void CKIVPlusApp::setLanguageSetting(const std::string& language)
{
    // An invalid language is written as empty, and the file is synced at once.
    ini_.setValue(kLanguageSection, kLanguageKey, parseLanguage(language) ? language : std::string());
    ini_.sync();
}

void CKIVPlusApp::setLogSizeChoice(int choice)
{
    logSettings_.sizeChoice = choice;
    applyLogSettings();
}

void CKIVPlusApp::applyLogSettings()
{
    // Pushes the effective folder to the live log and the size choice to the pipeline; used at
    // construction and after each setting change.
    pipeline_.liveLog().setBaseFolder(logSettings_.effectiveFolder());
    pipeline_.setCapacitySetting(logSettings_.sizeChoice);
}

bool CKIVPlusApp::startUdsDownload()
{
    // Requires a connection, Interface mode and a running receive thread.
    if (!isConnected() || mode_ != DeviceMode::Interface || !session_.isReceiveThreadRunning()) {
        prompt_.information(shelltext::kUdsNeedsInterface);
        return false;
    }
    KIVCommon::tUDSInformation info{};
    const std::vector<std::string> problems = toUdsInformation(uds_, info);
    if (!problems.empty()) {
        std::string text;
        for (const std::string& problem : problems)
            text += (text.empty() ? "" : "\n") + problem;
        prompt_.error(text);
        return false;
    }
    std::string sequence = uds_.sequencePath;
    // The download channel is set before the library call and reset to -1 when the library is
    // missing or returns nonzero.
    session_.setUdsDownloadChannel(info.canChannel);
    CKIV* library = session_.library();
    if (!library || library->tesSetUdsSequence(sequence.data(), info) != 0) {
        session_.setUdsDownloadChannel(-1);
        prompt_.error(shelltext::kUdsStartFailed);
        return false;
    }
    // The sequence is run only after the library has accepted it.
    library->vRunSequenceData();
    return true;
}

bool CKIVPlusApp::isUdsDownloadRunning()
{
    CKIV* library = session_.library();
    return library && library->bIsUdsDownloadRunning();
}

void CKIVPlusApp::stopUdsDownload()
{
    // The channel is cleared even when no download was running.
    if (isUdsDownloadRunning())
        session_.library()->vStopSequenceData();
    finishUdsDownload();
}

void CKIVPlusApp::finishUdsDownload()
{
    session_.setUdsDownloadChannel(-1);
}

bool CKIVPlusApp::close()
{
    // Asked before anything is torn down: Cancel, or a save that fails, leaves
    // the device connected and the keys running.
    if (hasUnsavedChanges()) {
        const UserPrompt::Answer answer = prompt_.questionWithCancel(sessiontext::kSaveChanges);
        // Cancel, or Yes with a failed save, returns false with nothing torn down; No goes on
        // without saving.
        if (answer == UserPrompt::Answer::Cancel || (answer == UserPrompt::Answer::Yes && !saveKeyMap()))
            return false;
    }
    closing_ = true;
    // The closing flag is set before disconnectionSequence stops the runners and the replay.
    runEnvironment_.closing.store(true);
    disconnectionSequence();
    logSettings_.save(ini_);
    // Stored as the enum's integer value; the constructor reads back "1" as Interface and anything
    // else as Configuration.
    ini_.setValue(kSection, kModeKey, std::to_string(static_cast<int>(mode_)));
    uds_.save(ini_);
    ini_.sync();
    if (view_)
        view_->closeGraph();
    pipeline_.shutdown();
    // Tells the destructor the teardown is done.
    closed_ = true;
    return true;
}

} // namespace kivplus
