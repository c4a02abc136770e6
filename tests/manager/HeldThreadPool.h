#pragma once

#include <QSemaphore>
#include <QThreadPool>

#include <memory>
#include <utility>

// Holds the global thread pool's one thread with a task of its own until
// released, so that every switch of a pipeline to PLAYING or NULL handed to
// the pool stays queued and none has begun.
class HeldThreadPool
{
public:
    HeldThreadPool()
        : m_previousMax(QThreadPool::globalInstance()->maxThreadCount())
    {
        QThreadPool::globalInstance()->setMaxThreadCount(1);
        QThreadPool::globalInstance()->start([started = m_started, release = m_release] {
            started->release();
            release->acquire();
        });
    }
    ~HeldThreadPool() { release(); }
    HeldThreadPool(const HeldThreadPool&) = delete;
    HeldThreadPool& operator=(const HeldThreadPool&) = delete;

    // The task holds the thread (once the tasks running before it ended).
    bool held() { return m_started->tryAcquire(1, 10000); }
    // Lets the tasks queued so far run, one after the other, and holds the
    // thread again behind them: a task queued after this call stays queued.
    void holdAgainAfterQueued()
    {
        if (m_released)
            return;
        auto started = std::make_shared<QSemaphore>();
        auto release = std::make_shared<QSemaphore>();
        QThreadPool::globalInstance()->start([started, release] {
            started->release();
            release->acquire();
        });
        std::exchange(m_release, release)->release();
        m_started = started;
    }
    void release()
    {
        if (m_released)
            return;
        m_released = true;
        m_release->release();
        QThreadPool::globalInstance()->setMaxThreadCount(m_previousMax);
    }

private:
    const int m_previousMax;
    std::shared_ptr<QSemaphore> m_started = std::make_shared<QSemaphore>();
    std::shared_ptr<QSemaphore> m_release = std::make_shared<QSemaphore>();
    bool m_released = false;
};
