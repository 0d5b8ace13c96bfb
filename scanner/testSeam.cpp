#include "testSeam.h"

#include "common/kivLog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {
constexpr int kPollMs = 50;
const char *const kAnswerVariable = "KIV_TEST_AUTO_ANSWER";
const char *const kCloseVariable = "KIV_TEST_CLOSE_AFTER_MS";
const char *const kHeartPortVariable = "KIV_TEST_HEART_PORT";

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
    const QString answer = qEnvironmentVariable(kAnswerVariable).toLower();
    if (answer != QLatin1String("yes") && answer != QLatin1String("no"))
        return;
    new testSeam(application, answer == QLatin1String("yes"));
}

void testSeam::armMainWindowClose(QWidget *mainWindow)
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue(kCloseVariable, &ok);
    if (!ok || ms < 0)
        return;
    QPointer<QWidget> window(mainWindow);
    QTimer::singleShot(ms, mainWindow, [window] {
        if (window)
            window->close();
    });
}

int testSeam::heartPort(int defaultPort)
{
    if (!qEnvironmentVariableIsSet(kHeartPortVariable))
        return defaultPort;
    bool ok = false;
    const int port = qEnvironmentVariable(kHeartPortVariable).toInt(&ok);
    if (!ok || port < 1 || port > 65535) {
        KIV_LOG_ERROR("{} refused, not a port: {}", kHeartPortVariable, qEnvironmentVariable(kHeartPortVariable));
        return defaultPort;
    }
    return port;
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
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (!box || !box->isVisible())
            continue;
        fprintf(stderr, "auto-answer: %s|%s\n", box->windowTitle().toUtf8().constData(),
                box->text().toUtf8().constData());
        fflush(stderr);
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
