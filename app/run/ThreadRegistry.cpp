/*
 * Keeps one worker-thread slot per key name, and starts, tracks and joins the threads in those
 * slots. entryFor finds the slot for a name or appends a new one. launch joins any earlier thread
 * in the slot before it starts the new body. The two joinAll forms wait for the slots, one without
 * a bound and one with a limit per thread; the destructor uses the unbounded form.
 */
#include "run/ThreadRegistry.h"

#include "platform/ThreadName.h"

namespace kivplus {

ThreadRegistry::~ThreadRegistry() { joinAll(); }

ThreadRegistry::Entry& ThreadRegistry::entryFor(const std::string& keyName)
{
    for (Entry& entry : entries_)
        if (entry.keyName == keyName)
            return entry;
    Entry& entry = entries_.emplace_back();
    entry.keyName = keyName;
    return entry;
}

void ThreadRegistry::join(Entry& entry)
{
    if (entry.thread.joinable())
        entry.thread.join();
}

void ThreadRegistry::launch(Entry& entry, const std::string& key, std::function<void()> body)
{
    join(entry);
    entry.runningKey = key;
    entry.ended.store(false);
    // The thread holds a reference to the slot, so the slot must stay in place until the thread
    // ends.
    entry.thread = std::thread([&entry, body = std::move(body)] {
        nameThisThread("key-runner");
        body();
        // This is set only after the body returns, so the bounded joinAll can tell a finished
        // thread from one whose join would block.
        entry.ended.store(true);
    });
}

void ThreadRegistry::joinAll(std::chrono::milliseconds limitPerThread)
{
    for (Entry& entry : entries_) {
        if (!entry.thread.joinable())
            continue;
        const auto deadline = std::chrono::steady_clock::now() + limitPerThread;
        while (!entry.ended.load() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // A thread still running at its deadline stays joinable and is not joined; a later launch
        // on the slot, or the unbounded joinAll, blocks on it.
        if (entry.ended.load())
            entry.thread.join();
    }
}

void ThreadRegistry::joinAll()
{
    for (Entry& entry : entries_)
        join(entry);
}

void ThreadRegistry::forEach(const std::function<void(Entry&)>& visit)
{
    for (Entry& entry : entries_)
        visit(entry);
}

} // namespace kivplus
