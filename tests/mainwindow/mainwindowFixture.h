#ifndef MAINWINDOWFIXTURE_H
#define MAINWINDOWFIXTURE_H

// Builds a MainWindow against configuration files in a temporary folder,
// answering every message box it opens.
#include "mainwindow/mainwindow.h"

#include <QMessageBox>
#include <QObject>
#include <QStringList>
#include <QVector>
#include <QTemporaryDir>
#include <memory>

class QTimer;

// Answers (OK / accept) every message box that appears and remembers its
// title and text.
class BoxAnswerer : public QObject
{
public:
    BoxAnswerer();
    QStringList seen; // "title|text"
    QVector<QMessageBox::Icon> icons; // of each box seen, in the same order
    // Questions with a Yes button (a file dialog's "replace it?") get Yes.
    bool pressYes = false;

private:
    void answer();
    QTimer *timer;
};

struct WindowSetup
{
    QString language = QStringLiteral("english");
    QString useQss = QStringLiteral("no");
    int skin = 0;
    QString deviceInfo;
    QString configText = QStringLiteral("[Devices]\ndeviceType=AUTOFIND\n");
    bool scanSettings = true;
    // Use the configuration file shipped with the program instead.
    bool shippedConfig = false;
};

class WindowMaker
{
public:
    WindowMaker();
    // Sets the process-wide start-up state, then constructs and inits.
    std::unique_ptr<MainWindow> make(const WindowSetup &setup, bool *initOk = nullptr);
    QString dir() const { return folder.path(); }

private:
    QTemporaryDir folder;
};

// First files that the OCR and OFD commands refuse, made in folder: a PDF and
// a picture with an upper-case suffix (kind refused), no file at all, a
// missing file and a folder (no file).
struct RefusedFirstFile
{
    QString path;
    bool kindRefused;
};
QVector<RefusedFirstFile> makeRefusedFirstFiles(const QString &folder);

// Object names of the form's widgets that are explicitly hidden.
QStringList hiddenFormWidgets(const MainWindow &window);

#endif // MAINWINDOWFIXTURE_H
