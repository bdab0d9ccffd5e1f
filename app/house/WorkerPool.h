#pragma once

// Threads that run the work given them, each piece once, in the order given.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace house_tool {

class WorkerPool {
public:
    explicit WorkerPool(unsigned threads);
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    WorkerPool(WorkerPool&&) = delete;
    WorkerPool& operator=(WorkerPool&&) = delete;
    // Drops the work not begun, and waits for the work begun.
    ~WorkerPool();

    void Submit(std::function<void()> work);

private:
    void Work();

    std::mutex m_mutex;
    std::condition_variable m_workCame;
    std::deque<std::function<void()>> m_work;
    bool m_closing = false;
    std::vector<std::thread> m_threads;
};

} // namespace house_tool
