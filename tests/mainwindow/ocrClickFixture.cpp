/*
 * Stages an OCR click without a scanner. SetUp builds a default window and points its output path
 * at a temporary scan folder. scanned fills the window's scan files and last output file, and
 * click calls the on_btnOcr_clicked slot directly. The BoxAnswerer member answers the boxes the
 * click opens, and waitForBox and boxesStartingWith read what it recorded.
 */
#include "ocrClickFixture.h"

#include "dialogMessagebox.h"
#include "mainwindowTestAccess.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMetaObject>
#include <QAbstractButton>
#include <QtTest/QTest>

void OcrClickTest::SetUp()
{
    window = maker.make(WindowSetup{});
    ASSERT_TRUE(scan.isValid());
    MainWindowTestAccess::outPutPath(*window) = scan.path();
}

void OcrClickTest::scanned(const QStringList &names)
{
    QVector<QString> files;
    for (const QString &name : names)
        files << scan.filePath(name);
    MainWindowTestAccess::scanFiles(*window) = files;
    // value(0) gives an empty string for an empty list instead of failing.
    MainWindowTestAccess::lastOutFile(*window) = files.value(0);
}

QString OcrClickTest::picture(const QString &name)
{
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QString path = scan.filePath(name);
    // An empty path tells the caller that the save failed.
    return image.save(path) ? path : QString();
}

void OcrClickTest::click()
{
    // DirectConnection runs the slot synchronously, so its immediate effects are visible as soon
    // as click returns.
    QMetaObject::invokeMethod(window.get(), "on_btnOcr_clicked", Qt::DirectConnection);
}

bool OcrClickTest::buttonEnabled() const
{
    return window->findChild<QAbstractButton *>(QStringLiteral("btnOcr"))->isEnabled();
}

QString OcrClickTest::waitingText() const
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<dialogMessagebox *>(widget);
        if (box && box->isVisible())
            return box->findChild<QLabel *>(QStringLiteral("lblContent"))->text();
    }
    return QString();
}

bool OcrClickTest::waitForBox(const QString &prefix, int timeoutMs)
{
    // qWaitFor keeps processing events while it waits, so the answerer's timer keeps answering and
    // recording boxes.
    return QTest::qWaitFor([&] { return !boxesStartingWith(prefix).isEmpty(); }, timeoutMs);
}

QStringList OcrClickTest::boxesStartingWith(const QString &prefix) const
{
    QStringList found;
    for (const QString &box : boxes.seen)
        if (box.startsWith(prefix))
            found << box;
    return found;
}
