/*
 * Builds a MainWindow for tests and answers the message boxes it opens. WindowMaker writes the
 * configuration file and the scan-settings file into its own temporary folder, points the
 * process-wide wekCommon state at them, and only then constructs the window and calls init.
 * BoxAnswerer polls the top-level widgets every 20 ms and handles the first visible QMessageBox it
 * finds: it records the box's title, text and icon, then presses Yes or accepts the box.
 * makeRefusedFirstFiles writes sample first files to disk, and hiddenFormWidgets lists the named
 * widgets that the program hid explicitly.
 */
#include "mainwindowFixture.h"

#include "common/wekcommon.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

namespace {
// Poll interval of the answerer's timer. The timer also fires inside a message box's own event
// loop, and that is how a box shown with exec gets answered while the window is blocked in it.
constexpr int kAnswerPollMs = 20;

// Failures are silent: if the file can't be opened, nothing is written and the caller is not told.
// Truncate replaces any earlier content.
void writeText(const QString &path, const QString &text)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text.toUtf8());
}

// The widgets of the main window's form (everything the window may hide).
const char *const kFormWidgets[] = {
    "cw", "wiTitle", "laTitleName", "laTitleTxt", "btnMin", "btnMax", "btnQuit", "wiBtn", "btnSet",
    "btnOpenCfg", "btnSaveCfg", "btnOfd", "btnOcr", "btnSaveFile", "btnOpenFile", "btnDelFiles",
    "gbShowPic", "groupBox_3", "labelScaling", "btnLeftFlip", "btnRIghtFlip", "btnReset", "labeLight",
    "hSliderLight", "labelSharpness", "hSliderSharpness", "graphicsView", "groupBox_7", "gbPicAttr1",
    "tableViewImages", "groupBox", "listWidgetImages", "groupBox_6", "groupBox_4", "textEditPicPath",
    "btnPicPath", "progressBarScan", "btnScan", "btnCancelScan", "groupBox_2", "tePageSizePlaten",
    "lineWorkStatus", "lineErrorStatus", "lineCartridgesStatus", "teTrayStatus", "lineEditScanTime", "laVer",
    "btnScanSet", "btnPort", "btnAbout", "btnClose",
};
} // namespace

// The timer is a child of the answerer, so it goes away with it. It starts at once, so a box
// opened after construction is caught on the next tick.
BoxAnswerer::BoxAnswerer() : timer(new QTimer(this))
{
    connect(timer, &QTimer::timeout, this, [this] { answer(); });
    timer->start(kAnswerPollMs);
}

// Handles at most one box per tick because it returns after the first visible one. Two boxes open
// together are answered on successive ticks, in topLevelWidgets order. seen and icons are appended
// together, so index i in each describes the same box.
void BoxAnswerer::answer()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (!box || !box->isVisible())
            continue;
        seen << box->windowTitle() + QLatin1Char('|') + box->text();
        icons << box->icon();
        // Yes is pressed only when the box has a Yes button and pressYes is set. In every other
        // case the box is accepted, whatever buttons it offers.
        if (QAbstractButton *yes = box->button(QMessageBox::Yes); yes && pressYes)
            yes->click();
        else
            box->accept();
        return;
    }
}

WindowMaker::WindowMaker() = default;

std::unique_ptr<MainWindow> WindowMaker::make(const WindowSetup &setup, bool *initOk)
{
    wekCommon::setLanguageShow(setup.language);
    wekCommon::setUiQss(setup.useQss);
    wekCommon::setUiSkinType(setup.skin);
    // Both files sit in the maker's own temporary folder. They are removed first because
    // QFile::copy does not overwrite an existing file, and a second make on the same maker must
    // start from the chosen content.
    const QString cfg = folder.filePath(QStringLiteral("kivScanConfig.ini"));
    const QString scanSet = folder.filePath(QStringLiteral("kivScanSetDefault.ini"));
    QFile::remove(cfg);
    if (setup.shippedConfig)
        QFile::copy(QStringLiteral(KIV_SHIPPED_CONFIG), cfg);
    else
        writeText(cfg, setup.configText);
    // Without scanSettings the scan-set file is absent, not empty.
    QFile::remove(scanSet);
    if (setup.scanSettings)
        writeText(scanSet, QStringLiteral("[kivScanSet]\nResolution=600\n"));
    wekCommon::setCfgFilePath(cfg);
    wekCommon::setScanSetParFilePath(scanSet);

    // init's result reaches the caller only through initOk. The window is returned even when init
    // fails.
    auto window = std::make_unique<MainWindow>();
    const bool ok = window->init(setup.deviceInfo);
    if (initOk)
        *initOk = ok;
    return window;
}

// Two real files are written: one holding only a PDF header line, and an 8x8 white JPEG with an
// upper-case suffix. Both are marked kindRefused. The last three entries are an empty path, a path
// never created and the folder itself, marked false because no file is there.
QVector<RefusedFirstFile> makeRefusedFirstFiles(const QString &folder)
{
    const QString pdf = folder + QStringLiteral("/Scan_1.pdf");
    writeText(pdf, QStringLiteral("%PDF-1.4\n"));
    const QString upper = folder + QStringLiteral("/Scan_1.JPG");
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::white);
    picture.save(upper, "JPG");
    return {{pdf, true}, {upper, true}, {QString(), false}, {folder + QStringLiteral("/gone.jpg"), false},
            {folder, false}};
}

QStringList hiddenFormWidgets(const MainWindow &window)
{
    QStringList hidden;
    for (const char *name : kFormWidgets) {
        // findChild searches recursively. A name the window lacks is skipped, not reported.
        const auto *widget = window.findChild<QWidget *>(QString::fromLatin1(name));
        // Hidden by the program, not merely not yet shown.
        if (widget && widget->testAttribute(Qt::WA_WState_ExplicitShowHide) && widget->isHidden())
            hidden << QString::fromLatin1(name);
    }
    // Sorted so that tests can compare against a sorted expected list whatever the order of
    // kFormWidgets.
    hidden.sort();
    return hidden;
}
