#ifndef QPROGRESSWIDGET_H
#define QPROGRESSWIDGET_H

// A small "searching" window: a text beside a turning busy spinner.

#include <QObject>
#include <QPointer>

class QFrame;
class QHBoxLayout;
class QLabel;
class QMainWindow;
class QProgressIndicator;
class QVBoxLayout;

class QProgressWidget : public QObject
{
    Q_OBJECT
public:
    explicit QProgressWidget(QObject *parent = nullptr);
    ~QProgressWidget() override;

    // Builds the window and shows it with the spinner turning.
    void createUI();
    void showUI();
    void hideUI();
    // Hides and deletes the window with everything in it.
    void deleUI();

    QMainWindow *window() const { return mainWindow; }
    QProgressIndicator *indicator() const { return spinner; }

signals:
    void sendClose();

private:
    // The window owns the other parts once built; the guarded pointers let
    // the destructor free only what is still there.
    QPointer<QMainWindow> mainWindow;
    QPointer<QProgressIndicator> spinner;
    QPointer<QFrame> frame;
    QPointer<QVBoxLayout> layoutText;
    QPointer<QLabel> labelText;
    QPointer<QHBoxLayout> layoutFrame;
};

#endif // QPROGRESSWIDGET_H
