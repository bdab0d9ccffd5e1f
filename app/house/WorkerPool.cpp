#include "app/house/WorkerPool.h"

#include <utility>

namespace house_tool {

WorkerPool::WorkerPool(unsigned threads)
{
    m_threads.reserve(threads);
    for (unsigned thread = 0; thread < threads; ++thread) {
        m_threads.emplace_back([this] { Work(); });
    }
}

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
    }
    m_workCame.notify_one();
}

void WorkerPool::Work()
{
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_workCame.wait(lock, [this] { return m_closing || !m_work.empty(); });
            if (m_closing) {
                return;
            }
            work = std::move(m_work.front());
            m_work.pop_front();
        }
        work();
    }
}

} // namespace house_tool
