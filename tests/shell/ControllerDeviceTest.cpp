// Connection and disconnection sequences, the simulator entry, Get/Set KeyMap
// against the virtual device.
#include "ControllerFixture.h"

#include "kiv/KIVMessages.h"
#include "shell/DemoSetup.h"
#include "device/SessionTexts.h"
#include "shell/ShellTexts.h"

using namespace shelltest;
using kivplus::DeviceMode;
namespace text = kivplus::shelltext;

namespace {

class ControllerDevice : public ControllerTest {};

TEST_F(ControllerDevice, StatusTextsFollowTheConnection)
{
    // The text before any connection attempt differs in case from the one shown after a failed
    // connect or a disconnect.
    EXPECT_EQ(app().statusText(), "Device not Connected!");
    const std::string missing = (dir / "no-such-port").string();
    EXPECT_FALSE(app().connectPort(missing));
    // The open failure is one Error prompt: the fixed failure text, a newline, then the system
    // reason naming the path that was tried.
    EXPECT_EQ(prompt.texts(), std::vector<std::string>{std::string(text::kOpenPortFailed) + "\ncannot open " + missing +
                                                       ": No such file or directory"});
    EXPECT_EQ(prompt.shown[0].kind, kivplus::ScriptedPrompt::Shown::Error);
    EXPECT_EQ(app().statusText(), "Device not connected!");

    // The simulator entry is served by the fixture's host, and the status names the simulator
    // rather than a port path.
    ASSERT_TRUE(app().connectPort(text::kSimulatorEntry));
    EXPECT_EQ(app().statusText(), "Device connected : KIV-2xx Simulator");
    EXPECT_TRUE(app().isConnected());
    // While connected the mode item stays disabled, matching the MenuState rows where mode items
    // need a disconnected device with empty lists.
    EXPECT_FALSE(app().menuState().modeInterface);

    app().disconnectButton();
    EXPECT_FALSE(app().isConnected());
    EXPECT_EQ(app().statusText(), "Device not connected!");
    // Disconnecting from the simulator entry calls the host's stop once, which destroys its
    // simulator and leaves no current port.
    EXPECT_EQ(host.stops, 1);
    EXPECT_TRUE(app().currentPort().empty());
}

TEST_F(ControllerDevice, ChoosingAnotherPortDisconnectsFirst)
{
    kivsim::Simulator other;
    ASSERT_TRUE(app().connectPort(text::kSimulatorEntry));
    // Connecting to another port while connected disconnects first, so the host's simulator is
    // stopped exactly once.
    ASSERT_TRUE(app().connectPort(other.path()));
    EXPECT_EQ(host.stops, 1);
    EXPECT_EQ(app().statusText(), "Device connected : " + other.path());
    // The new device must receive one time sync frame within two seconds, showing the connection
    // sequence ran against it.
    EXPECT_TRUE(other.device().waitForFrames(KIVCommon::MSG_TIME_SYNC, 1, std::chrono::seconds(2)));
    // The local simulator is destroyed when the test body ends, before TearDown runs, so the
    // controller must be disconnected from it here.
    app().disconnectButton();
}

TEST_F(ControllerDevice, InterfaceModeTracesWhileConnected)
{
    // The mode is switched before connecting, so the connection starts the trace distribution, the
    // receive thread and the lock on the log settings.
    app().switchMode(DeviceMode::Interface);
    ASSERT_TRUE(app().connectPort(text::kSimulatorEntry));
    EXPECT_TRUE(app().tracePipeline().isDistributing());
    EXPECT_TRUE(app().session().isReceiveThreadRunning());
    EXPECT_TRUE(app().logSettingsLocked());
    // The simulator sends 200 frames a second; the loop polls every 20 ms for up to 3 s until at
    // least one trace record is logged.
    host.simulator->traffic().start({.framesPerSecond = 200});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (app().tracePipeline().recordsLogged() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GT(app().tracePipeline().recordsLogged(), 0u);

    // Disconnecting stops both the trace distribution and the receive thread.
    app().disconnectionSequence();
    EXPECT_FALSE(app().tracePipeline().isDistributing());
    EXPECT_FALSE(app().session().isReceiveThreadRunning());
}

TEST_F(ControllerDevice, RemovalOfTheDeviceDisconnectsOnlyARealDevice)
{
    kivsim::Simulator device;
    ASSERT_TRUE(app().connectPort(device.path()));
    // Called with false the removal leaves a real port connected; with true it disconnects and
    // shows the disconnected status.
    app().deviceRemoved(false);
    EXPECT_TRUE(app().isConnected());
    app().deviceRemoved(true);
    EXPECT_FALSE(app().isConnected());
    EXPECT_EQ(app().statusText(), "Device not connected!");

    ASSERT_TRUE(app().connectPort(text::kSimulatorEntry));
    // The simulator entry stays connected even when removal is reported with true.
    app().deviceRemoved(true);
    EXPECT_TRUE(app().isConnected());
}

TEST_F(ControllerDevice, SetThenGetKeyMapRoundTripsAndAFailedGetKeepsTheLists)
{
    const auto file = dir / "small.kiv";
    writeFile(file, smallKeyMapDocument());
    ASSERT_TRUE(app().openKeyMapFile(file.string()));
    ASSERT_TRUE(app().connectPort(text::kSimulatorEntry));
    // The transfer items are enabled only in the MenuState rows for Configuration mode with a
    // connected device.
    ASSERT_TRUE(app().menuState().setKeyMap);

    ASSERT_TRUE(app().setKeyMap()) << prompt.texts().back();
    EXPECT_EQ(prompt.texts().back(), kivplus::sessiontext::kStored);

    // Both lists are emptied before Get so the counts of 1 can only come from the device, and a
    // successful Get leaves the key map marked modified.
    app().keyMap().clearKeys();
    app().ignition().clearKeys();
    ASSERT_TRUE(app().getKeyMap()) << prompt.texts().back();
    EXPECT_EQ(app().keyMap().count(), 1);
    EXPECT_EQ(app().ignition().count(), 1);
    EXPECT_EQ(app().progressive().count(), 1);
    EXPECT_TRUE(app().keyMap().modified());

    app().keyMap().setModified(false);
    app().ignition().setModified(false);
    app().progressive().setModified(false);
    app().keyMap().clearKeys();
    // The ignition read goes unanswered, so Get fails with the ignition text, the key map stays
    // empty and the ignition list keeps its one key rather than being replaced.
    host.simulator->faults().setFault(KIVCommon::MSG_IGNITION_READ, kivsim::Fault::NoAnswer);
    EXPECT_FALSE(app().getKeyMap());
    EXPECT_EQ(prompt.texts().back(), kivplus::sessiontext::kIgnitionReadFailed);
    EXPECT_EQ(app().keyMap().count(), 0);
    EXPECT_EQ(app().ignition().count(), 1);
}

TEST_F(ControllerDevice, UdsDownloadRunsFromTheWindowParameters)
{
    std::vector<std::uint8_t> image(600);
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<std::uint8_t>(i * 13 + 1);
    writeFile(dir / "image.bin", std::string(image.begin(), image.end()));
    // Each sequence row is FUNC,EXT,AE,LEN,REQUEST,RESPONSE,DATA, and each expected response
    // starts with the request's first byte plus 0x40, as 10 gives 50 and 27 gives 67.
    writeFile(dir / "download.seq", "FUNC,EXT,AE,LEN,REQUEST,RESPONSE,DATA\n0,0,0,2,1003,50,\n0,0,0,2,2701,67,\n"
                                    "0,0,0,6,2702,67,\n0,0,0,6,34000401,74,\n0,0,0,0,36000401,76,\n0,0,0,1,37,77,\n");
    kivplus::UdsParameters& uds = app().udsParameters();
    uds.transferSendId = "7E0";
    uds.transferReceiveId = "7E8";
    uds.allNodeSendId = "7DF";
    uds.canChannel = "1";
    uds.fileCount = "1";
    uds.files[0] = (dir / "image.bin").string();
    uds.sequencePath = (dir / "download.seq").string();

    // Without a connection the download is refused with the interface text before any device is
    // used.
    EXPECT_FALSE(app().startUdsDownload());   // not connected
    EXPECT_EQ(prompt.texts().back(), text::kUdsNeedsInterface);

    app().switchMode(DeviceMode::Interface);
    // Starting the host first creates the simulator so its ECU can be enabled; the connect then
    // reuses it, since start only creates a simulator when none exists.
    host.start();
    host.simulator->ecu().setEnabled(true);
    ASSERT_TRUE(app().connectPort(text::kSimulatorEntry));
    ASSERT_TRUE(app().startUdsDownload()) << prompt.texts().back();
    // The loop polls every 10 ms for up to 20 s; finishing afterwards must leave the ECU having
    // seen the transfer exit and holding exactly the 600 image bytes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (app().isUdsDownloadRunning() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    app().finishUdsDownload();
    EXPECT_TRUE(host.simulator->ecu().transferExited());
    EXPECT_EQ(host.simulator->ecu().downloaded(), image);

    // A file count that is not a number is refused with a single Error prompt.
    uds.fileCount = "x";
    prompt.shown.clear();
    EXPECT_FALSE(app().startUdsDownload());
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].kind, kivplus::ScriptedPrompt::Shown::Error);
}

