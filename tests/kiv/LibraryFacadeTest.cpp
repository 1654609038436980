// The exported facade without a device, and after its core is gone.
#include "kiv/KIV.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <cstring>

using namespace KIVCommon;

namespace {

TEST(LibraryFacade, AnswersWithoutAConnection)
{
    // The getInstance() call hands back the same object every time.
    CKIV* kiv = CKIV::getInstance();
    ASSERT_EQ(kiv, CKIV::getInstance());
    EXPECT_FALSE(kiv->isUSBActive());
    // Without an open port, every call that needs the device answers 51, including a connect to a
    // port that does not exist.
    EXPECT_EQ(kiv->esDisconnectUSB(), 51);
    EXPECT_EQ(kiv->connectUSB("/dev/kiv-no-such-port"), 51);
    EXPECT_FALSE(kiv->isUSBActive());
    char reason[64];
    // The reason saved by the failed connect is copied out and cut to the buffer. A 12-byte buffer
    // holds the 11 characters of "cannot open" and its terminator.
    EXPECT_EQ(kiv->esGetLastOpenError(reason, sizeof reason), 0);
    EXPECT_STREQ(reason, "cannot open /dev/kiv-no-such-port: No such file or directory");
    EXPECT_EQ(kiv->esGetLastOpenError(reason, 12), 0);
    EXPECT_STREQ(reason, "cannot open");
    // A null buffer or a zero size gives 56 and copies nothing.
    EXPECT_EQ(kiv->esGetLastOpenError(nullptr, 10), 56);
    EXPECT_EQ(kiv->esGetLastOpenError(reason, 0), 56);

    const tCANData frame{0x123, 2, {1, 2}};
    EXPECT_EQ(kiv->sendCANMessage(0, &frame, 0), 51);
    EXPECT_EQ(kiv->sendCANMessage(0, nullptr, 0, 1, 2), 51);
    const unsigned char bytes[] = {0xCE, 0x00, 0x01, 0x00};
    EXPECT_EQ(kiv->sendKIVMessage(bytes, 4), 51);

    unsigned char* out = nullptr;
    // Processing needs no port: the call returns 0 and leaves the output pointer null.
    EXPECT_EQ(kiv->processingKIVMessage(bytes, &out), 0);
    EXPECT_EQ(out, nullptr);

    for (auto store : {MESSAGE_STORE_RESPONSE, MESSAGE_STORE_EVENT}) {
        EXPECT_TRUE(kiv->isMessageStoreEmpty(store));
        // Reading from an empty store gives an all-zero record.
        const tKIVNGMessageData record = kiv->getRecievedMessage(store);
        EXPECT_EQ(record.messageKind, 0);
        EXPECT_EQ(record.frameBytes[0], 0);
    }
}

// Deletes the instance, then checks every member's answer without a core.
int useAfterDelete()
{
    // After the delete, getInstance still returns an object whose members all answer as if no core
    // were present.
    CKIV::getInstance()->vDeleteInstance();
    CKIV* kiv = CKIV::getInstance();
    const tCANData frame{0x123, 2, {1, 2}};
    const unsigned char bytes[] = {0xCE, 0x00, 0x01, 0x00};
    tSPRequest request{};
    tUDSInformation info{};
    char path[] = "none";
    const tKIVNGMessageData record = kiv->getRecievedMessage(MESSAGE_STORE_EVENT);
    const auto* raw = reinterpret_cast<const unsigned char*>(&record);
    // The event record is checked byte for byte, so padding must be zero as well.
    const bool zero = std::all_of(raw, raw + sizeof record, [](unsigned char b) { return b == 0; });
    kiv->vRunSequenceData();
    kiv->vProcessingUDSMessage(record);
    // Connect is refused even for "/dev/ptmx", which exists. The last-error call answers 51 and
    // leaves an empty string in the buffer.
    const bool ok = kiv->connectUSB("/dev/ptmx") == 51 && kiv->esDisconnectUSB() == 51 && !kiv->isUSBActive()
        && kiv->sendKIVMessage(bytes, 4) == 51 && kiv->sendCANMessage(0, &frame, 0) == 51
        && kiv->sendCANMessage(0, &frame, 0, 0, 0) == 51 && kiv->processingKIVMessage(bytes, nullptr) == 0
        && kiv->isMessageStoreEmpty(MESSAGE_STORE_RESPONSE) && zero && kiv->enqueueUDSMessage(frame) == 51
        && kiv->sendUDSRequestMessage(0, request) == 51 && kiv->tesSetUdsSequence(path, info) == 51
        && !kiv->bIsUdsDownloadRunning() && kiv->esGetLastOpenError(path, sizeof path) == 51 && path[0] == '\0';
    return ok ? 0 : 1;
}

// vDeleteInstance ends the library core for the whole process, so it runs in
// a child process.
TEST(LibraryFacadeDeathTest, AfterDeleteInstanceEveryMemberAnswersWithoutCore)
{
    // The "threadsafe" death-test style runs the test binary again in the child instead of forking
    // the current process. Exit code 0 means every check in useAfterDelete held.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(useAfterDelete()), testing::ExitedWithCode(0), "");
}

} // namespace
