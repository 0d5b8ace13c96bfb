// The preview tab: a preview scan through the scan controller and the
// picture it produced, fitted into the preview label.
#include "setting.h"

#include "common/kivLog.h"
#include "common/pictureGuard.h"
#include "common/wekcommon.h"
#include "picConvert/pictureReader.h"
#include "protocol/protocolclient.h"
#include "setting/pictureFit.h"
#include "testSeam.h"
#include "ui_setting.h"

#include <QAction>
#include <QDebug>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QMenu>
#include <QSysInfo>
#include <QThread>
#include <QtConcurrent>

namespace {
const QString kPreviewFileName = QStringLiteral("image_preView_number");
constexpr int kPreviewDpi = 100;
constexpr int kHb7PreviewDpi = 300;

QString previewClientVersion()
{
    return wekCommon::getHostName() + QStringLiteral("@wek_") + wekCommon::getExeVersion();
}
} // namespace

void setting::setPreviewButtonsEnabled(bool enabled)
{
    for (QWidget *button : {ui->btnGetPreview, ui->btnGetRoi, ui->btnClearPreview, ui->btnCancelRoi})
        button->setEnabled(enabled);
}

// A fresh record with the preview's fixed values; every other field stays
// false, zero or empty.
void setting::initPreScanParam()
{
    auto record = std::make_shared<KivScannerParam>();
    record->ClientVersion = previewClientVersion();
    record->ColorMode = QStringLiteral("auto");
    record->OriginalSource = bIsHB7 ? QStringLiteral("platen") : QStringLiteral("auto");
    record->OriginalSize = QStringLiteral("a4");
    record->Resolution = bIsHB7 ? kHb7PreviewDpi : kPreviewDpi;
    record->ExposureMode = QStringLiteral("text");
    record->ExposureLevel = 0;
    record->DuplexMode = bIsHB7 ? QStringLiteral("simplex") : QString();
    record->DuplexDir = QStringLiteral("book");
    record->Compression = QStringLiteral("none");
    record->Rotation = QStringLiteral("rot_off");
    record->FileFormat = QStringLiteral("jpeg");
    record->SpecialMode = QStringLiteral("none");
    record->PagesPerFile = 0;
    record->NextScanDialog = false;
    record->FileName = kPreviewFileName;
    record->Impermeability = false;
    record->OriginalMedium = QStringLiteral("Normal1");
    pScanParamPreview = std::move(record);
}

void setting::on_btnGetPreview_clicked()
{
    bWidthFit = false;
    setPreviewButtonsEnabled(false);
    m_roiRect = QRect();
    initPreScanParam();
    vecPreviewFiles.clear();
    const QString deviceInfo = wekCommon::getDeviceInfo();
    protocolClient *controller = protocolClient::getInstance(deviceInfo);
    pScanParamPreview->FileName = kPreviewFileName;
    pScanParamPreview->ClientVersion = previewClientVersion();
    emit setScanBtnUse(false);
    controller->exitWithStopThQuery();
    KIV_LOG_INFO("do th pre scan");

    // The task keeps its own reference to the record and copies of the texts.
    const std::shared_ptr<KivScannerParam> record = pScanParamPreview;
    const QString outPath = strOutPath;
    const QFuture<QVector<QString>> future = QtConcurrent::run([controller, record, outPath, deviceInfo] {
        return controller->startScanTh(record.get(), true, outPath, deviceInfo);
    });
    waitForPreScanFinish(future);
}

// Waits in a local loop, so the window keeps painting and queued signals
// keep arriving; the loop ends when the task has finished and its picture
// is shown.
void setting::waitForPreScanFinish(const QFuture<QVector<QString>> &future)
{
    KIV_LOG_INFO("pre scan waitForPreScanFinish....");
    QEventLoop loop;
    QFutureWatcher<QVector<QString>> watcher;
    connect(
        &watcher, &QFutureWatcherBase::finished, this,
        [this, future, &loop] {
            const QVector<QString> files = future.resultCount() > 0 ? future.result() : QVector<QString>();
            qDebug() << "wait pre scan ret is " << files;
            emit setScanBtnUse(true);
            KIV_LOG_INFO("thread finish do pre scan");
            KIV_LOG_INFO("thread id {}", reinterpret_cast<quintptr>(QThread::currentThreadId()));
            KIV_LOG_INFO("current task ret is {}", future.resultCount());
            vecPreviewFiles = files;
            showPrePic();
            loop.exit(0);
        },
        Qt::DirectConnection);
    watcher.setFuture(future);
    loop.exec();
    KIV_LOG_INFO("pre scan finish event loop exit......");
}

