// kivtool sim as a separate program: the first line names the pty, the
// device answers there, and SIGTERM ends it with status 0.
#include "kiv/KIV.h"
#include "ChildOutput.h"
#include "kiv/KIVMessages.h"

#include "TestPaths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <iterator>
#include <vector>

using e2etest::readLine;

// Passed to posix_spawn so that the child gets the test's environment.
extern char** environ;

using namespace KIVCommon;
using namespace std::chrono_literals;

namespace {

TEST(KivtoolSim, PrintsItsPtyAnswersAndEndsOnSigterm)
{
    const std::filesystem::path kivtool = std::filesystem::path(KIV_BINARY_DIR) / "bin" / "kivtool";
    // Without the built program the test is skipped, not failed.
    if (!std::filesystem::exists(kivtool))
        GTEST_SKIP() << "kivtool is not built: " << kivtool;
    kivtest::TempDir dir;
    const std::string transcript = (dir / "transcript.txt").string();

    int out[2];
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child writes its standard output into the pipe, and its copy of the read end is closed.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string program = kivtool.string();
    std::vector<std::string> words{program, "sim", "--version", "1.31", "--transcript", transcript};
    std::vector<char*> argv;
    for (auto& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end is closed so that only the child writes to the pipe.
    close(out[1]);

    // The first line should name the pty; it may take up to 30 seconds to come.
    const std::string line = readLine(out[0], 30000ms);
    close(out[0]);
    // rfind with position 0 only matches at the start, so this is a starts-with test.
    ASSERT_EQ(line.rfind("pty: /dev/pts/", 0), 0u) << line;

    CKIV* kiv = CKIV::getInstance();
    // substr(5) drops "pty: " and leaves the device path to connect to.
    ASSERT_EQ(kiv->connectUSB(line.substr(5).c_str()), 0);
    const unsigned char check[] = {MSG_VERSION_CHECK, 0x00, 0x01, 0x00};
    ASSERT_EQ(kiv->sendKIVMessage(check, 4), 0);
    const auto deadline = std::chrono::steady_clock::now() + 3000ms;
    // Polls the response store for up to three seconds, one millisecond at a time.
    while (kiv->isMessageStoreEmpty(MESSAGE_STORE_RESPONSE) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    const tKIVNGMessageData answer = kiv->getRecievedMessage(MESSAGE_STORE_RESPONSE);
    EXPECT_EQ(answer.frameBytes[0], 0xFE);
    EXPECT_EQ(answer.frameBytes[3], 1);
    // Bytes 3 and 4 carry the version given by --version, 1 and 31.
    EXPECT_EQ(answer.frameBytes[4], 31);
    EXPECT_EQ(kiv->esDisconnectUSB(), 0);

    // SIGTERM must end the program normally with exit status 0.
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    std::ifstream in(transcript);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The transcript gives direction, type, length and payload bytes in hex; 01 1F is the 1.31
    // answer.
    EXPECT_NE(text.find("pc->dev CE 1 00"), std::string::npos) << text;
    EXPECT_NE(text.find("dev->pc FE 2 01 1F"), std::string::npos) << text;
}

} // namespace
