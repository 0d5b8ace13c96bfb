/*
 * Lets automated runs drive the program through environment switches. install creates a testSeam
 * only when KIV_TEST_AUTO_ANSWER is yes or no, and that object's timer answers one visible message
 * box per tick and reports it on standard error. armMainWindowClose, given the main window, arms
 * the scripted button clicks and then a one-shot or repeating close, all on timers owned by that
 * window. The other static functions read a port, a device string or a search wait, log and refuse
 * malformed values, and otherwise pass the value on.
 */
#include "testSeam.h"

#include "common/kivLog.h"
#include "common/systemProbe.h"
#include "common/wekcommon.h"
#include "dialogMessagebox.h"
#include "protocol/devicePort.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QListWidget>
#include <QMessageBox>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <new>

namespace {
// Interval of every polling timer here: the box answerer, the repeated close and the page-count
// wait.
constexpr int kPollMs = 50;
const char *const kAnswerVariable = "KIV_TEST_AUTO_ANSWER";
const char *const kCloseVariable = "KIV_TEST_CLOSE_AFTER_MS";
const char *const kCloseRepeatVariable = "KIV_TEST_CLOSE_REPEAT";
const char *const kClickVariable = "KIV_TEST_CLICK";
const char *const kDeviceInfoVariable = "KIV_TEST_DEVICE_INFO";
const char *const kDevicePortVariable = "KIV_TEST_DEVICE_PORT";
const char *const kHeartPortVariable = "KIV_TEST_HEART_PORT";
const char *const kSearchWaitVariable = "KIV_TEST_SEARCH_WAIT_MS";
// Upper bound for KIV_TEST_SEARCH_WAIT_MS, ten minutes; larger values are refused, not clamped.
constexpr int kMaxSearchWaitMs = 600000;
// A box titled Scan with text Done gives the line auto-answer: Scan|Done; the flush lets a test
// reading the pipe see it at once.
void report(const QWidget *window, const QString &text)
{
    fprintf(stderr, "auto-answer: %s|%s\n", window->windowTitle().toUtf8().constData(), text.toUtf8().constData());
    fflush(stderr);
}

// A port switch: false when unset, or refused (logged) when not 1 to 65535.
bool portFromEnvironment(const char *variable, int *port)
{
    if (!qEnvironmentVariableIsSet(variable))
        return false;
    const QString text = qEnvironmentVariable(variable);
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 1 || value > 65535) {
        KIV_LOG_ERROR("{} refused, not a port: {}", variable, text);
        return false;
    }
    *port = value;
    return true;
}

// A message box waiting for its answer (the program's own or Qt's).
bool boxOpen()
{
    // Only visible top-level widgets count, so a box hidden after an earlier answer does not block
    // a close.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if ((qobject_cast<QMessageBox *>(widget) || qobject_cast<dialogMessagebox *>(widget)) && widget->isVisible())
            return true;
    }
    return false;
}

// Roles are tried in the order given, so YesRole wins over AcceptRole when a box has both; nullptr
// when no button has any of them.
QAbstractButton *buttonWithRole(QMessageBox *box, std::initializer_list<QMessageBox::ButtonRole> roles)
{
    for (QMessageBox::ButtonRole role : roles) {
        for (QAbstractButton *button : box->buttons()) {
            if (box->buttonRole(button) == role)
                return button;
        }
    }
    return nullptr;
}
} // namespace

void testSeam::install(QObject *application)
{
    // toLower makes YES and Yes count; unset or any other value installs nothing.
    const QString answer = qEnvironmentVariable(kAnswerVariable).toLower();
    if (answer != QLatin1String("yes") && answer != QLatin1String("no"))
        return;
    // The object is parented to application, which owns and deletes it.
    new testSeam(application, answer == QLatin1String("yes"));
}

