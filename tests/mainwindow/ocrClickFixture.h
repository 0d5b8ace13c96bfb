#ifndef OCRCLICKFIXTURE_H
#define OCRCLICKFIXTURE_H

// A main window whose OCR button is clicked for a scan set up in a temporary
// folder, with every message box answered and remembered.
#include "mainwindowFixture.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

class OcrClickTest : public ::testing::Test
{
protected:
    void SetUp() override;

    // The scan's files (in the scan folder); the first is the scan's first
    // file.
    void scanned(const QStringList &names);
    // A plain picture in the scan folder.
    QString picture(const QString &name);
    QString scanPath(const QString &name) const { return scan.filePath(name); }

    void click();
    bool buttonEnabled() const;
    // The waiting box's text while it is shown, else empty.
    QString waitingText() const;
    // Waits until a box whose "title|text" starts with prefix was seen;
    // false on time-out.
    bool waitForBox(const QString &prefix, int timeoutMs);
    // The boxes seen ("title|text") that start with prefix.
    QStringList boxesStartingWith(const QString &prefix) const;

    WindowMaker maker;
    std::unique_ptr<MainWindow> window;
    QTemporaryDir scan;
    BoxAnswerer boxes;
};

#endif // OCRCLICKFIXTURE_H
