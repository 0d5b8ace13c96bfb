#include "signalClose.h"

#include "common/hiddenTemporaries.h"
#include "common/kivLog.h"

#include <QObject>
#include <QSocketNotifier>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

const int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int kCutShortBase = 128;
constexpr int kLongestHoldMs = 60000;

int wakePipe[2] = {-1, -1};
std::atomic<int> signalCount{0};
std::atomic<int> firstSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "used in a signal handler");

extern "C" void onCloseSignal(int signal)
{
    const int savedErrno = errno;
    if (signalCount.fetch_add(1) == 0) {
        firstSignal.store(signal);
        const char number = char(signal);
        // A full pipe needs no second byte: one wakes the reader.
        [[maybe_unused]] const ssize_t written = ::write(wakePipe[1], &number, 1);
    } else {
        // The close is under way and a second signal came: end now.
        hiddenTemporaries::removeAllNow();
        ::_exit(kCutShortBase + signal);
    }
    errno = savedErrno;
}

// KIV_TEST_HOLD_CLOSE_MS (see testSeam.h): the close starts only this long
// after the signal, so that a second signal surely finds it under way.
void holdTheCloseForTests()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("KIV_TEST_HOLD_CLOSE_MS", &ok);
    if (!ok || ms <= 0)
        return;
    KIV_LOG_WARN("close held for {} ms", std::min(ms, kLongestHoldMs));
    QThread::msleep(static_cast<unsigned long>(std::min(ms, kLongestHoldMs)));
}

} // namespace

bool signalClose::install(QObject *context, std::function<void(int signal)> close)
{
    if (wakePipe[0] >= 0)
        return false;
    if (::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        KIV_LOG_ERROR("no pipe for the close signals: {}", std::strerror(errno));
        return false;
    }
    auto *notifier = new QSocketNotifier(wakePipe[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [notifier, close = std::move(close)] {
        char number = 0;
        while (::read(wakePipe[0], &number, 1) > 0) {
        }
        if (!notifier->isEnabled())
            return;
        // Once: later signals are the handler's.
        notifier->setEnabled(false);
        const int signal = firstSignal.load();
        KIV_LOG_WARN("signal {} ({}): closing", signal, strsignal(signal));
        holdTheCloseForTests();
        if (close)
            close(signal);
    });

    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = onCloseSignal;
    sigemptyset(&action.sa_mask);
    // Calls the handler interrupts go on; the main thread's loop notices the pipe.
    action.sa_flags = SA_RESTART;
    bool installed = true;
    for (int signal : kSignals) {
        if (::sigaction(signal, &action, nullptr) != 0) {
            KIV_LOG_ERROR("handler for signal {} not installed: {}", signal, std::strerror(errno));
            installed = false;
        }
    }
    return installed;
}

int signalClose::received()
{
    return firstSignal.load();
}

int signalClose::cutShortStatus()
{
    return kCutShortBase + received();
}
