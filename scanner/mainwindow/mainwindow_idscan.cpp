// ID-card scans: the tips prompts, the two sides and their join.
#include "mainwindow.h"

#include "common/kivLog.h"
#include "common/pictureGuard.h"
#include "common/wekcommon.h"
#include "formScanTips.h"
#include "mainwindow/pageReduction.h"
#include "picConvert/jpegOutput.h"
#include "picConvert/pictureReader.h"
#include "picConvert/stagedFile.h"
#include "testSeam.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>

namespace {
constexpr int kTipsPollMs = 300;
constexpr int kIdScanQuality = 50;

bool isJpegPath(const QString &path)
{
    return kivpages::isJpegKind(QFileInfo(path).suffix());
}

// The upper half of a picture: its own width, half its height.
QImage upperHalf(const QImage &picture)
{
    return picture.copy(0, 0, picture.width(), picture.height() / 2);
}

enum class JoinResult { Joined, Unreadable, NotWritten };

// Joins the upper halves of both sides into the picture at joinedPath, which
// is replaced only once complete.
JoinResult writeJoinedSides(const QString &front, const QString &back, const QString &joinedPath)
{
    // The join is written as JPEG at the back's size: one JPEG cannot hold
    // is refused before either side is decoded.
    picconv::PictureReader backHeaders(back);
    const QString beyond = backHeaders.open() ? picconv::jpegOutputRefusal(backHeaders.pageSize(0)) : QString();
    if (!beyond.isEmpty()) {
        KIV_LOG_WARN("id scan join of {} refused before decoding: {}", back, beyond);
        return JoinResult::Unreadable;
    }
    testSeam::injectAllocationFailure("idscan");
    const QImage frontPicture = picconv::readPicture(front);
    testSeam::injectAllocationFailure("idscan");
    const QImage backPicture = picconv::readPicture(back);
    if (frontPicture.isNull() || backPicture.isNull()) {
        KIV_LOG_WARN("id scan picture not readable: {} {}", front, back);
        return JoinResult::Unreadable;
    }
    QImage joined(backPicture.width(), backPicture.height(), QImage::Format_RGB32);
    if (joined.isNull())
        return JoinResult::Unreadable;
    joined.fill(Qt::white);
    {
        QPainter painter(&joined);
        painter.drawImage(0, 0, upperHalf(frontPicture));
        painter.drawImage(0, backPicture.height() / 2, upperHalf(backPicture));
    }
    picconv::StagedFile staged(joinedPath);
    if (!staged.create() || !joined.save(staged.workPath(), "jpeg", kIdScanQuality) || !staged.commit()) {
        KIV_LOG_WARN("id scan join not written {}", joinedPath);
        return JoinResult::NotWritten;
    }
    return JoinResult::Joined;
}
} // namespace

formScanTips *MainWindow::tipsWindow()
{
    if (!pScanTips) {
        pScanTips = formScanTips::getInstance();
        connect(pScanTips, &formScanTips::sigSendScanTips, this, &MainWindow::slotIDScanUiExit,
                Qt::UniqueConnection);
        // Made here, not only by the front-side prompt: a duplex prompt that
        // obtained the window first must not leave the back side unasked.
        connect(this, &MainWindow::sigIDScanDoSencondScan, this, &MainWindow::slotIDScanDoSencondScan,
                Qt::UniqueConnection);
    }
    return pScanTips;
}

bool MainWindow::scanTipsPrompt(const QString &text)
{
    formScanTips *tips = tipsWindow();
    bIdTipsExit = false;
    tips->setShowTips(text);
    tips->show();
    tips->raise();
    bool closedOtherwise = false;
    while (!bIdTipsExit) {
        wekCommon::kivSleepMs(kTipsPollMs);
        // The button reports before it closes the window: hidden without a
        // report means closed in another way, which nobody would answer.
        if (!bIdTipsExit && !tips->isVisible()) {
            closedOtherwise = true;
            break;
        }
    }
    bIdTipsExit = false;
    if (closedOtherwise)
        KIV_LOG_WARN("scan tips closed without confirm, step abandoned");
    return !closedOtherwise;
}

bool MainWindow::idScanFrontStep()
{
    if (iIdScanState != 1)
        return true;
    if (!scanTipsPrompt(uiText.strIdFront)) {
        iIdScanState = 1;
        return false;
    }
    iIdScanState = 2;
    return true;
}

void MainWindow::slotIDScan(bool bIDScan)
{
    KIV_LOG_INFO("id scan switch {}", bIDScan);
    iIdScanState = bIDScan ? 1 : 0;
    wekCommon::setIsIDScan(bIDScan ? QStringLiteral("yes") : QStringLiteral("no"));
}

void MainWindow::slotIDScanUiExit(bool bScan)
{
    bIdTipsExit = bScan;
}

void MainWindow::slotIDScanDoSencondScan()
{
    if (iIdScanState == 2) {
        strIdFrontFile = vecScanFiles.value(0);
        KIV_LOG_INFO("id scan front side {}", strIdFrontFile);
        iIdScanState = 3;
        if (!scanTipsPrompt(uiText.strIdBack)) {
            // As after an empty result: the next click asks for the front.
            iIdScanState = 1;
            strIdFrontFile.clear();
            return;
        }
    }
    startScanTimer();
}

bool MainWindow::idScanjpgCovert()
{
    // The first files of the two scans, not the last entries of the
    // process-wide picture list, which other results may have joined.
    const QString front = strIdFrontFile;
    const QString back = vecScanFiles.value(0);
    strIdFrontFile.clear();
    if (!isJpegPath(front) || !isJpegPath(back) || front == back) {
        KIV_LOG_WARN("id scan needs a front and a back picture: {} {}", front, back);
        return false;
    }
    const QString joinedPath =
        strOutPutPath + QLatin1Char('/') + QFileInfo(back).completeBaseName() + QStringLiteral("_idScan.") +
        QFileInfo(back).suffix();
    // A join that cannot be made (memory that ran out included) leaves both
    // sides and the lists as they are, as an unreadable side does.
    JoinResult result = JoinResult::Unreadable;
    kivguard::guarded("id scan join", [&] {
        result = writeJoinedSides(front, back, joinedPath);
        return true;
    });
    if (result != JoinResult::Joined)
        return result == JoinResult::NotWritten;
    KIV_LOG_INFO("id scan joined {}", joinedPath);
    wekCommon::clearVecFiles(QVector<QString>{front, back});
    vecScanFiles = QVector<QString>{joinedPath};
    wekCommon::saveIDScanFilePath(joinedPath, QVector<QString>{front, back});
    // Two counted pictures became one.
    emit sigSetScanCounts(QFileInfo(joinedPath).suffix(), false);
    return true;
}