void testSeam::armMainWindowClose(QWidget *mainWindow)
{
    // Clicks are armed first so that they run even when no close delay is set.
    armClicks(mainWindow);
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue(kCloseVariable, &ok);
    // An unset or non-numeric variable leaves ok false; a negative delay also means no close.
    if (!ok || ms < 0)
        return;
    QPointer<QWidget> window(mainWindow);
    if (qEnvironmentVariable(kCloseRepeatVariable).toLower() != QLatin1String("yes")) {
        QTimer::singleShot(ms, mainWindow, [window] {
            if (window)
                window->close();
        });
        return;
    }
    // Asked again while refused, each time no message box is open (a box
    // waits for its answer in a loop of its own).
    auto *repeat = new QTimer(mainWindow);
    // A gone or hidden window stops the repeat, which is how a close that succeeds ends the
    // polling; while a box is open the tick is skipped.
    const auto ask = [window, repeat] {
        if (!window || !window->isVisible()) {
            repeat->stop();
            return;
        }
        if (boxOpen())
            return;
        fprintf(stderr, "close-request\n");
        fflush(stderr);
        window->close();
    };
    QObject::connect(repeat, &QTimer::timeout, mainWindow, ask);
    // The repeat starts only after the delay and the first request is made at once, so a delay of
    // 3000 gives requests at 3000, 3050, 3100 ms and so on.
    QTimer::singleShot(ms, repeat, [repeat, ask] {
        repeat->start(kPollMs);
        ask();
    });
}

void testSeam::armClicks(QWidget *mainWindow)
{
    // NAME@MS[,NAME@MS...]: the button of that object name, looked for in
    // every window when its moment comes. NAME@pages:N waits instead until
    // the page list holds N pages and the button takes clicks (at most
    // kPagesWaitMs), then clicks.
    const QStringList clicks = qEnvironmentVariable(kClickVariable).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &click : clicks) {
        // section splits at the first '@': btnOfd@pages:16 gives name btnOfd and when pages:16,
        // and mid(6) drops the pages: prefix.
        const QString name = click.section(QLatin1Char('@'), 0, 0);
        const QString when = click.section(QLatin1Char('@'), 1);
        const bool onPages = when.startsWith(QLatin1String("pages:"));
        bool ok = false;
        const int value = (onPages ? when.mid(6) : when).toInt(&ok);
        // A bad item is refused alone; the other items still arm.
        if (name.isEmpty() || !ok || value < 0) {
            KIV_LOG_ERROR("{} refused, not NAME@MS or NAME@pages:N: {}", kClickVariable, click);
            continue;
        }
        const auto find = [name]() -> QAbstractButton * {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                // A top-level window that is itself the named button is taken, else its children
                // are searched; the first top-level window with a match wins.
                auto *button = window->objectName() == name ? qobject_cast<QAbstractButton *>(window)
                                                            : window->findChild<QAbstractButton *>(name);
                if (button)
                    return button;
            }
            return nullptr;
        };
        const auto press = [name, find] {
            QAbstractButton *button = find();
            if (!button) {
                KIV_LOG_ERROR("{}: no button {}", kClickVariable, name);
                return;
            }
            fprintf(stderr, "click: %s\n", name.toUtf8().constData());
            fflush(stderr);
            button->click();
        };
        if (!onPages) {
            // The button is looked up only when the timer fires, so one created later is still
            // found.
            QTimer::singleShot(value, mainWindow, press);
            continue;
        }
        constexpr int kPagesWaitMs = 600000;
        auto *poll = new QTimer(mainWindow);
        // On the heap so that every copy of the lambda shares one start time; freed when the poll
        // timer is destroyed.
        auto *clock = new QElapsedTimer;
        clock->start();
        QObject::connect(poll, &QTimer::destroyed, [clock] { delete clock; });
        QObject::connect(poll, &QTimer::timeout, mainWindow, [poll, clock, mainWindow, value, find, press] {
            const auto *list = mainWindow->findChild<QListWidget *>(QStringLiteral("listWidgetImages"));
            const QAbstractButton *button = find();
            // Both must hold on the same tick: listWidgetImages with at least value pages and the
            // button enabled, so pages:16 fires on the first tick that sees 16 or more.
            if (list && list->count() >= value && button && button->isEnabled()) {
                // Deleting the timer before the click keeps it from firing twice.
                poll->deleteLater();
                press();
            } else if (clock->elapsed() > kPagesWaitMs) {
                poll->deleteLater();
                KIV_LOG_ERROR("{}: the page list never held {} pages", kClickVariable, value);
            }
        });
        poll->start(kPollMs);
    }
}

