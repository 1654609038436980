// A store of received records: a ring of 4192 tKIVNGMessageData, allocated
// once. A full store loses its oldest record on append and counts it. A
// consumer can sleep until a record is stored instead of looking again and
// again.
#pragma once

#include "kiv/KIV.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace kiv {

class CMessageStore {
public:
    static constexpr std::size_t kCapacity = 4192;

    CMessageStore();
    CMessageStore(const CMessageStore&) = delete;
    CMessageStore& operator=(const CMessageStore&) = delete;

    // Stores a record and wakes the consumers waiting for one.
    void vAppend(const KIVCommon::tKIVNGMessageData& record);
    // Takes the oldest record; an empty store yields an all-zero record.
    KIVCommon::tKIVNGMessageData take();
    bool bIsEmpty() const { return mCount.load(std::memory_order_acquire) < 1; }
    std::size_t size() const { return mCount.load(std::memory_order_acquire); }
    // Records lost to a full store since it was made.
    std::uint64_t dropped() const { return mDropped.load(std::memory_order_relaxed); }

    // Sleeps until the store holds a record, vWake is called, or the time-out
    // passes. True when the store holds a record.
    bool bWait(std::chrono::milliseconds timeout);
    // Ends every wait in progress; a later wait is not affected.
    void vWake();

private:
    friend class CStoreBurst;
    void vAppendLocked(const KIVCommon::tKIVNGMessageData& record);   // mLock held

    std::mutex mLock;
    std::condition_variable mStored;
    std::uint64_t mWakes = 0;   // guarded by mLock
    std::atomic<std::uint64_t> mDropped{0};
    struct FreeSlots {
        void operator()(KIVCommon::tKIVNGMessageData* slots) const { std::free(slots); }
    };
    std::unique_ptr<KIVCommon::tKIVNGMessageData[], FreeSlots> mSlots;
    std::size_t mWrite = 0;
    std::size_t mRead = 0;
    std::atomic<std::size_t> mCount{0};
};

// The two stores, indexed by MESSAGE_STORE_TYPE.
struct CMessageStores {
    CMessageStore response;
    CMessageStore event;

    CMessageStore& operator[](KIVCommon::MESSAGE_STORE_TYPE type)
    {
        return type == KIVCommon::MESSAGE_STORE_EVENT ? event : response;
    }
};

// Files a burst of records (the frames of one read) into the stores: each
// store is locked from its first record to the end of the burst (the event
// store's lock always taken before the response store's), and its consumers
// are woken once, when the burst ends. So a consumer wakes to
// the whole burst instead of fighting the producer for the lock record by
// record.
class CStoreBurst {
public:
    explicit CStoreBurst(CMessageStores& stores) : mStores(stores) {}
    ~CStoreBurst();
    CStoreBurst(const CStoreBurst&) = delete;
    CStoreBurst& operator=(const CStoreBurst&) = delete;

    void vAppend(KIVCommon::MESSAGE_STORE_TYPE type, const KIVCommon::tKIVNGMessageData& record);

private:
    CMessageStores& mStores;
    std::unique_lock<std::mutex> mEventLock;
    std::unique_lock<std::mutex> mResponseLock;
};

} // namespace kiv
