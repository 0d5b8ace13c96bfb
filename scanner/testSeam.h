#ifndef TESTSEAM_H
#define TESTSEAM_H

#include <QObject>

class QTimer;
class QWidget;

// Lets automated runs of the program get past its message boxes. Off unless
// the environment asks for it:
//   KIV_TEST_AUTO_ANSWER=yes|no   every message box that appears is answered
//                                 (yes: its accepting button, no: its
//                                 rejecting one) and its title and text are
//                                 written to standard error as
//                                 "auto-answer: <title>|<text>".
//   KIV_TEST_CLOSE_AFTER_MS=<n>   the main window is closed n ms after it is
//                                 shown, which ends the event loop.
//   KIV_TEST_LOONGARCH=yes|no     wekCommon::isLoongarch answers this instead
//                                 of asking the system.
class testSeam : public QObject
{
    Q_OBJECT
public:
    // Reads the environment; does nothing when the variables are not set.
    static void install(QObject *application);
    static void armMainWindowClose(QWidget *mainWindow);

private:
    explicit testSeam(QObject *parent, bool acceptBoxes);
    void answerOpenBoxes();

    bool acceptBoxes;
    QTimer *pollTimer;
};

#endif // TESTSEAM_H
