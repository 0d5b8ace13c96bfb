/*
 * Tells the user that writing a converted document failed: builds a title and a message in the
 * display language, appends the system's text for a nonzero error code and logs it. The notice is
 * shown on the application's thread, straight away when called there and queued when called from
 * another. A presenter installed under a mutex replaces the default message box; without a widget
 * application the message box only logs.
 */
#include "writeFailNotice.h"

#include "common/kivLog.h"
#include "common/uiLanguage.h"
#include "common/windowJob.h"
#include "common/wekcommon.h"

#include <QApplication>
#include <QMessageBox>
#include <QMutex>
#include <QThread>

#include <cstring>

namespace {
struct NoticeText
{
    const char *english;
    const char *russian;
    const char *chinese;
};
const NoticeText kTitle = {"write File", "Запись файла", "写入文件"};
const NoticeText kCannotOpen = {"Cannot open file:\n%1", "Не удаётся открыть файл:\n%1", "无法打开文件:\n%1"};
const NoticeText kCannotWrite = {"Cannot write file:\n%1", "Не удаётся записать файл:\n%1", "无法写入文件:\n%1"};

// Guards customPresenter, which setPresenter() may change while another thread shows a notice.
QMutex presenterLock;
writeFailNotice::Presenter customPresenter;

void messageBox(const QString &title, const QString &text)
{
    // A program running only a QCoreApplication cannot open a widget window, so the notice is
    // logged there instead.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        KIV_LOG_WARN("no window to show: {} {}", title, text);
        return;
    }
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok);
    box.exec();
}

void present(const QString &title, const QString &text)
{
    // The presenter is copied under the lock and called after it is released, so a presenter that
    // calls setPresenter() cannot block on the non-recursive mutex.
    writeFailNotice::Presenter presenter;
    {
        QMutexLocker locker(&presenterLock);
        presenter = customPresenter;
    }
    if (presenter)
        presenter(title, text);
    else
        messageBox(title, text);
}
} // namespace

void writeFailNotice::show(const QString &targetPath, int errorCode, Step step)
{
    const UiLanguage language = uiLanguageOf(wekCommon::getLanguageShow());
    const auto inLanguage = [language](const NoticeText &row) {
        // The English text is the source a translator may render.
        return language == UiLanguage::English ? QCoreApplication::translate("QObject", row.english)
                                               : QString::fromUtf8(uiTextOf(language, row.english, row.russian,
                                                                            row.chinese));
    };
    const QString title = inLanguage(kTitle);
    QString text = inLanguage(step == Step::Open ? kCannotOpen : kCannotWrite).arg(targetPath);
    // With errorCode 0 the message holds only the path, and the log line gets an empty reason.
    if (errorCode != 0)
        text += QStringLiteral("\n(") + QString::fromLocal8Bit(std::strerror(errorCode)) + QLatin1Char(')');
    KIV_LOG_ERROR("cannot write {}: {}", targetPath, errorCode != 0 ? std::strerror(errorCode) : "");

    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        KIV_LOG_WARN("no application: {} not shown", title);
        return;
    }
    if (QThread::currentThread() == app->thread()) {
        present(title, text);
        return;
    }
    // The lambda captures its own copies of title and text, because this caller returns at once
    // and its strings may be gone before the queued call runs on the application's thread.
    QMetaObject::invokeMethod(
        app,
        [title, text] {
            // A window that closes meanwhile opens nothing that would keep
            // the program alive.
            if (windowJob::closeUnderway()) {
                KIV_LOG_WARN("not shown, the window closes: {} {}", title, text);
                return;
            }
            present(title, text);
        },
        Qt::QueuedConnection);
}

writeFailNotice::Presenter writeFailNotice::setPresenter(Presenter presenter)
{
    QMutexLocker locker(&presenterLock);
    // The previous presenter is handed back so that a caller can put it back when done.
    Presenter previous = customPresenter;
    customPresenter = std::move(presenter);
    return previous;
}
