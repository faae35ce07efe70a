#pragma once

// A fixed set of worker threads serving one shared task queue.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace korvel::kernel {

class ThreadPool {
public:
    // The number of hardware threads, at least 1.
    ThreadPool();
    // At least one worker, also for 0.
    explicit ThreadPool(std::size_t threads);
    // Finishes the queued tasks, then ends and joins every worker.
    ~ThreadPool();

    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // Queues a task. After shutdown() the task runs at once on the calling thread,
    // so that no submitted work is lost.
    void submit(std::function<void()> task);
    // Returns when every task submitted so far has finished. When tasks failed,
    // rethrows the first failure since the previous wait_all() (the others are
    // dropped).
    void wait_all();
    std::size_t thread_count() const { return workers_.size(); }
    // Lets the queued tasks finish and joins the workers; later calls do nothing.
    void shutdown();
    bool is_running() const;

private:
    void work();

    std::vector<std::thread> workers_;
    mutable std::mutex mutex_;
    std::condition_variable task_ready_;
    std::condition_variable all_done_;
    std::deque<std::function<void()>> tasks_;
    std::size_t unfinished_ = 0;
    std::exception_ptr first_failure_;
    bool stopping_ = false;
};

}  // namespace korvel::kernel
