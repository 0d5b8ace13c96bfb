#ifndef POOLWAIT_H
#define POOLWAIT_H

// Work that blocks (a ping, the check of the remembered devices) runs on the
// global thread pool while the calling UI thread waits in short event-loop
// steps, so that windows keep painting and timers keep firing. The task says
// it has ended through an atomic flag that the waiter polls.

#include <QString>
#include <atomic>
#include <functional>

namespace poolWait {

inline constexpr int kStepMs = 300;

// Waits in 300 ms event-loop steps until done is set (each step logged);
// once the program is closing, quietly in short blocking steps.
void untilDone(const std::atomic<bool> &done);

// Clears done, starts task on the global thread pool (the task sets done
// when it ends, on every path) and waits until it has.
void run(std::atomic<bool> &done, std::function<void()> task);

// wekCommon::isPingOk(address) run on the pool while the caller waits.
bool isPingOk(const QString &address);

} // namespace poolWait

#endif // POOLWAIT_H
