// kivtool uds download: runs a UDS download through the library with the
// parameters of the INI file's "KivPlusUDS" section and reports its steps.
#include "Command.h"
#include "ConsolePrompt.h"

#include "kiv/KIV.h"
#include "kiv/KIVCanRecord.h"
#include "kiv/KIVMessages.h"
#include "device/DeviceSession.h"
#include "shell/UdsParameters.h"
#include "uds/SequenceFile.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using namespace KIVCommon;

namespace {

// UDS service identifier for transfer data; only request frames starting with this byte count
// toward the transferred total.
constexpr std::uint8_t kTransferData = 0x36;
constexpr std::uint8_t kNegativeResponse = 0x7F;
// A negative response carrying this code means the server is still working, so response() does not
// count it as a refusal.
constexpr std::uint8_t kResponsePending = 0x78;

// Formats the bytes as two-digit uppercase hex, with one space before every byte but the first.
// For example {0x36, 0x01} gives "36 01", and a count of zero gives an empty string. The 4-byte
// buffer holds the space, two digits and the terminator.
std::string hexBytes(const std::uint8_t* bytes, std::size_t count)
{
    std::string text;
    char byte[4];
    for (std::size_t i = 0; i < count; ++i) {
        std::snprintf(byte, sizeof byte, i ? " %02X" : "%02X", bytes[i]);
        text += byte;
    }
    return text;
}

// Prints one line per step, numbered from 1, with the step's first request byte as its service.
// The awaited service is shown only when a response is expected.
void printSteps(const std::vector<kiv::tUdsStep>& steps)
{
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const auto& step = steps[i];
        std::printf("step %zu: service %02X, length %u", i + 1, step.request[0], step.dataLength);
        if (step.expectedService != kiv::kNoResponseExpected)
            std::printf(", awaits %02X", step.expectedService);
        std::printf("\n");
    }
}

// Follows the download through the records the session's receive thread
// hands it: response records and the reports of the request frames sent.
class DownloadMonitor {
public:
    DownloadMonitor(const tUDSInformation& info, const std::vector<kiv::tUdsStep>& steps)
    {
        // Transfer data carries a block counter, or the block offset in as
        // many bytes as its step says.
        for (const auto& step : steps)
            if (step.request[0] == kTransferData) {
                // With a nonzero vendor the header is the service byte plus a one-byte counter.
                // Otherwise it is 2 plus request[2] offset bytes, so request[2] = 4 gives a 6-byte
                // header. Only the first transfer-data step decides this, and without one the
                // default of 2 stays.
                mTransferHeader = info.vendor != 0 ? 2 : 2 + std::size_t(step.request[2]);
                break;
            }
    }

    // One record from the session (on its receive thread).
    void observe(const tKIVNGMessageData& record)
    {
        // Every record that is not a UDS response goes to report(), which discards anything that
        // is not a first-frame report.
        if (record.messageKind == MESSAGE_KIND_UDS_RESPONSE)
            response(record);
        else
            report(record);
    }

    // Both values are atomic because the receive thread writes them while runDownload's loop reads
    // them.
    bool refused() const { return mRefused.load(); }
    std::size_t transferred() const { return mTransferred.load(); }

private:
    void response(const tKIVNGMessageData& record)
    {
        const auto& uds = record.uds;
        const std::size_t shown = std::min<std::size_t>(uds.udsLength, 7);
        std::printf("  <- %s\n", hexBytes(uds.udsPayload, shown).c_str());
        // A negative response is laid out as 7F, the refused service, then the code. That is why
        // byte 2 is printed as the code and byte 1 as the service.
        if (uds.udsPayload[0] == kNegativeResponse && uds.udsPayload[2] != kResponsePending) {
            std::fprintf(stderr, "kivtool uds: negative response %02X to service %02X\n", uds.udsPayload[2],
                         uds.udsPayload[1]);
            mRefused.store(true);
        }
    }

    // A request's single or first frame, as the device reports it sent.
    void report(const tKIVNGMessageData& record)
    {
        // The report length is big-endian in frame bytes 1 and 2. The record is dropped if that
        // length is below the report header or above the receive limit, if the sender is not a UDS
        // first frame, if the CAN record fails to parse, or if it carries no data.
        const std::size_t length = std::size_t(record.frameBytes[1]) << 8 | record.frameBytes[2];
        tCanRecord can;
        if (length < kReportHeaderSize || length > static_cast<std::size_t>(kMaxReceivePayload)
            || record.frameBytes[kFrameHeaderSize + 1] != SENDER_UDS_FIRST_FRAME
            || !parseCanRecord(record.frameBytes + kFrameHeaderSize + kReportHeaderSize, length - kReportHeaderSize, can)
            || can.dlc == 0)
            return;
        const std::uint8_t* data = can.data;
        // A high nibble of 1 marks a first frame, whose 12-bit length spans the low nibble and
        // data[1]. Anything else is read as a single frame with a 4-bit length. For first frame 10
        // 0A 36 ..., the length is 10, and 6 bytes are shown before "... (10 bytes)".
        const bool first = (data[0] >> 4) == 1;
        const std::size_t udsLength = first ? (std::size_t(data[0] & 0x0F) << 8 | data[1]) : (data[0] & 0x0Fu);
        const std::uint8_t* uds = data + (first ? 2 : 1);
        const std::size_t shown = std::min<std::size_t>(udsLength, first ? 6 : 7);
        std::printf("  -> %s%s\n", hexBytes(uds, shown).c_str(),
                    first ? (" ... (" + std::to_string(udsLength) + " bytes)").c_str() : "");
        // The count comes from the declared length, not from the bytes seen. A 1026-byte transfer
        // request with a 2-byte header adds 1024.
        if (udsLength > 0 && uds[0] == kTransferData && udsLength > mTransferHeader)
            mTransferred += udsLength - mTransferHeader;
    }

