#ifndef PAGESFIXTURE_H
#define PAGESFIXTURE_H

// A main window with its page tests' helpers: pictures drawn with OpenCV,
// file dialogs answered from a timer, message boxes answered and recorded,
// and a "file" URL handler in place of the desktop's reader.
#include "../mainwindow/mainwindowFixture.h"
#include "pagesTestAccess.h"

#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>
#include <memory>
#include <opencv2/core.hpp>

class QTimer;

// A textured 8-bit picture: smooth colour gradients and a fine pattern, so
// that orientation and re-encoding losses both show.
cv::Mat texturedPicture(int width, int height, int channels);
// Writes mat to path (format from the suffix); fails the test otherwise.
void writePicture(const QString &path, const cv::Mat &mat);
// Writes bytes to path, replacing it; fails the test otherwise.
void writeFile(const QString &path, const QByteArray &bytes);
// The file's bytes, or "<missing>" when it does not read.
QByteArray readFile(const QString &path);
// Peak signal-to-noise ratio of b against a, in dB.
double psnr(const cv::Mat &a, const cv::Mat &b);

// Answers the next file dialog: selects path and accepts, or cancels when
// path is empty.
class FileDialogAnswer : public QObject
{
public:
    explicit FileDialogAnswer(QString path);
    bool answered = false;
    // Runs after the dialog was accepted, before the caller continues.
    std::function<void()> afterAccept;

private:
    void poll();
    QString path;
    QTimer *timer;
};

// Stands in for the desktop's default application for "file" URLs.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    // refuse: the open reports failure, as with no reader installed.
    explicit UrlRecorder(bool refuse = false);
    ~UrlRecorder() override;
    QList<QUrl> opened;

public slots:
    void openFileUrl(const QUrl &url);
};

// A main window in English with the test's own output folder.
struct PageWindow
{
    explicit PageWindow(const QString &language = QStringLiteral("english"));
    MainWindow &window() { return *win; }
    MainWindowPagesTestAccess &pages() { return *access; }
    QString outDir() const { return out.path(); }
    // A produced file in the output folder.
    QString outFile(const QString &name) const { return out.filePath(name); }
    // Lists the files as a scan's result and loads them, as the scan-result
    // handling does.
    bool loadScan(const QStringList &files);
    QStringList boxes() const { return answerer->seen; }
    void clearBoxes() { answerer->seen.clear(); }
    template <typename T> T *widget(const char *name)
    {
        return win->findChild<T *>(QString::fromLatin1(name));
    }

    WindowMaker maker;
    std::unique_ptr<MainWindow> win;
    std::unique_ptr<MainWindowPagesTestAccess> access;
    std::unique_ptr<BoxAnswerer> answerer;
    QTemporaryDir out;
};

#endif // PAGESFIXTURE_H
