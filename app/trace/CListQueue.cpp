/*
 * Each call takes lock_ once; pushAll and popAll move whole bursts so that the two threads seldom
 * meet on the lock.
 */
#include "trace/CListQueue.h"

namespace kivplus {

void CListQueue::push(std::unique_ptr<CTraceData> record)
{
    std::lock_guard guard(lock_);
    list_.push_back(std::move(record));
}

void CListQueue::pushAll(std::vector<std::unique_ptr<CTraceData>>& records)
{
    {
        std::lock_guard guard(lock_);
        for (auto& record : records)
            list_.push_back(std::move(record));
    }
    // Clears the moved-from null pointers outside the lock, keeping the locked span short.
    records.clear();
}

std::deque<std::unique_ptr<CTraceData>> CListQueue::popAll()
{
    std::deque<std::unique_ptr<CTraceData>> all;
    std::lock_guard guard(lock_);
    // Swapping takes the whole list in constant time under the lock.
    all.swap(list_);
    return all;
}

bool CListQueue::isEmpty() const
{
    std::lock_guard guard(lock_);
    return list_.empty();
}

std::size_t CListQueue::count() const
{
    std::lock_guard guard(lock_);
    return list_.size();
}

void CListQueue::clear()
{
    std::lock_guard guard(lock_);
    list_.clear();
}

} // namespace kivplus
