/*
 * Runs one operation at a time on a single worker thread; start replaces a thread that has already
 * ended, and wait or the destructor joins it.
 */
#include "device/DeviceJob.h"

#include <system_error>

namespace kivplus {

DeviceJob::~DeviceJob() { wait(); }

bool DeviceJob::start(std::function<bool()> operation, std::function<void(bool)> finished)
{
    std::lock_guard guard(lock_);
    // running_ is set before the thread exists, so isRunning is true at once; it is reset if the
    // thread cannot be created.
    if (running_.load() || !operation)
        return false;
    if (worker_.joinable())
        worker_.join();
    running_.store(true);
    try {
        worker_ = std::thread([this, operation = std::move(operation), finished = std::move(finished)] {
            const bool succeeded = operation();
            // running_ is cleared before finished runs, so isRunning already reads false inside
            // the callback.
            running_.store(false);
            if (finished)
                finished(succeeded);
        });
    } catch (const std::system_error&) {
        running_.store(false);
        return false;
    }
    return true;
}

void DeviceJob::wait()
{
    std::lock_guard guard(lock_);
    if (worker_.joinable())
        worker_.join();
}

} // namespace kivplus
