#include "link/MessageStore.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>

namespace kiv {

static_assert(std::is_trivially_copyable_v<KIVCommon::tKIVNGMessageData>);

namespace {

// The leading bytes of a record that carry its content: for a device frame its
// kind, header and payload, a few dozen bytes of the 4 KB record. Only those
// travel through the store, which keeps a fast stream of frames in the cache.
std::size_t usedBytes(const KIVCommon::tKIVNGMessageData& record)
{
    using namespace KIVCommon;
    if (record.messageKind != MESSAGE_KIND_DEVICE_FRAME)
        return sizeof record;
    const std::size_t length = std::size_t(record.frameBytes[1]) << 8 | record.frameBytes[2];
    return offsetof(tKIVNGMessageData, frameBytes) +
           std::min<std::size_t>(kFrameHeaderSize + length, sizeof record.frameBytes);
}

} // namespace

// calloc: the zeroed slots cost no memory until records are written to them.
CMessageStore::CMessageStore()
    : mSlots(static_cast<KIVCommon::tKIVNGMessageData*>(std::calloc(kCapacity, sizeof(KIVCommon::tKIVNGMessageData))))
{
    if (!mSlots)
        throw std::bad_alloc();
}

void CMessageStore::vAppend(const KIVCommon::tKIVNGMessageData& record)
{
    {
        std::lock_guard guard(mLock);
        vAppendLocked(record);
    }
    // Costs no system call while nobody waits.
    mStored.notify_all();
}

void CMessageStore::vAppendLocked(const KIVCommon::tKIVNGMessageData& record)
{
    std::memcpy(&mSlots[mWrite], &record, usedBytes(record));
    mWrite = (mWrite + 1) % kCapacity;
    if (mCount.load(std::memory_order_relaxed) == kCapacity) {
        mRead = (mRead + 1) % kCapacity;
        mDropped.fetch_add(1, std::memory_order_relaxed);
    } else {
        mCount.fetch_add(1, std::memory_order_release);
    }
}

bool CMessageStore::bWait(std::chrono::milliseconds timeout)
{
    std::unique_lock guard(mLock);
    const std::uint64_t wakes = mWakes;
    mStored.wait_for(guard, timeout,
                     [&] { return mWakes != wakes || mCount.load(std::memory_order_relaxed) > 0; });
    return mCount.load(std::memory_order_relaxed) > 0;
}

void CMessageStore::vWake()
{
    {
        std::lock_guard guard(mLock);
        ++mWakes;
    }
    mStored.notify_all();
}

KIVCommon::tKIVNGMessageData CMessageStore::take()
{
    KIVCommon::tKIVNGMessageData record;
    std::lock_guard guard(mLock);
    if (mCount.load(std::memory_order_relaxed) == 0) {
        std::memset(&record, 0, sizeof record);
        return record;
    }
    // The bytes past a record's content were never copied in: they read 0.
    const std::size_t used = usedBytes(mSlots[mRead]);
    std::memcpy(&record, &mSlots[mRead], used);
    std::memset(reinterpret_cast<unsigned char*>(&record) + used, 0, sizeof record - used);
    mRead = (mRead + 1) % kCapacity;
    mCount.fetch_sub(1, std::memory_order_release);
    return record;
}

CStoreBurst::~CStoreBurst()
{
    const bool events = mEventLock.owns_lock();
    const bool responses = mResponseLock.owns_lock();
    if (events)
        mEventLock.unlock();
    if (responses)
        mResponseLock.unlock();
    if (events)
        mStores.event.mStored.notify_all();
    if (responses)
        mStores.response.mStored.notify_all();
}

void CStoreBurst::vAppend(KIVCommon::MESSAGE_STORE_TYPE type, const KIVCommon::tKIVNGMessageData& record)
{
    CMessageStore& store = mStores[type];
    const bool event = &store == &mStores.event;
    std::unique_lock<std::mutex>& lock = event ? mEventLock : mResponseLock;
    if (!lock.owns_lock()) {
        // Always the event store's lock first: a burst that held the response
        // store's alone lets it go for a moment to take both in that order.
        if (event && mResponseLock.owns_lock()) {
            mResponseLock.unlock();
            mEventLock = std::unique_lock(mStores.event.mLock);
            mResponseLock.lock();
        } else {
            lock = std::unique_lock(store.mLock);
        }
    }
    store.vAppendLocked(record);
}

} // namespace kiv
