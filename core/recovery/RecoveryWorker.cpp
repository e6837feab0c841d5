/*
 * Runs posted jobs one at a time, in the order posted, on a thread the worker owns. The queue and
 * both flags are shared under one mutex, which is released while a job runs, so a job may itself
 * post another.
 */
#include "Recovery.h"

#include "Error.h"

namespace Recovery {

Worker::Worker() : thread_([this] { run(); }) {}

Worker::~Worker()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void Worker::post(std::function<void()> job)
{
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void Worker::drain()
{
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

bool Worker::idle()
{
    std::lock_guard lock(mutex_);
    return jobs_.empty() && !busy_;
}

void Worker::run()
{
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        // Stopping alone does not end the loop: queued jobs run first, and the destructor's join
        // waits for them.
        if (jobs_.empty()) break;
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        lock.unlock();
        try {
            job();
        } catch (const std::exception& error) {
            logProblem("recovery file", error.what());
        }
        // What the job captured is destroyed here, outside the lock and before busy_ clears, so
        // drain() returns only after it is gone.
        job = nullptr;
        lock.lock();
        busy_ = false;
        if (jobs_.empty()) idle_.notify_all();
    }
}


}  // namespace Recovery
