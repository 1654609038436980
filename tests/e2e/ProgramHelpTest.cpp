// --help and --version of kivtool, of each kivtool command and of kivplus:
// exit 0 with the usage on standard output; a usage error exits 2 with the
// usage on standard error.
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Holds the program's exit code, or -1 when it did not exit normally, along with everything it
// wrote to standard output and standard error.
struct Result {
    int status = -1;
    std::string out, err;
};

// Reads the whole file as text. A file that cannot be opened yields an empty string, so a missing
// capture looks like silent output.
std::string slurp(const fs::path& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The program path is single-quoted. The arguments are pasted in unquoted, so the shell splits
// them into words: "log decode --help" becomes three arguments. Standard input comes from
// /dev/null, so a program that reads input sees end of file at once rather than waiting.
Result run(const std::string& program, const std::string& arguments)
{
    kivtest::TempDir dir;
    const std::string command = "'" + (fs::path(KIV_BINARY_DIR) / "bin" / program).string() + "' " + arguments +
                                " >'" + (dir / "out").string() + "' 2>'" + (dir / "err").string() + "' </dev/null";
    Result result;
    const int status = std::system(command.c_str());
    // WEXITSTATUS only means something after a normal exit. A run ended by a signal becomes -1,
    // which fails every status check below.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Both captures are read before the temporary directory goes out of scope at the return.
    result.out = slurp(dir / "out");
    result.err = slurp(dir / "err");
    return result;
}

// Lets each test skip, rather than fail, when the program is not in the build tree.
bool built(const std::string& program) { return fs::exists(fs::path(KIV_BINARY_DIR) / "bin" / program); }

TEST(ProgramHelp, KivtoolAndEachCommandAnswerHelpAndVersion)
{
    if (!built("kivtool"))
        GTEST_SKIP() << "kivtool is not built";
    const Result help = run("kivtool", "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    const Result version = run("kivtool", "--version");
    EXPECT_EQ(version.status, 0);
    // The back-reference \1 requires libkiv to report the same version as kivtool. "kivtool 1.2.3
    // (libkiv 1.2.3), built x" matches; "(libkiv 1.2.4)" does not.
    EXPECT_TRUE(std::regex_search(version.out, std::regex(R"(^kivtool (\d+\.\d+\.\d+) \(libkiv \1\), built \w+)")))
        << version.out;

    // "log decode" and "log plot" are two-word commands. They go through the same string
    // concatenation, so their help is asked for with both words.
    for (const char* name :
         {"sim", "db", "keymap", "log", "log decode", "log plot", "trace", "device", "uds", "run", "replay", "slcan"}) {
        SCOPED_TRACE(name);
        // Each command must appear in the top-level help on a line indented by two spaces,
        // followed by a space.
        EXPECT_NE(help.out.find(std::string("\n  ") + name + " "), std::string::npos) << help.out;
        const Result command = run("kivtool", std::string(name) + " --help");
        EXPECT_EQ(command.status, 0);
        // rfind with position 0 only matches at the start, so the usage line must open standard
        // output.
        EXPECT_EQ(command.out.rfind(std::string("usage: kivtool ") + name + " ", 0), 0u) << command.out;
        EXPECT_EQ(command.err, "");
    }
}

TEST(ProgramHelp, UsageErrorsExitTwoWithTheUsageOnStandardError)
{
    if (!built("kivtool"))
        GTEST_SKIP() << "kivtool is not built";
    struct Case {
        const char* arguments;
        const char* usage;
    };
    // Empty arguments and an unknown command must give the top-level usage. The other cases are
    // incomplete or wrong command lines, and each must give its own command's usage.
    const Case cases[] = {
        {"", "usage: kivtool [--lang ko|en] COMMAND"},
        {"no-such-command", "usage: kivtool [--lang ko|en] COMMAND"},
        {"trace", "usage: kivtool trace "},
        {"slcan --port", "usage: kivtool slcan "},
        {"slcan --port /dev/null --bogus", "usage: kivtool slcan "},
        {"replay --port /dev/null", "usage: kivtool replay "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const Result result = run("kivtool", c.arguments);
        // The usage text may appear anywhere on standard error, but nothing may reach standard
        // output.
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find(c.usage), std::string::npos) << result.err;
    }
}

TEST(ProgramHelp, KivplusAnswersHelpAndVersionWithoutADisplay)
{
    if (!built("kivplus"))
        GTEST_SKIP() << "kivplus is not built";
    const Result help = run("kivplus", "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: kivplus", 0), 0u) << help.out;
    const Result version = run("kivplus", "--version");
    EXPECT_EQ(version.status, 0);
    // Unlike the kivtool check, only the text up to "(libkiv " is fixed; the library version is
    // not compared.
    EXPECT_TRUE(std::regex_search(version.out, std::regex(R"(^kivplus \d+\.\d+\.\d+ \(libkiv )"))) << version.out;
    const Result wrong = run("kivplus", "--no-such-option");
    EXPECT_EQ(wrong.status, 2);
    EXPECT_NE(wrong.err.find("usage: kivplus"), std::string::npos) << wrong.err;
}

} // namespace
