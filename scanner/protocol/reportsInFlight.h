#ifndef REPORTSINFLIGHT_H
#define REPORTSINFLIGHT_H

// Device-state results a worker thread hands over through queued signals.
// The receiving slot owns and frees each one; a result still queued when the
// receiver shuts down would be lost with its event, so the worker notes each
// result as it sends it, the slot takes it back, and the shutdown frees what
// never arrived.

#include <QMutex>
#include <QMutexLocker>
#include <QSet>

template <typename Result>
class reportsInFlight
{
public:
    ~reportsInFlight() { freeAll(); }

    // On the sending thread, before the result is emitted.
    void note(Result *result)
    {
        if (!result)
            return;
        QMutexLocker lock(&mutex);
        results.insert(result);
    }

    // In the slot: true when the result is the slot's to use and free; false
    // when the shutdown freed it already (then it must not be touched).
    bool take(Result *result)
    {
        if (!result)
            return true;
        QMutexLocker lock(&mutex);
        return results.remove(result);
    }

    // After the sending thread has ended.
    void freeAll()
    {
        QMutexLocker lock(&mutex);
        qDeleteAll(results);
        results.clear();
    }

private:
    QMutex mutex;
    QSet<Result *> results;
};

#endif // REPORTSINFLIGHT_H
