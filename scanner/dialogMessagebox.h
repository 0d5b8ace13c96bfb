#ifndef DIALOGMESSAGEBOX_H
#define DIALOGMESSAGEBOX_H

// A small message window with a title, a text, an OK button and an optional
// seconds count-down. Show() returns at once. OK, the window's close button
// and the end of the count-down only hide it; only its owner ends it, with
// CLoseEx(), after which the box deletes itself. A box that nobody owns (the
// start-up search leaves one as the program's only window) is made to close
// for real when dismissed, with closeWhenDismissed().

#include <QFont>
#include <QWidget>

class QCloseEvent;
class QTimer;

namespace Ui {
class dialogMessagebox;
}

class dialogMessagebox : public QWidget
{
    Q_OBJECT
public:
    explicit dialogMessagebox(QWidget *parent = nullptr);
    ~dialogMessagebox() override;

    // A box that owns itself: shown at once without a count-down, closed for
    // real and deleted when dismissed.
    static dialogMessagebox *showOnItsOwn(const QString &title, const QString &text,
                                          Qt::WindowModality modality = Qt::NonModal);

    // Fills, centres on the default screen and shows the box. `seconds` 0
    // shows no count-down; otherwise the box hides when it reaches 0.
    void Show(int seconds, const QString &title, const QString &text);
    // Closes the box for real; it is deleted once control returns to the
    // event loop.
    void CLoseEx();
    // From now on OK, the close button and the end of the count-down close the
    // box for real, so that it counts as closed for the application.
    void closeWhenDismissed();
    // The text Show() put in.
    QString text() const;
    // What OK does; used by automated runs.
    void dismiss();

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    void on_btnOK_clicked();
    void TimerTimeOut();

private:
    void InitTimer();

    Ui::dialogMessagebox *ui;
    QTimer *timerCountDown = nullptr;
    int iRemainSeconds = 0;
    static QString breakableText(const QString &text);

    QString strText;
    bool bNoCountDown = false;
    QFont fontContent;
    bool bCloseReally = false;
    bool bCloseWhenDismissed = false;
};

#endif // DIALOGMESSAGEBOX_H
