#ifndef USBEVENTHANDLER_H
#define USBEVENTHANDLER_H

#include "kivmfpcomm_global.h"

#include <QThread>
#include <atomic>

struct libusb_context;

// Runs libusb's event handling for one context in rounds of 100 ms, so that
// hot-plug callbacks registered on that context are delivered. The context is
// not owned and must outlive the thread.
class KIVMFPCOMM_EXPORT UsbEventHandler : public QThread
{
    Q_OBJECT
public:
    explicit UsbEventHandler(libusb_context *context, QObject *parent = nullptr);
    ~UsbEventHandler() override;

    // Clears the stop request before a (re)start.
    void clearStop();
    // Asks the thread to end and wakes a pending event wait so it ends at once.
    void requestStop();
    // requestStop(), then waits at most `timeoutMs` for the thread to end.
    // Safe to call from the event thread itself (it then does not wait).
    bool stopAndWait(int timeoutMs);

    static constexpr int EventRoundMs = 100;

protected:
    void run() override;

private:
    libusb_context *context;
    std::atomic<bool> stopFlag{false};
};

#endif // USBEVENTHANDLER_H
