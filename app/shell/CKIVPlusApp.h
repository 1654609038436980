#pragma once

#include "keymap/ChannelKeyMapDatabases.h"
#include "database/DatabaseChannels.h"
#include "keymap/CIgnition.h"
#include "keymap/CKeyMap.h"
#include "keymap/CPanelLayout.h"
#include "keymap/CProgressive.h"
#include "keymap/CScenarioGroup.h"
#include "keymap/DeviceMode.h"
#include "keymap/KeyMapLists.h"
#include "run/CScenarioGroupRun.h"
#include "run/KeyRunners.h"
#include "run/RunEnvironment.h"
#include "run/RunNotifier.h"
#include "run/RunWindowContext.h"
#include "run/RunWindowMessages.h"
#include "run/SessionRunLink.h"
#include "device/DeviceSession.h"
#include "device/DeviceSettings.h"
#include "device/FirmwareUpdate.h"
#include "shell/LogSettings.h"
#include "shell/MenuState.h"
#include "device/ModeAnnouncer.h"
#include "device/SessionReplayLink.h"
#include "shell/ShellView.h"
#include "shell/UdsParameters.h"
#include "trace/DatabaseMessageNamer.h"
#include "trace/TracePipeline.h"
#include "trace/TraceReplay.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kivplus {

class IniSettings;
class UserPrompt;

// The main controller: owns the models, the device session and the trace
// pipeline, and carries the menu commands, the device mode, the connection
// and disconnection sequences, the key map file and transfer commands, the
// INI keys and the close sequence. The main window is a thin view over it.
// Every member runs on the user-interface thread; getKeyMap, setKeyMap,
// device settings and the firmware update block and may run on a DeviceJob.
class CKIVPlusApp {
public:
    // The device mode's INI key (section "KivPlus"); "2" when missing.
    static constexpr const char* kModeKey = "KivMode";

    CKIVPlusApp(UserPrompt& prompt, IniSettings& ini, CKIV* library = CKIV::getInstance(), bool ownsLibrary = true);
    ~CKIVPlusApp();
    CKIVPlusApp(const CKIVPlusApp&) = delete;
    CKIVPlusApp& operator=(const CKIVPlusApp&) = delete;

    void setView(ShellView* view) { view_ = view; }
    void setVirtualDevice(VirtualDeviceHost* host) { virtualDevice_ = host; }
    // The XML check before key map file commands (tests replace it).
    void setXmlCheck(std::function<bool()> check) { xmlCheck_ = std::move(check); }
    // Pause after a disconnection before connecting to another port.
    void setReconnectPause(std::chrono::milliseconds pause) { reconnectPause_ = pause; }

    // State the windows show.
    DeviceMode mode() const { return mode_; }
    bool isConnected() { return session_.isConnected(); }
    std::string title() const;
    const std::string& statusText() const { return statusText_; }
    std::string modeText() const;
    const std::string& currentPort() const { return currentPort_; }
    const std::string& keyMapPath() const { return keyMapPath_; }
    MenuState menuState();
    bool listsEmpty() const;
    bool hasUnsavedChanges() const;
    bool logSettingsLocked() const { return logSettingsLocked_; }

    // The port and mode window.
    std::vector<std::string> portEntries() const;
    bool connectPort(const std::string& entry);
    // The Disconnect button: the disconnection sequence when connected.
    void disconnectButton();
    void connectionSequence();
    void disconnectionSequence();

    // Device arrival and removal (on the user-interface thread).
    void deviceRemoved(bool kivDevice);

    // File menu.
    void fileNew();
    bool openDatabase(int channel);
    // The same for a given file, without the file chooser.
    bool openDatabaseFile(int channel, const std::string& path);
    bool openKeyMap();
    bool openKeyMapFile(const std::string& path);
    bool saveKeyMap();
    bool saveAsKeyMap();
    int openLog();
    // The same for a given file, without the file chooser.
    int openLogFile(const std::string& path);
    // A file given to the program (its command line, a double-click in the
    // file manager): a key map (.kiv) opens as Open KeyMap would, a log file
    // (kl, asc, csv, blf, log, trc) in the Send Log Data window as Open Log
    // would; anything else is refused with the reason. True when it opened.
    bool openGivenFile(const std::string& path);
    int saveAsLog();

    // The trace windows. Log Start (1), Log Stop (0) or a state refresh (2):
    // returns whether tracing is on.
    bool traceRun(int parameter);
    // The Clear button of a live trace window: the live log rolls over.
    void traceClear();
    // A live trace window's Send All / Send Selected: the entries from..to of
    // its view become the send log (asking first when it holds an opened
    // file), shown through sendView, and tracing goes on. False when nothing
    // was copied.
    bool copyToSendLog(const CTraceView& source, int from, int to, CTraceView& sendView);
    // Replays entries from..to of the Send Log Data window's view on the device.
    bool startReplay(CTraceView& sendView, int from, int to);
    TraceReplay& replay() { return replay_; }
    // The frames lost on their way into the trace, as the trace windows show it:
    // those the library dropped when its event store was full and those the
    // trace pipeline dropped.
    std::uint64_t droppedTraceFrames() const;
    // The frames left out of the trace while the user had pressed Log Stop.
    std::uint64_t pausedTraceFrames() const { return pipeline_.framesPaused(); }