pictureFit setting::showFitted(const QImage &picture, QLabel *label, std::unique_ptr<QPixmap> &view,
                              double &factorW, double &factorH)
{
    const pictureFit fit = fitPictureToLabel(picture.size(), label->size());
    if (fit.widthFit)
        bWidthFit = true;
    // An unreadable picture gives an empty view and factors 0.
    view = std::make_unique<QPixmap>(viewPictureFor(picture, fit));
    factorW = fit.factor;
    factorH = fit.factor;
    logPictureFit(fit, picture.size(), label->size());
    label->setPixmap(*view);
    return fit;
}

void setting::showPrePic()
{
    if (!vecPreviewFiles.isEmpty()) {
        // A preview that cannot be had (memory that ran out included) is
        // shown as an unreadable one: an empty view.
        const bool shown = kivguard::guarded("preview", [&] {
            testSeam::injectAllocationFailure("preview");
            imagePreview = picconv::readPicture(vecPreviewFiles.first());
            showPreviewPicture();
            return true;
        });
        if (!shown)
            kivguard::guarded("preview", [&] {
                imagePreview = QImage();
                showPreviewPicture();
                return true;
            });
    }
    setPreviewButtonsEnabled(true);
}

void setting::showPreviewPicture()
{
    const pictureFit fit = showFitted(imagePreview, ui->labelView, viewPixmap, dViewFactorW, dViewFactorH);
    heiOutUp = fit.heiOutUp;
    heiOutDown = fit.heiOutDown;
}

// The canvas grows and shrinks with the panel: the preview is fitted to it
// again, and the crop region keeps covering the same part of the picture.
void setting::refitPreview()
{
    if (!viewPixmap || viewPixmap->isNull() || imagePreview.isNull())
        return;
    const double factorBefore = dViewFactorW;
    // The flag follows the fit now shown: the region editor's hit test reads it.
    bWidthFit = false;
    pictureFit fit;
    if (!kivguard::guarded("preview", [&] {
            fit = showFitted(imagePreview, ui->labelView, viewPixmap, dViewFactorW, dViewFactorH);
            return true;
        }))
        return;
    heiOutUp = fit.heiOutUp;
    heiOutDown = fit.heiOutDown;
    if (fit.valid && !m_roiRect.isNull()) {
        m_roiRect = regiongeo::rescaled(m_roiRect, factorBefore / fit.factor);
        paintEventPreView();
    }
}

void setting::on_btnClearPreview_clicked()
{
    imagePreview = QImage();
    if (!viewPixmap)
        return;
    viewPixmap.reset();
    ui->labelView->clear();
}

void setting::initPreViewerUi()
{
    viewPixmap.reset();
    ui->labelView->installEventFilter(this);
    bPainting = false;
    bMoving = false;
    bScaling = false;
    emCurDirection = DIR_NONE;
    m_roiRect = QRect();
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);

    // One menu for the panel's life; later initialisations keep it.
    if (!pPreviewMenu) {
        pPreviewMenu = new QMenu(ui->tabPreSet);
        auto *remove = new QAction(stLanShow.strDelete, ui->tabPreSet);
        connect(remove, &QAction::triggered, this, &setting::on_btnCancelRoi_clicked);
        auto *save = new QAction(stLanShow.strSave, this);
        connect(save, &QAction::triggered, this, &setting::saveROIImage);
        pPreviewMenu->addAction(remove);
        pPreviewMenu->addAction(save);
    }

    const QString product = QSysInfo::prettyProductName();
    KIV_LOG_INFO("prettyProductName is {}", product);
    dragButton = regiongeo::dragButtonFor(product);
    bKylinV10Sp1 = dragButton == Qt::RightButton;
}
