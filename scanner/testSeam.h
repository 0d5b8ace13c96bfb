#ifndef TESTSEAM_H
#define TESTSEAM_H

#include <QObject>
#include <QString>

class QTimer;
class QWidget;

// Lets automated runs of the program get past its message boxes. Off unless
// the environment asks for it:
//   KIV_TEST_AUTO_ANSWER=yes|no   every message box that appears is answered
//                                 (yes: its accepting button, no: its
//                                 rejecting one) and its title and text are
//                                 written to standard error as
//                                 "auto-answer: <title>|<text>". The program's
//                                 own message windows (dialogMessagebox) are
//                                 dismissed with their OK button and reported
//                                 the same way, whatever the answer.
//   KIV_TEST_CLOSE_AFTER_MS=<n>   the main window is closed n ms after it is
//                                 shown, which ends the event loop.
//   KIV_TEST_CLOSE_REPEAT=yes     with KIV_TEST_CLOSE_AFTER_MS: a refused
//                                 close (during a scan) is asked again every
//                                 50 ms while no message box is open, until
//                                 the window closes; each request writes
//                                 "close-request" to standard error.
//   KIV_TEST_CLICK=NAME@MS[,NAME@MS...]
//                                 the button of object name NAME, in any
//                                 window, is clicked MS ms after the main
//                                 window is shown (even in a hidden window);
//                                 each click writes "click: NAME" to standard
//                                 error, a missing button is logged;
//                                 NAME@pages:N clicks once the page list
//                                 holds N pages and the button is enabled.
//   KIV_TEST_LOONGARCH=yes|no     wekCommon::isLoongarch answers this instead
//                                 of asking the system.
//   KIV_TEST_DISCOVERY_TARGETS=ADDRESS:PORT[,...]
//                                 the discovery probes go to these targets in
//                                 this order instead of the broadcast
//                                 addresses and port 15999. Read once per
//                                 process. Every address must be in
//                                 127.0.0.0/8: otherwise the switch is refused,
//                                 an error is logged and no probe is sent at
//                                 all. (searchDevice/discoveryTargets.h)
//   KIV_TEST_DEVICE_INFO=net;NAME;127.x.y.z
//                                 the start-up search takes this device as
//                                 found, without searching. Only the kind
//                                 "net" with an address in 127.0.0.0/8 is
//                                 taken; anything else is refused with a
//                                 logged error and the search runs as usual.
//   KIV_TEST_DEVICE_PORT=<1..65535>
//                                 the device's request port in place of
//                                 16002, for devices in 127.0.0.0/8 only
//                                 (see protocol/devicePort.h); a value that
//                                 is no port is refused with a logged error.
//   KIV_TEST_HEART_PORT=<n>       the push-scan heartbeat connects to port n of
//                                 the device in place of its default port
//                                 (1 to 65535; another value is refused with a
//                                 logged error and the default stays).
//   KIV_TEST_SEARCH_WAIT_MS=<n>   the discovery's end-of-search timer (5000,
//                                 3000 or 4000 ms by owner) and the start-up
//                                 search's look at its state (every 2000 ms)
//                                 run n ms (1 to 600000) instead, so that a
//                                 search ended by a reply or a quit cannot be
//                                 one ended by a timer. Read at each use;
//                                 another value is refused with a logged error.
//   KIV_TEST_HOLD_CLOSE_MS=<n>    the close that a first SIGTERM, SIGINT or
//                                 SIGHUP starts begins only n ms (at most
//                                 60000) after the signal, the UI thread
//                                 blocked meanwhile, so that a second signal
//                                 surely comes while the close is under way.
//                                 Read by KivScanner and the tools alike
//                                 (common/signalClose.h).
//   KIV_TEST_ALLOC_FAIL=PATH[:N][,PATH[:N]...]
//                                 the N-th picture decode (from 1; 1 when
//                                 omitted) of each named path runs out of
//                                 memory: it throws std::bad_alloc as an
//                                 allocation inside the decoder would. Paths:
//                                 pagelist (a page of the page list), openfile
//                                 (1: the page opened from disk, 2: its
//                                 picture), viewer, rotation, preview (the
//                                 settings panel's preview), idscan (1: the
//                                 front, 2: the back of an ID-card join),
//                                 pdfjoin (a page drawn into a PDF document),
//                                 ocr (a page recognised by the OCR worker),
//                                 ocrworker (a picture the OCR worker takes
//                                 up, before the recogniser has it).
//                                 Read at every decode; the counts start
//                                 afresh when the value changes. A value that
//                                 names no path or count is refused with a
//                                 logged error.
class testSeam : public QObject
{
    Q_OBJECT
public:
    // Reads the environment; does nothing when the variables are not set.
    static void install(QObject *application);
    static void armMainWindowClose(QWidget *mainWindow);
    // KIV_TEST_DEVICE_PORT, read once at start-up after logging is set up.
    static void applyDevicePort();
    // KIV_TEST_DEVICE_INFO: true when it names an acceptable device, which is
    // then published as the current device and returned in deviceInfo.
    static bool chosenDevice(QString &deviceInfo);
    // The device's heartbeat port: KIV_TEST_HEART_PORT when set, else defaultPort.
    static int heartPort(int defaultPort);
    // A wait of the device search: KIV_TEST_SEARCH_WAIT_MS when set, else defaultMs.
    static int searchWaitMs(int defaultMs);
    // KIV_TEST_ALLOC_FAIL: throws std::bad_alloc when this decode of `path`
    // is one the switch names; does nothing otherwise. Any thread.
    static void injectAllocationFailure(const char *path);

private:
    explicit testSeam(QObject *parent, bool acceptBoxes);
    static void armClicks(QWidget *mainWindow);
    void answerOpenBoxes();

    bool acceptBoxes;
    QTimer *pollTimer;
};

#endif // TESTSEAM_H
