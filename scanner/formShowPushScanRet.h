#ifndef FORMSHOWPUSHSCANRET_H
#define FORMSHOWPUSHSCANRET_H

// Lists every file a push scan has delivered and how many came in. The main
// window makes it once, hidden, and hands it each finished file; the window
// itself receives nothing. Frameless, moved and resized like the main window.

#include <QString>
#include <QVector>
#include <QWidget>

class QMouseEvent;
class QPaintEvent;
class framelessWindow;

namespace Ui {
class formShowPushScanRet;
}

class formShowPushScanRet : public QWidget
{
    Q_OBJECT
public:
    explicit formShowPushScanRet(QWidget *parent = nullptr);
    ~formShowPushScanRet() override;

    // One more received file: its path becomes a new line and the count line
    // is rewritten.
    void addPicPath(QString path);
    // Appends paths to the list without counting them.
    void init(QVector<QString> paths);
    // A push that could not be stored: a line with its name and the reason,
    // not counted.
    void addNotStored(const QString &name, const QString &reason);
    // A push that could not be stored because the output folder, missing,
    // cannot be made: a line with its name, the folder and the reason, not
    // counted.
    void addFolderNotMade(const QString &name, const QString &folder, const QString &reason);
    // A push refused because it came from another address than the device
    // push scan serves: a line naming both, not counted.
    void addRefused(const QString &peer, const QString &device);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private slots:
    // Empties the list and restarts the count, then closes.
    void on_btnExit_clicked();
    // Closes and keeps the list and the count.
    void onQuitClicked();
    void onMinimizeClicked();
    void onMaximizeClicked();

private:
    void applySkin(int skin);
    // One line of the list, always as plain text: a pushed name must not be
    // read as markup and shown as something else.
    void appendLine(const QString &line);

    Ui::formShowPushScanRet *ui;
    int iFileCount = 0;
    QString strCountLine;
    QString strCountPrefix;
    QString strCountSuffix;
    QString strNotStored; // %1 name, %2 reason
    QString strFolderNotMade; // %1 name, %2 folder, %3 reason
    QString strRefused;   // %1 peer, %2 device
    int iSkin;
    framelessWindow *frame;
};

#endif // FORMSHOWPUSHSCANRET_H