    // Device menu (blocking).
    bool getKeyMap();
    bool setKeyMap();

    // Mode menu.
    void switchMode(DeviceMode mode);

    // View and Trace menus.
    void showWindow(ShellWindow window);

    // The setting window (blocking device work).
    bool readDeviceSettings();
    bool writeDeviceSettings();
    // About > Update KIV-2XX...: the image file chosen (empty when not
    // connected, with the message, or cancelled), then the update itself.
    std::string chooseFirmwareImage();
    bool updateFirmware(const std::string& path, const ImageProgress& progress = {});
    void setLogFolder(const std::string& folder);
    // The language chosen in the INI file: "ko", "en", or empty for the
    // system's; the programs read it at their next start.
    std::string languageSetting() const;
    void setLanguageSetting(const std::string& language);
    void setLogSizeChoice(int choice);

    // The UDS window's "Start UDS Download": converts the parameters, shows
    // every field that does not convert, and starts the download.
    bool startUdsDownload();
    bool isUdsDownloadRunning();
    void stopUdsDownload();
    // Clears the download channel once the download has ended.
    void finishUdsDownload();

    // The close request: false when it was cancelled (the window stays open).
    bool close();
    bool isClosing() const { return closing_; }

    // Models and services for the windows.
    KeyMapLists lists() { return {keyMap_, ignition_, progressive_, panel_}; }
    CKeyMap& keyMap() { return keyMap_; }
    CIgnition& ignition() { return ignition_; }
    CProgressive& progressive() { return progressive_; }
    CScenarioGroup& scenarioGroup() { return scenarioGroup_; }
    CPanelLayout& panelLayout() { return panel_; }
    DatabaseChannels& databases() { return databases_; }
    const KeyMapDatabases& keyMapDatabases() const { return keyMapDatabases_; }
    ChannelDatabaseNames& databaseNames() { return names_; }
    DeviceSession& session() { return session_; }
    TracePipeline& tracePipeline() { return pipeline_; }
    KeyRunners& runners() { return runners_; }
    CScenarioGroupRun& scenarioGroupRunner() { return groupRunner_; }
    RunNotifier& runNotifier() { return runNotifier_; }
    RunWindowMessages& runMessages() { return runMessages_; }
    // What the run manager, the scenario group window and the panel work on.
    RunWindowContext runWindowContext();
    // Loads every key of the three lists into its runner, ready to start, and
    // has the run manager rebuild its tree.
    void loadKeysIntoRunners();
    // The runners' copies follow the key lists after they changed (see
    // CKeyMapRun::followKeyList); dropMissing after another key map was opened.
    void followKeyLists(bool dropMissing = false);
    DeviceSettings& deviceSettings() { return deviceSettings_; }
    LogSettings& logSettings() { return logSettings_; }
    UdsParameters& udsParameters() { return uds_; }
    UserPrompt& prompt() { return prompt_; }
    IniSettings& ini() { return ini_; }

private:
    bool openDatabaseWith(int channel, UserPrompt& prompt);
    bool checkXml();
    // For each channel without a database, loads the database the opened key
    // map names when its file is found, and says in the status line what
    // was loaded or which name was not found (an empty line when neither).
    void loadNamedDatabases(const std::string& keyMapPath);
    // The save-changes prompt; true when the changes are saved or not wanted.
    bool offerToSaveChanges();
    bool writeKeyMap(const std::string& path);
    void setKeyMapPath(std::string path);
    void applyLogSettings();
    void notifyConnection();
    void stopRunners();
    void emptyRunners();

    UserPrompt& prompt_;
    IniSettings& ini_;
    ShellView* view_ = nullptr;
    VirtualDeviceHost* virtualDevice_ = nullptr;
    std::function<bool()> xmlCheck_;
    std::chrono::milliseconds reconnectPause_{500};

    DeviceMode mode_ = DeviceMode::Configuration;
    std::string statusText_;
    std::string currentPort_;
    bool usingVirtualDevice_ = false;
    std::string keyMapPath_;
    std::map<ShellWindow, bool> rememberedVisibility_;
    bool logSettingsLocked_ = false;
    bool closing_ = false;
    bool closed_ = false;

    CKeyMap keyMap_;
    CIgnition ignition_;
    CProgressive progressive_;
    CScenarioGroup scenarioGroup_;
    CPanelLayout panel_;
    DatabaseChannels databases_;
    ChannelKeyMapDatabases keyMapDatabases_{databases_};
    DatabaseMessageNamer messageNamer_;
    ChannelDatabaseNames names_;
    DeviceSettings deviceSettings_;
    LogSettings logSettings_;
    UdsParameters uds_;

    TracePipeline pipeline_{&messageNamer_};
    DeviceSession session_;
    ModeAnnouncer announcer_{session_};
    TimeSync timeSync_;

    SessionRunLink runLink_{session_};
    RunNotifier runNotifier_;
    RunEnvironment runEnvironment_{runLink_, runNotifier_};
    KeyRunners runners_{runEnvironment_, &session_.transmitReports()};
    CScenarioGroupRun groupRunner_{runEnvironment_, runners_.keyMap, keyMap_};
    RunWindowMessages runMessages_{runNotifier_};

    // The replay ends (and is joined) before its link lets go of the session.
    SessionReplayLink replayLink_{session_};
    TraceReplay replay_{replayLink_};
};

} // namespace kivplus
