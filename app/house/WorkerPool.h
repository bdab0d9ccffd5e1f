#pragma once

// Threads that run the work given them, each piece once, in the order given.
// A thread starts only when work comes and none is idle, up to the number
// asked for, so that a command that needs none starts none, and one that
// keeps a few busy starts a few (each thread keeps memory of its own).

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace house_tool {

class WorkerPool {
public:
    explicit WorkerPool(unsigned threads) noexcept : m_nThreads(threads) {}
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    WorkerPool(WorkerPool&&) = delete;
    WorkerPool& operator=(WorkerPool&&) = delete;
    // Drops the work not begun, and waits for the work begun.
    ~WorkerPool();

    // The threads it may run work on.
    [[nodiscard]] unsigned Threads() const noexcept { return m_nThreads; }

    // Runs `work` on a thread of the pool, starting one where none is idle.
    // Throws std::system_error where the system gives none at all.
    void Submit(std::function<void()> work);

private:
    void Work();

    unsigned m_nThreads;
    // The threads started and waiting for work, or about to.
    std::size_t m_nIdle = 0;
    std::mutex m_mutex;
    std::condition_variable m_workCame;
    std::deque<std::function<void()>> m_work;
    bool m_closing = false;
    std::vector<std::thread> m_threads;
};

} // namespace house_tool
