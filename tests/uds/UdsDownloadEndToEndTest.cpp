// A whole download through the real library and the device session's receive
// thread over a pseudo-terminal against the virtual device's ECU: session control, security access with
// libseedkey.so, request download, a 1000-byte data file in blocks and
// transfer exit, for both vendors.
#include "kiv/KIV.h"

#include "Simulator.h"
#include "TestPaths.h"
#include "platform/UserPrompt.h"
#include "device/DeviceSession.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>

using namespace KIVCommon;
using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

namespace {

// The same channel goes to the sequence's UDS information and to the session's download channel.
constexpr int kChannel = 1;

// Byte i is i * 7 + 3 cut to 8 bits, e.g. byte 37 is 262 mod 256 = 6, so a misplaced or repeated
// block changes the content; the bytes are returned to compare with what the ECU collected.
Bytes writeImage(const std::string& path, std::size_t size)
{
    Bytes image(size);
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<std::uint8_t>(i * 7 + 3);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image.data()),
                                                static_cast<std::streamsize>(size));
    return image;
}

class UdsDownloadEndToEnd : public testing::TestWithParam<kivsim::EcuConfig> {
protected:
    // The library is a shared instance; the simulated ECU is configured for this parameter's
    // vendor and enabled before the library connects through the simulator's pseudo-terminal path.
    void SetUp() override
    {
        kiv = CKIV::getInstance();
        sim.ecu().configure(GetParam());
        sim.ecu().setEnabled(true);
        ASSERT_EQ(kiv->connectUSB(sim.path().c_str()), 0);
    }
    void TearDown() override { kiv->esDisconnectUSB(); }