    std::size_t mTransferHeader = 2;
    std::atomic<std::size_t> mTransferred{0};
    std::atomic<bool> mRefused{false};
};

// Usage errors return 2, while failures to read, configure, connect or finish the download return
// 1.
int runDownload(kivtool::Args args)
{
    std::string port, sequence, iniPath, timeoutText;
    const bool havePort = kivtool::takeOption(args, "--port", port);
    const bool haveSequence = kivtool::takeOption(args, "--sequence", sequence);
    const bool haveIni = kivtool::takeOption(args, "--ini", iniPath);
    const bool haveTimeout = kivtool::takeOption(args, "--timeout", timeoutText);
    if (!args.empty() || !havePort || !haveSequence) {
        std::fprintf(stderr, "usage: kivtool uds download --port PATH --sequence FILE [--ini KivPlus.ini] [--timeout SECONDS]\n");
        return 2;
    }
    double timeout = 60;
    if (haveTimeout) {
        char* end = nullptr;
        timeout = std::strtod(timeoutText.c_str(), &end);
        // The whole text must parse. The !(timeout > 0) test also rejects NaN as well as zero and
        // negative values.
        if (timeoutText.empty() || *end != '\0' || !(timeout > 0)) {
            std::fprintf(stderr, "kivtool uds: --timeout wants a number of seconds\n");
            return 2;
        }
    }
    // Only an explicitly given INI path is checked. The default path is passed on unchecked.
    if (!haveIni)
        iniPath = kivplus::IniSettings::defaultPath();
    else if (!std::filesystem::is_regular_file(iniPath)) {
        std::fprintf(stderr, "kivtool uds: cannot read %s\n", iniPath.c_str());
        return 1;
    }

    kivplus::UdsParameters parameters;
    parameters.load(kivplus::IniSettings(iniPath));
    // The command-line sequence path replaces whatever the INI section named before the
    // conversion. All conversion errors are printed before the command gives up.
    parameters.sequencePath = sequence;
    tUDSInformation info;
    const auto errors = kivplus::toUdsInformation(parameters, info);
    for (const auto& error : errors)
        std::fprintf(stderr, "kivtool uds: %s\n", error.c_str());
    if (!errors.empty())
        return 1;

    std::vector<kiv::tUdsStep> steps;
    std::string error;
    if (!kiv::loadSequenceFile(sequence.c_str(), steps, error)) {
        std::fprintf(stderr, "kivtool uds: %s: %s\n", sequence.c_str(), error.c_str());
        return 1;
    }
    printSteps(steps);

    // Any question the session asks on the console defaults to No.
    kivtool::ConsolePrompt prompt(kivplus::UserPrompt::Answer::No);
    kivplus::DeviceSession session(prompt);
    CKIV* kiv = session.library();
    if (!session.connect(port)) {
        std::fprintf(stderr, "kivtool uds: %s\n", session.lastConnectError(port).c_str());
        return 1;
    }
    session.drainStore(MESSAGE_STORE_EVENT);
    if (kiv->tesSetUdsSequence(sequence.data(), info) != KIV_OK) {
        std::fprintf(stderr, "kivtool uds: the library refused the sequence\n");
        session.disconnect();
        return 1;
    }

    DownloadMonitor monitor(info, steps);
    // The observer captures the monitor by reference, so it is cleared at the end, after the
    // receive thread stops and before the monitor goes out of scope.
    session.setUdsObserver([&monitor](const tKIVNGMessageData& record) { monitor.observe(record); });
    session.setUdsDownloadChannel(info.canChannel);
    if (!session.startReceiveThread()) {
        std::fprintf(stderr, "kivtool uds: cannot start the receive thread\n");
        session.disconnect();
        return 1;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
    kiv->vRunSequenceData();
    int result = 0;
    // Refusal is checked before the running state, so a negative response that also ends the
    // download still yields 1. The state is polled every millisecond.
    for (;;) {
        if (monitor.refused()) {
            result = 1;
            break;
        }
        if (!kiv->bIsUdsDownloadRunning())
            break;
        if (std::chrono::steady_clock::now() >= deadline) {
            std::fprintf(stderr, "kivtool uds: time-out after %g s\n", timeout);
            result = 1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The sequence is stopped on every exit from the loop, including normal completion.
    kiv->vStopSequenceData();
    // Reports of the last frames may still be on their way.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    session.stopReceiveThread();
    // The download channel is reset to -1 and the observer cleared only after the receive thread
    // has stopped, so no callback runs during teardown.
    session.setUdsDownloadChannel(-1);
    session.setUdsObserver({});
    session.disconnect();
    std::printf("%s: %zu data bytes transferred\n", result == 0 ? "download complete" : "download stopped",
                monitor.transferred());
    return result;
}

int runUds(const kivtool::Args& arguments)
{
    // "download" is the only subcommand, and it is stripped before its options are parsed.
    if (arguments.empty() || arguments.front() != "download") {
        std::fprintf(stderr, "usage: kivtool uds download --port PATH --sequence FILE [--ini KivPlus.ini] [--timeout SECONDS]\n");
        return 2;
    }
    return runDownload(kivtool::Args(arguments.begin() + 1, arguments.end()));
}

// Constructed during static initialization with the command name "uds", its usage text and runUds
// as the handler.
kivtool::Registration reg({"uds", "uds download --port PATH --sequence FILE [--ini KivPlus.ini] [--timeout SECONDS]", &runUds});

} // namespace
