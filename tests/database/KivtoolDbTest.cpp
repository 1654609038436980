// kivtool db dump on a database with a statement it skips: the JSON on
// stdout, the warning on stderr, exit status 0.
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(KivtoolDb, DumpPrintsWarningsOnStderrAndSucceeds)
{
    const fs::path tool = fs::path(KIV_BINARY_DIR) / "bin" / "kivtool";
    if (!fs::exists(tool))
        GTEST_SKIP() << "kivtool is not built";
    kivtest::TempDir dir;
    const fs::path database = fs::path(KIV_SOURCE_DIR) / "tests" / "database" / "fixtures" / "comment-signal-without-name.dbc";
    // Each path is wrapped in single quotes so the shell keeps it as one word, and stdout and
    // stderr go to separate files so each stream can be checked on its own.
    const std::string command = tool.string() + " db dump '" + database.string() + "' >'" + (dir / "out").string() +
                                "' 2>'" + (dir / "err").string() + "'";
    const int status = std::system(command.c_str());
    // std::system returns a wait status, so WIFEXITED must hold before WEXITSTATUS means anything;
    // a run ended by a signal fails here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    auto read = [](const fs::path& path) {
        std::ostringstream text;
        text << std::ifstream(path).rdbuf();
        return text.str();
    };
    const std::string out = read(dir / "out");
    const std::string err = read(dir / "err");
    EXPECT_NE(out.find("\"name\": \"EngineData\""), std::string::npos) << out;
    EXPECT_EQ(out.find("skipped"), std::string::npos);
    EXPECT_EQ(err, "kivtool db: " + database.string() +
                       ": warning: line 21: CM_ skipped: expected a signal name, found a string\n");
}

} // namespace