TEST_F(ControllerDevice, DemoConnectsToTheSimulatorWithDatabaseAndKeyMap)
{
    // The demo setup reads from the source tree's examples folder; when it fails the last prompt
    // text is printed.
    ASSERT_TRUE(kivplus::startDemo(app(), std::filesystem::path(KIV_SOURCE_DIR) / "examples"))
        << (prompt.shown.empty() ? "" : prompt.shown.back().text);
    EXPECT_EQ(app().mode(), DeviceMode::Interface);
    EXPECT_EQ(app().statusText(), "Device connected : KIV-2xx Simulator");
    const kivplus::CMsgSignal* database = app().databases().database(0);
    ASSERT_NE(database, nullptr);
    EXPECT_EQ(app().databaseNames().current[0], "demo.dbc");
    EXPECT_EQ(app().title(), "KIV Raze - demo.kiv");
    EXPECT_EQ(app().ignition().count(), 4);
    EXPECT_EQ(app().progressive().count(), 3);
    for (int control = 0; control < 3; ++control)
        EXPECT_EQ(app().panelLayout().getControlKey(2, control), control);

    // Intel and Motorola signals, value tables and an extended identifier.
    const kivplus::tDbMessage* temperature = database->findMessageById(0x150, 0);
    ASSERT_NE(temperature, nullptr);
    EXPECT_EQ(temperature->signalList.at(0).byteOrder, 0);
    const kivplus::tDbMessage* ignition = database->findMessageById(0x100, 0);
    ASSERT_NE(ignition, nullptr);
    EXPECT_EQ(ignition->signalList.at(0).byteOrder, 1);
    EXPECT_EQ(ignition->signalList.at(0).valueTable.size(), 4u);
    // The second argument 1 is used here to look up the identifier 0x18FF0010.
    EXPECT_NE(database->findMessageById(0x18FF0010, 1), nullptr);
    const kivplus::tKeyEntry* scenario = app().keyMap().findKey("30");
    ASSERT_NE(scenario, nullptr);
    // Key "30" holds one periodic frame and ends with the stop frame named below.
    EXPECT_EQ(app().keyMap().countPeriodicFrames("30"), 1);
    EXPECT_EQ(scenario->frames.back().messageName, "Stop Periodic Message");
}

} // namespace
