#pragma once

#include "trace/CTraceData.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace kivplus {

// The locked first-in first-out list between the trace conversion and
// distribution threads. Whoever pops a record owns it. Both sides move whole
// bursts under one lock, so that they seldom meet on it.
class CListQueue {
public:
    void push(std::unique_ptr<CTraceData> record);
    // Appends every record of `records` in order and leaves it empty.
    void pushAll(std::vector<std::unique_ptr<CTraceData>>& records);
    // Every queued record, oldest first; the queue is left empty.
    std::deque<std::unique_ptr<CTraceData>> popAll();
    bool isEmpty() const;
    std::size_t count() const;
    void clear();                        // drops every queued record

private:
    mutable std::mutex lock_;
    std::deque<std::unique_ptr<CTraceData>> list_;
};

} // namespace kivplus
