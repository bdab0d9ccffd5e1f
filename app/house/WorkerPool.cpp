/*
 * Hands queued work to threads started on demand: Submit and the threads' loop in Work share the
 * queue, the idle count and the closing flag under one mutex.
 */
#include "app/house/WorkerPool.h"

#include <system_error>
#include <utility>

namespace house_tool {

WorkerPool::~WorkerPool()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_closing = true;
        m_work.clear();
    }
    m_workCame.notify_all();
    for (std::thread& thread : m_threads) {
        thread.join();
    }
}

void WorkerPool::Submit(std::function<void()> work)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_work.push_back(std::move(work));
        // Queued work may already be spoken for by threads yet to wake: with one idle and two
        // pieces queued, 2 > 1 starts another.
        if (m_work.size() > m_nIdle && m_threads.size() < m_nThreads) {
            try {
                m_threads.emplace_back([this] { Work(); });
                ++m_nIdle;
            } catch (const std::system_error&) {
                // The threads there are do the work; without any, it is not
                // taken.
                if (m_threads.empty()) {
                    // The lock is still held, so the last piece is the one just pushed.
                    m_work.pop_back();
                    throw;
                }
            }
        }
    }
    m_workCame.notify_one();
}

void WorkerPool::Work()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_workCame.wait(lock, [this] { return m_closing || !m_work.empty(); });
        // Checked before the queue is touched, since closing empties it.
        if (m_closing) {
            return;
        }
        std::function<void()> work = std::move(m_work.front());
        m_work.pop_front();
        --m_nIdle;
        lock.unlock();
        // Must not throw: an exception leaving a thread ends the program.
        work();
        // What the work holds goes before the lock is taken again.
        work = nullptr;
        lock.lock();
        ++m_nIdle;
    }
}

} // namespace house_tool
