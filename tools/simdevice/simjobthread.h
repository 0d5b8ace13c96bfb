#ifndef KIVSIM_SIMJOBTHREAD_H
#define KIVSIM_SIMJOBTHREAD_H

#include <QMutex>
#include <QThread>
#include <functional>
#include <memory>

namespace kivsim {

// One job of the simulated device (a push, a flood) on a thread of its own,
// so the caller's event loop, where the code under test lives, keeps
// running; the job's result is kept for the caller.
template <typename Result>
class SimJob
{
public:
    using Work = std::function<void(Result *)>;

    SimJob() = default;
    ~SimJob() { wait(-1); }
    SimJob(const SimJob &) = delete;
    SimJob &operator=(const SimJob &) = delete;

    // False while the previous job still runs.
    bool start(Work work)
    {
        if (!isFinished())
            return false;
        m_thread = std::make_unique<Thread>(std::move(work));
        m_thread->start();
        return true;
    }
    bool isFinished() const { return !m_thread || m_thread->isFinished(); }
    // timeoutMs < 0: without a limit.
    bool wait(int timeoutMs)
    {
        if (!m_thread)
            return true;
        return timeoutMs < 0 ? m_thread->wait() : m_thread->wait(ulong(timeoutMs));
    }
    Result result() const { return m_thread ? m_thread->result() : Result(); }

private:
    class Thread : public QThread
    {
    public:
        explicit Thread(Work work) : m_work(std::move(work)) {}
        Result result() const
        {
            QMutexLocker lock(&m_mutex);
            return m_result;
        }

    protected:
        void run() override
        {
            Result r;
            m_work(&r);
            QMutexLocker lock(&m_mutex);
            m_result = r;
        }

    private:
        Work m_work;
        mutable QMutex m_mutex;
        Result m_result;
    };

    std::unique_ptr<Thread> m_thread;
};

} // namespace kivsim

#endif