void testSeam::applyDevicePort()
{
    int port = 0;
    if (portFromEnvironment(kDevicePortVariable, &port) && kivDevicePort::setLoopbackOverride(port))
        KIV_LOG_INFO("{}: devices in 127.0.0.0/8 answer on port {}", kDevicePortVariable, port);
}

bool testSeam::chosenDevice(QString &deviceInfo)
{
    if (!qEnvironmentVariableIsSet(kDeviceInfoVariable))
        return false;
    const QString info = qEnvironmentVariable(kDeviceInfoVariable);
    const QStringList fields = info.split(QLatin1Char(';'), Qt::KeepEmptyParts);
    if (fields.size() != 3 || fields.at(0) != NET_CONNECT || fields.at(1).isEmpty()
        || !kivprobe::isLoopbackIPv4(fields.at(2))) {
        KIV_LOG_ERROR("{} refused: {} is not \"net;NAME;ADDRESS\" with an address in 127.0.0.0/8",
                      kDeviceInfoVariable, info);
        return false;
    }
    KIV_LOG_INFO("{}: device {} taken as found", kDeviceInfoVariable, info);
    // The device is published and marked as not entered by hand before it is returned.
    wekCommon::setDeviceInfo(info);
    wekCommon::setDeviceIsManual(false);
    deviceInfo = info;
    return true;
}

int testSeam::heartPort(int defaultPort)
{
    int port = 0;
    return portFromEnvironment(kHeartPortVariable, &port) ? port : defaultPort;
}

int testSeam::searchWaitMs(int defaultMs)
{
    if (!qEnvironmentVariableIsSet(kSearchWaitVariable))
        return defaultMs;
    const QString text = qEnvironmentVariable(kSearchWaitVariable);
    bool ok = false;
    const int value = text.toInt(&ok);
    // Unlike the ports, the range is 1 to kMaxSearchWaitMs, and the variable is reread on each
    // call.
    if (!ok || value < 1 || value > kMaxSearchWaitMs) {
        KIV_LOG_ERROR("{} refused, not 1 to {} ms: {}", kSearchWaitVariable, kMaxSearchWaitMs, text);
        return defaultMs;
    }
    return value;
}

testSeam::testSeam(QObject *parent, bool accept)
    : QObject(parent), acceptBoxes(accept), pollTimer(new QTimer(this))
{
    connect(pollTimer, &QTimer::timeout, this, &testSeam::answerOpenBoxes);
    pollTimer->start(kPollMs);
}

void testSeam::answerOpenBoxes()
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *widget : windows) {
        // The program's own windows are dismissed whatever acceptBoxes says.
        if (auto *message = qobject_cast<dialogMessagebox *>(widget)) {
            if (!message->isVisible())
                continue;
            report(message, message->text());
            message->dismiss();
            return;
        }
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (!box || !box->isVisible())
            continue;
        report(box, box->text());
        // With yes the Yes role is tried before Accept, with no the No role before Reject; a box
        // with none of them is accepted or rejected directly.
        QAbstractButton *button = acceptBoxes
            ? buttonWithRole(box, {QMessageBox::YesRole, QMessageBox::AcceptRole})
            : buttonWithRole(box, {QMessageBox::NoRole, QMessageBox::RejectRole});
        if (button)
            button->click();
        else if (acceptBoxes)
            box->accept();
        else
            box->reject();
        // One box per tick: answering may open the next one.
        return;
    }
}
