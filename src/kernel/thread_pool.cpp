/*
 * Worker threads take tasks from a shared queue in order of submission and run them outside the
 * lock. One mutex guards the queue, the unfinished count, the first failure and the stop flag. The
 * count rises on submit and falls only when a task has ended, so wait_all also covers tasks
 * already taken off the queue.
 */
#include "kernel/thread_pool.hpp"

#include <algorithm>
#include <utility>

namespace korvel::kernel {

ThreadPool::ThreadPool() : ThreadPool(std::thread::hardware_concurrency()) {}

ThreadPool::ThreadPool(std::size_t threads) {
    // hardware_concurrency() may return 0 when the number is unknown.
    threads = std::max<std::size_t>(threads, 1);
    workers_.reserve(threads);
    for (std::size_t i = 0; i < threads; ++i) workers_.emplace_back([this] { work(); });
}

ThreadPool::~ThreadPool() { shutdown(); }

void ThreadPool::submit(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        if (!stopping_) {
            tasks_.push_back(std::move(task));
            ++unfinished_;
            task_ready_.notify_one();
            return;
        }
    }
    // Runs without the lock and outside the count, so an exception goes straight to the caller and
    // not to wait_all().
    task();
}

void ThreadPool::wait_all() {
    std::unique_lock lock(mutex_);
    all_done_.wait(lock, [this] { return unfinished_ == 0; });
    // The exchange empties the slot, so the next wait does not report this failure again.
    if (first_failure_) std::rethrow_exception(std::exchange(first_failure_, nullptr));
}

void ThreadPool::shutdown() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    task_ready_.notify_all();
    for (std::thread& worker : workers_)
        if (worker.joinable()) worker.join();
}

bool ThreadPool::is_running() const {
    std::lock_guard lock(mutex_);
    return !stopping_;
}

void ThreadPool::work() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            task_ready_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
            // A stop request alone does not end a worker; it first helps to empty the queue.
            if (tasks_.empty()) return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        // Whatever a task throws is carried to the waiter, which rethrows it.
        std::exception_ptr failure;
        try {
            task();
        } catch (...) {
            failure = std::current_exception();
        }
        std::lock_guard lock(mutex_);
        if (failure && !first_failure_) first_failure_ = failure;
        if (--unfinished_ == 0) all_done_.notify_all();
    }
}

}  // namespace korvel::kernel
