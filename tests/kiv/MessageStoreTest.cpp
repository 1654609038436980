// The two stores of received records.
#include "link/MessageStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

using namespace KIVCommon;
using namespace std::chrono_literals;

namespace {

// Gives each record a distinct 4-byte number at frameBytes[3..6], with byte 2 as its length and
// byte 0 set to 0xF1. Everything else is zeroed, so records can be compared with memcmp.
tKIVNGMessageData numbered(std::uint32_t n)
{
    tKIVNGMessageData record;
    std::memset(&record, 0, sizeof record);
    record.frameBytes[0] = 0xF1;
    record.frameBytes[2] = sizeof n;
    std::memcpy(record.frameBytes + 3, &n, sizeof n);
    return record;
}

std::uint32_t numberOf(const tKIVNGMessageData& record)
{
    std::uint32_t n = 0;
    std::memcpy(&n, record.frameBytes + 3, sizeof n);
    return n;
}

TEST(MessageStore, EmptyStoreYieldsAnAllZeroRecord)
{
    kiv::CMessageStore store;
    EXPECT_TRUE(store.bIsEmpty());
    // An empty store still returns a record, filled with zeros.
    const tKIVNGMessageData record = store.take();
    const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
    EXPECT_TRUE(std::all_of(bytes, bytes + sizeof record, [](unsigned char b) { return b == 0; }));
}

TEST(MessageStore, OverflowKeepsTheLast4192InOrder)
{
    kiv::CMessageStore store;
    // 4193 records go into a 4192-record ring. The oldest one, number 0, is dropped, and 1 through
    // 4192 come out in order.
    for (std::uint32_t n = 0; n < 4193; ++n)
        store.vAppend(numbered(n));
    EXPECT_EQ(store.size(), 4192u);
    for (std::uint32_t n = 1; n <= 4192; ++n)
        ASSERT_EQ(numberOf(store.take()), n);
    EXPECT_TRUE(store.bIsEmpty());

    // The ring keeps working after wrapping.
    store.vAppend(numbered(7));
    EXPECT_EQ(numberOf(store.take()), 7u);
}

TEST(MessageStore, ConcurrentWriterAndReaderLoseNothingBelowCapacity)
{
    kiv::CMessageStore store;
    constexpr std::uint32_t kCount = 20000;
    // The writer pauses at 4000 records, below the capacity, so nothing is dropped. The reader
    // must then see 0 to 19999 in strict order.
    std::thread writer([&] {
        for (std::uint32_t n = 0; n < kCount; ++n) {
            while (store.size() >= 4000)
                std::this_thread::yield();
            store.vAppend(numbered(n));
        }
    });
    std::uint32_t expected = 0;
    while (expected < kCount) {
        if (store.bIsEmpty()) {
            std::this_thread::yield();
            continue;
        }
        ASSERT_EQ(numberOf(store.take()), expected);
        ++expected;
    }
    writer.join();
}

TEST(MessageStore, RecordsComeOutWholeWithNothingPastTheirContent)
{
    kiv::CMessageStore store;
    // A long frame leaves its bytes in the slot it passed through.
    tKIVNGMessageData longFrame = numbered(1);
    // Length bytes 0x07 0xFD give 0x7FD content bytes. The number fills bytes 3 to 6 and the 0xAB
    // fill runs from byte 7 up to byte 0x7FF. Passing this record through every slot leaves those
    // bytes behind in each one.
    longFrame.frameBytes[1] = 0x07;
    longFrame.frameBytes[2] = 0xFD;
    std::memset(longFrame.frameBytes + 7, 0xAB, 0x7FD - 4);
    for (std::size_t n = 0; n < kiv::CMessageStore::kCapacity; ++n) {
        store.vAppend(longFrame);
        store.take();
    }
    const tKIVNGMessageData frame = numbered(2);
    tKIVNGMessageData uds;
    // A UDS record filled with 0x5C must come back whole, every byte. The short numbered frame
    // must come back with zeros past its content, not the 0xAB left in the slot.
    std::memset(&uds, 0x5C, sizeof uds);
    uds.messageKind = MESSAGE_KIND_UDS_RESPONSE;
    const tKIVNGMessageData* const sentRecords[] = {&longFrame, &frame, &uds};
    for (const tKIVNGMessageData* sent : sentRecords) {
        store.vAppend(*sent);
        const tKIVNGMessageData taken = store.take();
        EXPECT_EQ(std::memcmp(&taken, sent, sizeof taken), 0) << "kind " << sent->messageKind;
    }
}

TEST(MessageStore, OverflowCountsEveryLostRecord)
{
    kiv::CMessageStore store;
    for (std::uint32_t n = 0; n < 4192; ++n)
        store.vAppend(numbered(n));
    EXPECT_EQ(store.dropped(), 0u);
    // Each append to a full store adds one to dropped: five appends past 4192 give 5.
    for (std::uint32_t n = 0; n < 5; ++n)
        store.vAppend(numbered(n));
    EXPECT_EQ(store.dropped(), 5u);
    // Taking records makes room; the count of what was lost stays.
    store.take();
    // Once a take has made room, the append is stored and the drop count is not reset.
    store.vAppend(numbered(9));
    EXPECT_EQ(store.dropped(), 5u);
}

TEST(MessageStore, WaitEndsWhenARecordIsStoredOnAWakeOrAtTheTimeOut)
{
    using Clock = std::chrono::steady_clock;
    kiv::CMessageStore store;

    auto start = Clock::now();
    // With nothing stored and no wake, bWait returns false only after the full 30 ms.
    EXPECT_FALSE(store.bWait(30ms));
    EXPECT_GE(Clock::now() - start, 30ms);

    start = Clock::now();
    std::thread writer([&] {
        std::this_thread::sleep_for(20ms);
        store.vAppend(numbered(1));
    });
    // The append from the other thread, about 20 ms in, ends the 10 s wait early with true.
    EXPECT_TRUE(store.bWait(10s));
    EXPECT_LT(Clock::now() - start, 5s);
    writer.join();
    // A store that holds a record does not wait at all.
    EXPECT_TRUE(store.bWait(10s));
    store.take();

    // A wake ends the wait in progress and leaves later ones alone.
    std::atomic<bool> woken{false};
    std::thread waker([&] {
        while (!woken.load()) {
            store.vWake();
            std::this_thread::sleep_for(5ms);
        }
    });
    start = Clock::now();
    // The waker keeps calling vWake until this wait has ended. The wait returns false because no
    // record was stored.
    EXPECT_FALSE(store.bWait(10s));
    EXPECT_LT(Clock::now() - start, 5s);
    woken = true;
    waker.join();
    start = Clock::now();
    // After the waker has stopped, a new wait runs its full 20 ms, so earlier wakes were not saved
    // up for it.
    EXPECT_FALSE(store.bWait(20ms));
    EXPECT_GE(Clock::now() - start, 20ms);
}

} // namespace
