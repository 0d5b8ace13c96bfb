/*
 * Helpers for the page tests: synthetic pictures and file input and output that fail the test
 * through gtest assertions, a timer-driven answerer for file dialogs, a "file" URL handler that
 * records what would have been opened, and PageWindow, which builds a MainWindow through
 * WindowMaker. FileDialogAnswer works by polling top-level widgets on its timer, so it has to
 * exist before the code under test opens its dialog; the dialog's own event loop then delivers the
 * ticks. PageWindow points the window's output path at a temporary folder, so files produced by a
 * test are removed with the fixture.
 */
#include "pagesFixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>
#include <cmath>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace {
// Interval in milliseconds between the dialog answerer's looks at the top-level widgets.
constexpr int kPollMs = 20;
}

cv::Mat texturedPicture(int width, int height, int channels)
{
    cv::Mat mat(height, width, CV_8UC(channels));
    for (int y = 0; y < height; ++y) {
        auto *row = mat.ptr<uchar>(y);
        for (int x = 0; x < width; ++x) {
            // A gradient per channel plus a fine checker that JPEG must keep.
            const int texture = ((x / 3 + y / 3) % 2) * 24;
            for (int c = 0; c < channels; ++c) {
                // Channel 0 ramps along x, channel 1 along y, and every further channel along x+y
                // at half the slope, each plus the base 20 and the texture. The top value stays
                // near 20+200+24=244, so the clamp to 255 only guards against rounding.
                const int ramp = c == 0 ? x * 200 / width : c == 1 ? y * 200 / height : (x + y) * 100 / (width + height);
                row[x * channels + c] = static_cast<uchar>(std::min(255, 20 + ramp + texture));
            }
        }
    }
    return mat;
}

void writePicture(const QString &path, const cv::Mat &mat)
{
    // An ASSERT in a void helper returns from the helper only; the calling test goes on unless it
    // checks for a fatal failure.
    ASSERT_TRUE(cv::imwrite(path.toStdString(), mat)) << path.toStdString();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    // A short write fails as well, not only a failed open.
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // The "<missing>" marker makes a comparison against expected bytes fail visibly, instead of
    // quietly matching an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

double psnr(const cv::Mat &a, const cv::Mat &b)
{
    return cv::PSNR(a, b);
}

// The timer is parented to this object, so it is deleted with it; polling starts as soon as the
// answerer is constructed.
FileDialogAnswer::FileDialogAnswer(QString answerPath) : path(std::move(answerPath)), timer(new QTimer(this))
{
    connect(timer, &QTimer::timeout, this, [this] { poll(); });
    timer->start(kPollMs);
}

void FileDialogAnswer::poll()
{
    // Each tick scans every top-level widget; widgets that are not file dialogs, and dialogs not
    // yet shown, are skipped.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<QFileDialog *>(widget);
        if (!dialog || !dialog->isVisible())
            continue;
        // The answerer is marked and stopped before it acts, so a later tick cannot answer this
        // dialog twice or answer a second dialog.
        answered = true;
        timer->stop();
        // An empty path means cancel.
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        // Typed as a full path: the dialog takes typed names as they stand,
        // for files and folders alike.
        if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            edit->setText(path);
        else
            dialog->selectFile(path);
        // QDialog's accept is public; the file dialog checks the choice first.
        static_cast<QDialog *>(dialog)->accept();
        if (afterAccept)
            afterAccept();
        return;
    }
}

UrlRecorder::UrlRecorder(bool refuse)
{
    // A handler method that does not exist makes the open report failure,
    // as the desktop does when it finds no reader.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, refuse ? "noSuchReader" : "openFileUrl");
}

// Unsetting the handler on destruction gives "file" URLs back to the desktop for the tests that
// follow.
UrlRecorder::~UrlRecorder()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

void UrlRecorder::openFileUrl(const QUrl &url)
{
    // Each open is appended in call order; nothing is opened for real.
    opened << url;
}

PageWindow::PageWindow(const QString &language)
{
    WindowSetup setup;
    setup.language = language;
    bool ok = false;
    // make reports success through ok; a failure is recorded, but construction carries on.
    win = maker.make(setup, &ok);
    EXPECT_TRUE(ok);
    access = std::make_unique<MainWindowPagesTestAccess>(*win);
    answerer = std::make_unique<BoxAnswerer>();
    // Whatever the window saves goes into the temporary folder owned by this fixture.
    access->outPutPath() = out.path();
}

bool PageWindow::loadScan(const QStringList &files)
{
    // files.value(0) yields an empty string when the list is empty, so lastOutFile and load then
    // receive an empty path.
    access->scanFiles() = files.toVector();
    access->localPic() = false;
    access->lastOutFile() = files.value(0);
    return access->load(files.value(0));
}
