#include "writeFailNotice.h"

#include "common/kivLog.h"

#include <QApplication>
#include <QMessageBox>
#include <QMutex>
#include <QThread>

namespace {
QMutex presenterLock;
writeFailNotice::Presenter customPresenter;

void messageBox(const QString &title, const QString &text)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        KIV_LOG_WARN("no window to show: {} {}", title, text);
        return;
    }
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok);
    box.exec();
}

void present(const QString &title, const QString &text)
{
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

void writeFailNotice::show(const QString &targetPath)
{
    const QString title = QCoreApplication::translate("QObject", "write File");
    const QString text = QCoreApplication::translate("QObject", "Cannot open file:\n%1").arg(targetPath);
    KIV_LOG_ERROR("cannot write {}", targetPath);

    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        KIV_LOG_WARN("no application: {} not shown", title);
        return;
    }
    if (QThread::currentThread() == app->thread()) {
        present(title, text);
        return;
    }
    QMetaObject::invokeMethod(app, [title, text] { present(title, text); }, Qt::QueuedConnection);
}

writeFailNotice::Presenter writeFailNotice::setPresenter(Presenter presenter)
{
    QMutexLocker locker(&presenterLock);
    Presenter previous = customPresenter;
    customPresenter = std::move(presenter);
    return previous;
}
