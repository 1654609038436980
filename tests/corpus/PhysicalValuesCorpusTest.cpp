// Physical values of random frames for public DBC files of ../shared/testdata,
// against an independent decoder (canmatrix): the same signals with the same
// values.
#include "TestPaths.h"
#include "database/CMsgSignal.h"
#include "database/PhysicalValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace kivplus;

// Decodes the frames of a file ("ID EXTENDED HEX" per line) and prints
// "INDEX NAME VALUE" per signal, "INDEX !" for a frame it cannot decode.
constexpr const char* kPythonScript = R"(import sys
import canmatrix
import canmatrix.formats
db = canmatrix.formats.loadp_flat(sys.argv[1])
for n, line in enumerate(open(sys.argv[2])):
    ident, extended, data = line.split()
    frame = db.frame_by_id(canmatrix.ArbitrationId(int(ident, 16), extended=extended == "1"))
    if frame is None:
        print(n, "!")
        continue
    try:
        decoded = frame.decode(bytearray.fromhex(data))
    except Exception:
        print(n, "!")
        continue
    for name, value in decoded.items():
        print(n, name, repr(float(value.phys_value)))
)";

// Prefers the interpreter at its fixed system path when that file exists, otherwise leaves
// "python3" to the shell's PATH lookup, so the probe and the decoding run both use the same
// interpreter.
std::string python()
{
    return fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

bool haveCanmatrix()
{
    // std::system returns the shell's exit status, which is zero only when the interpreter started
    // and the import succeeded; all output is discarded, so a missing module prints nothing.
    return std::system((python() + " -c 'import canmatrix.formats' >/dev/null 2>&1").c_str()) == 0;
}

using Decoded = std::map<std::string, double>;

// NaN matches only NaN, and an infinity matches only the same infinity. Other values pass within a
// relative tolerance of 1e-9 of the larger magnitude, floored at an absolute 1e-9 near zero.
// Example: 1000 and 1000.0000005 differ by 5e-7, which is under the allowed 1e-6.
bool sameValue(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    if (std::isinf(a) || std::isinf(b))
        return a == b;
    return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::max(std::fabs(a), std::fabs(b)));
}

TEST(PhysicalValuesCorpus, RandomFramesDecodeAsCanmatrixDecodesThem)
{
    const fs::path folder = kivtest::testdataDir() / "dbc";
    if (!fs::is_directory(folder))
        GTEST_SKIP() << "no third-party DBC files at " << folder;
    if (!haveCanmatrix())
        GTEST_SKIP() << "python3-canmatrix is not installed (scripts/install-deps.sh installs it)";

    const char* files[] = {"cantools/vehicle.dbc",  "cantools/multiplex.dbc",    "cantools/floating_point.dbc",
                           "cantools/signed.dbc",   "cantools/motohawk.dbc",     "cantools/choices.dbc",
                           "opendbc/tesla_can.dbc", "opendbc/toyota_prius_2010_pt.dbc"};
    kivtest::TempDir scratch;
    std::ofstream(scratch / "decode.py") << kPythonScript;
    // A fixed seed makes every run write the same frames, so a mismatch can be reproduced.
    std::mt19937 random(26);
    std::size_t comparedValues = 0;
    for (const char* name : files) {
        const fs::path path = folder / name;
        // Files absent from the test data are skipped rather than failing; the final count guards
        // against nearly all of them being skipped.
        if (!fs::exists(path))
            continue;
        CMsgSignal database;
        ASSERT_TRUE(database.importDbc(path.string())) << path << ": " << database.lastError();

        // Twenty random frames of each message, as long as the message says.
        struct Frame {
            const tDbMessage* message;
            std::vector<std::uint8_t> data;
        };
        std::vector<Frame> frames;
        std::ofstream list(scratch / "frames.txt");
        for (const tDbMessage& message : database.messages) {
            // Only messages that the identifier lookup itself returns are used. A later message
            // whose identifier is already taken, or a length outside 1 to 8, is left out, so both
            // decoders work on the same frame.
            if (message.dlc < 1 || message.dlc > 8 || database.findMessageById(message.id, message.extended) != &message)
                continue;
            for (int n = 0; n < 20; ++n) {
                Frame frame{&message, std::vector<std::uint8_t>(std::size_t(message.dlc))};
                // Room for two hex digits and the terminator.
                char hex[3];
                // std::hex stays set on the stream, so the identifier is written in hex as the
                // script's int(ident, 16) expects; the extended flag is 0 or 1 either way. Each
                // line written here belongs to exactly one frame pushed below, so a line's number
                // in the script equals its index into frames.
                list << std::hex << message.id << ' ' << message.extended << ' ';
                for (auto& byte : frame.data) {
                    byte = std::uint8_t(random());
                    std::snprintf(hex, sizeof hex, "%02x", byte);
                    list << hex;
                }
                list << '\n';
                frames.push_back(std::move(frame));
            }
        }
        list.close();

        std::map<std::size_t, Decoded> reference;
        std::map<std::size_t, bool> refused;
        // The DBC path is single-quoted for the shell. The script's stderr is dropped, and a
        // failure shows through pclose instead.
        const std::string command =
            python() + " " + (scratch / "decode.py").string() + " '" + path.string() + "' " + (scratch / "frames.txt").string() + " 2>/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char line[1024];
        while (std::fgets(line, sizeof line, pipe)) {
            std::istringstream fields(line);
            std::size_t index = 0;
            std::string signal, value;
            fields >> index >> signal >> value;
            if (signal == "!")
                refused[index] = true;
            else
                reference[index][signal] = std::strtod(value.c_str(), nullptr);
        }
        // pclose gives the script's exit status, which is nonzero when canmatrix itself failed,
        // for example while loading the file.
        ASSERT_EQ(pclose(pipe), 0) << "canmatrix failed on " << path;

        for (std::size_t i = 0; i < frames.size(); ++i) {
            // operator[] yields false for indices the script never marked. A frame the script
            // printed nothing for compares as an empty map, so our decoder must produce no signals
            // for it either.
            if (refused[i])
                continue;
            std::vector<PhysicalValue> values;
            decodeMessage(*frames[i].message, frames[i].data.data(), frames[i].data.size(), values);
            Decoded ours;
            // Values are keyed by name, like the reference, so the comparison ignores signal
            // order.
            for (const auto& v : values)
                ours[v.signal->name] = v.value;
            const Decoded& expected = reference[i];
            ASSERT_EQ(ours.size(), expected.size()) << name << " frame " << i << " of " << frames[i].message->name;
            for (const auto& [signal, value] : expected) {
                ASSERT_TRUE(ours.count(signal)) << name << ": " << signal;
                EXPECT_TRUE(sameValue(ours[signal], value))
                    << name << ": " << frames[i].message->name << "." << signal << " " << ours[signal] << " vs " << value;
                ++comparedValues;
            }
        }
    }
    // More than 1000 compared values shows that enough files were present and decodable for the
    // test to mean something.
    EXPECT_GT(comparedValues, 1000u);
}

} // namespace
