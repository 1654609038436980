// Connect and disconnect rules of the serial device, on pseudo-terminals.
#include "device/CCFUSBDevice.h"

#include "VirtualDevice.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Polls the condition every millisecond and gives up once the timeout, 2 s by default, has passed.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 2000ms)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

class UsbDevice : public testing::Test {
protected:
    kiv::CMessageStores stores;
    // The device is handed the stores, and received frames are filed there by their first byte.
    kiv::CCFUSBDevice device{&stores};
};

TEST_F(UsbDevice, RefusesPortsThatCannotBeOpened)
{
    // Names of 255 and 256 characters point to no file, so both must fail like the others. Each
    // failed connect must also leave the device neither connected nor running.
    const std::string longest(255, 'x');
    const std::string tooLong(256, 'x');
    for (const char* name : {static_cast<const char*>(nullptr), "", "/dev/kiv-no-such-port", longest.c_str(),
                             tooLong.c_str(), "/dev/null" /* not a terminal */}) {
        EXPECT_EQ(device.esConnect(name), 51) << (name ? name : "(null)");
        EXPECT_FALSE(device.bIsConnected());
        EXPECT_FALSE(device.bIsRunning());
    }
}

TEST_F(UsbDevice, SaysWhyAPortCannotBeOpened)
{
    struct Case {
        const char* name;
        std::string reason;
    };
    const Case cases[] = {
        {nullptr, "no port name was given"},
        {"/dev/kiv-no-such-port", "cannot open /dev/kiv-no-such-port: No such file or directory"},
        {"/dev/null", "cannot open /dev/null: it is not a serial port"},
        {"/tmp", "cannot open /tmp: Is a directory"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(device.esConnect(c.name), 51);
        // rfind with position 0 tests only that the reason starts with the expected text, so more
        // may follow it.
        EXPECT_EQ(device.lastOpenError().rfind(c.reason, 0), 0u) << device.lastOpenError();
    }
    kivsim::VirtualDevice sim;
    // The virtual device is not started, yet a connect succeeds and clears the last error.
    ASSERT_EQ(device.esConnect(sim.path().c_str()), 0);
    EXPECT_EQ(device.lastOpenError(), "");
    EXPECT_EQ(device.esDisconnect(), 0);
}

// A port the user may not open (no udev rule yet) is reported as such. The
// check runs in a child that has given up root, which may open anything.
TEST_F(UsbDevice, NamesAPermissionProblem)
{
    kivsim::VirtualDevice sim;
    const std::string port = sim.path();
    // Mode 0 takes every permission away from the port.
    ASSERT_EQ(chmod(port.c_str(), 0), 0);
    int channel[2];
    ASSERT_EQ(pipe(channel), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(channel[0]);
        // The group is changed before the user, because after setuid a non-root process can no
        // longer call setgid. Exit code 2 marks a failed switch.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(2);
        // The child works on its own copy of the fixture's device, so the reason goes back to the
        // parent through the pipe.
        const std::uint8_t result = device.esConnect(port.c_str());
        const std::string reason = device.lastOpenError();
        const ssize_t written = write(channel[1], reason.data(), reason.size());
        _exit(result == 51 && written == static_cast<ssize_t>(reason.size()) ? 0 : 1);
    }
    // The parent closes its write end first. Without that, read would not see end-of-file when the
    // child exits.
    close(channel[1]);
    std::string reason;
    char buffer[256];
    for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;)
        reason.append(buffer, static_cast<std::size_t>(n));
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(reason, "cannot open " + port + ": Permission denied");
}

TEST_F(UsbDevice, DisconnectAndStopWithoutAConnectionFail)
{
    EXPECT_EQ(device.esDisconnect(), 51);
    EXPECT_FALSE(device.bIsConnected());
    EXPECT_EQ(device.esStop(), 51);
    const std::uint8_t bytes[] = {0xBA, 0x00, 0x01, 0x01};
    // Writing without a port returns -1.
    EXPECT_EQ(device.write(bytes, 4), -1);
}

TEST_F(UsbDevice, ConnectKeepsTheFirstPortUntilDisconnected)
{
    kivsim::VirtualDevice first, second;
    first.start();
    second.start();

    ASSERT_EQ(device.esConnect(first.path().c_str()), 0);
    EXPECT_TRUE(device.bIsConnected());
    EXPECT_TRUE(device.bIsRunning());
    // A second connect while a port is open returns 0 but keeps the first port: the frame reaches
    // only the first device.
    EXPECT_EQ(device.esConnect(second.path().c_str()), 0);

    const std::uint8_t frame[] = {0xBA, 0x00, 0x01, 0x02};
    EXPECT_EQ(device.write(frame, 4), 4);
    EXPECT_TRUE(first.waitForFrames(0xBA, 1, 2000ms));
    EXPECT_EQ(second.receivedCount(0xBA), 0u);

    // A zero length writes nothing and returns 0; a null buffer returns -1.
    EXPECT_EQ(device.write(frame, 0), 0);
    EXPECT_EQ(device.write(nullptr, 4), -1);

    EXPECT_EQ(device.esDisconnect(), 0);
    EXPECT_FALSE(device.bIsConnected());
    EXPECT_FALSE(device.bIsRunning());
    // A second disconnect fails with 51, as with no connection at all.
    EXPECT_EQ(device.esDisconnect(), 51);

    // The port is free again, for us or for another program.
    ASSERT_EQ(device.esConnect(second.path().c_str()), 0);
    EXPECT_EQ(device.write(frame, 4), 4);
    EXPECT_TRUE(second.waitForFrames(0xBA, 1, 2000ms));
    ASSERT_EQ(device.esDisconnect(), 0);
    // Reconnecting to the first device succeeds, so disconnecting released it.
    ASSERT_EQ(device.esConnect(first.path().c_str()), 0);
    EXPECT_EQ(device.esDisconnect(), 0);
}

TEST_F(UsbDevice, ReceivedFramesReachTheStoresAndStayAfterDisconnect)
{
    kivsim::VirtualDevice sim;
    sim.start();
    ASSERT_EQ(device.esConnect(sim.path().c_str()), 0);
    // A frame starting 0xF1 is filed in the response store and one starting 0xEB in the event
    // store.
    ASSERT_TRUE(sim.sendFrame(0xF1, {0x01}));
    ASSERT_TRUE(sim.sendFrame(0xEB, {0x01, 0x00, 0x00}));
    ASSERT_TRUE(waitUntil([&] { return stores.response.size() == 1 && stores.event.size() == 1; }));
    ASSERT_EQ(device.esDisconnect(), 0);

    EXPECT_EQ(stores.response.take().frameBytes[0], 0xF1);
    EXPECT_EQ(stores.event.take().frameBytes[0], 0xEB);
}

TEST_F(UsbDevice, ReceiveThreadOutlivesAHangUpUntilDisconnect)
{
    auto sim = std::make_unique<kivsim::VirtualDevice>();
    sim->start();
    ASSERT_EQ(device.esConnect(sim->path().c_str()), 0);
    sim->hangUp();
    std::this_thread::sleep_for(20ms);
    // The port reports nothing; the flag stays until the owner disconnects.
    EXPECT_TRUE(device.bIsConnected());
    const std::uint8_t frame[] = {0xBA, 0x00, 0x01, 0x02};
    // After the hang-up a write no longer delivers all 4 bytes, yet disconnect still succeeds.
    EXPECT_NE(device.write(frame, 4), 4);
    EXPECT_EQ(device.esDisconnect(), 0);
    EXPECT_FALSE(device.bIsConnected());
}

} // namespace