    // Runs the sequence with the data file through the library and the
    // session's receive thread until it ends (at most 20 s).
    void runSequence(const std::string& sequence, const std::string& imagePath, std::uint32_t imageSize, int vendor)
    {
        // The header names the seven columns every sequence row fills in, in order.
        const std::string sequencePath = (dir / "download.seq").string();
        std::ofstream(sequencePath) << "FUNC,EXT,AE,LEN,REQUEST,RESPONSE,DATA\n" << sequence;

        // Zeroing first leaves every field the test doesn't set at 0; only file slot 0 is used.
        tUDSInformation info;
        std::memset(&info, 0, sizeof info);
        info.physicalId = 0x7E0;
        info.responseId = 0x7E8;
        info.functionalId = 0x7DF;
        info.wakeUpId = 0x100;
        info.vendor = vendor;
        info.canChannel = kChannel;
        info.fileSize[0] = imageSize;
        std::snprintf(info.filePath[0], sizeof info.filePath[0], "%s", imagePath.c_str());
        std::string path = sequencePath;
        ASSERT_EQ(kiv->tesSetUdsSequence(path.data(), info), 0);

        kivplus::ScriptedPrompt prompt;
        kivplus::DeviceSession session(prompt, kiv, false);
        // The observer runs on the session's receive thread, hence the atomic counter; a UDS
        // response starting with 0x7F is a negative response.
        session.setUdsObserver([this](const tKIVNGMessageData& record) {
            if (record.messageKind == MESSAGE_KIND_UDS_RESPONSE && record.uds.udsPayload[0] == 0x7F)
                negativeResponses.fetch_add(1);
        });
        session.setUdsDownloadChannel(kChannel);
        ASSERT_TRUE(session.startReceiveThread());
        // Starts the sequence, then polls every 5 ms until the download ends or 20 s have passed.
        kiv->vRunSequenceData();
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (kiv->bIsUdsDownloadRunning() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(5ms);
        // EXPECT, not ASSERT, so the sequence and the receive thread are still stopped after a
        // timeout.
        EXPECT_FALSE(kiv->bIsUdsDownloadRunning());
        kiv->vStopSequenceData();
        session.stopReceiveThread();
        // The observer captures `this`, so it is cleared before the session goes away.
        session.setUdsObserver({});
    }

    // The services of the requests the ECU received, without tester presents
    // and transfer data, and the count of transfer data requests.
    std::pair<Bytes, std::size_t> servicesAndBlocks()
    {
        // UDS service IDs: 0x36 is transfer data and is only counted, and 0x3E is tester present,
        // sent between steps, so only the sequence's own services remain in the list.
        std::size_t blocks = 0;
        Bytes services;
        for (const auto& request : sim.ecu().requests()) {
            blocks += request[0] == 0x36;
            if (request[0] != 0x3E && request[0] != 0x36)
                services.push_back(request[0]);
        }
        return {services, blocks};
    }

    kivtest::TempDir dir;
    kivsim::Simulator sim;
    CKIV* kiv = nullptr;
    std::atomic<int> negativeResponses{0};
};

TEST_P(UdsDownloadEndToEnd, DataFileArrivesWhole)
{
    const int vendor = GetParam().vendor;
    const std::string imagePath = (dir / "image.bin").string();
    const Bytes image = writeImage(imagePath, 1000);
    runSequence(std::string("0,0,0,2,1003,50,\n"
                            "0,0,0,2,2701,67,\n"
                            "0,0,0,6,2702,67,\n")
                    + (vendor == 0 ? "0,0,0,6,34000401,74,\n" : "0,0,0,7,34000201,74,\n")
                    + "0,0,0,0,36000401,76,\n"
                      "0,0,0,1,37,77,\n"
                      "0,0,0,4,3101FF00,71,\n",
                imagePath, 1000, vendor);

    // The streamed message is only evaluated when the check fails, so front() is only called on a
    // non-empty list.
    EXPECT_TRUE(sim.ecu().faults().empty()) << sim.ecu().faults().front();
    EXPECT_TRUE(sim.ecu().transferExited());
    EXPECT_EQ(sim.ecu().downloaded(), image);
    const auto [services, blocks] = servicesAndBlocks();
    // The data file reaches the ECU in eight transfer data requests, and the services follow the
    // sequence rows in order.
    EXPECT_EQ(blocks, 8u);
    EXPECT_EQ(services, (Bytes{0x10, 0x27, 0x27, 0x34, 0x37, 0x31}));
}

// A flashing sequence as vehicle makers write them: the size announced in 4
// bytes, 2-byte offsets in the transfer data, and an ECU reset at the end.
TEST_P(UdsDownloadEndToEnd, NarrowOffsetsAndAResetAtTheEnd)
{
    const int vendor = GetParam().vendor;
    const std::string imagePath = (dir / "image.bin").string();
    const Bytes image = writeImage(imagePath, 300);
    runSequence(std::string("0,0,0,2,1002,50,\n"
                            "0,0,0,2,2701,67,\n"
                            "0,0,0,6,2702,67,\n")
                    + (vendor == 0 ? "0,0,0,6,34000401,74,\n" : "0,0,0,7,34000201,74,\n")
                    + "0,0,0,0,36000201,76,\n"
                      "0,0,0,1,37,77,\n"
                      "0,0,0,2,1101,51,\n",
                imagePath, 300, vendor);

    EXPECT_TRUE(sim.ecu().faults().empty()) << sim.ecu().faults().front();
    EXPECT_EQ(negativeResponses.load(), 0);
    EXPECT_EQ(sim.ecu().downloaded(), image);
    const auto [services, blocks] = servicesAndBlocks();
    EXPECT_EQ(blocks, 3u);
    EXPECT_EQ(services, (Bytes{0x10, 0x27, 0x27, 0x34, 0x37, 0x11}));
    if (vendor == 0) {
        for (const auto& request : sim.ecu().requests()) {
            if (request[0] == 0x36) {
                // With 2-byte offsets each request is service, counter, offset high, offset low,
                // then data: blocks at offsets 0 and 128 carry 128 bytes and the one at 256 (high
                // byte 0x01) carries the remaining 300 - 256 = 44.
                EXPECT_EQ(request.size(), request[2] == 0x01 ? 2u + 2u + 44u : 2u + 2u + 128u);
            }
        }
    }
}

// Each test runs once per vendor: vendor 0 with the ECU's defaults and vendor 1 with a block size
// of 4 and a separation time of 0xF2; the name suffix is Vendor0 or Vendor1.
INSTANTIATE_TEST_SUITE_P(Vendors, UdsDownloadEndToEnd,
                         testing::Values(kivsim::EcuConfig{.vendor = 0},
                                         kivsim::EcuConfig{.vendor = 1, .blockSize = 4, .separationTime = 0xF2}),
                         [](const auto& info) { return "Vendor" + std::to_string(info.param.vendor); });

} // namespace
