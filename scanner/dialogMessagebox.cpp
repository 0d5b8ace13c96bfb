#include "dialogMessagebox.h"
#include "ui_dialogMessagebox.h"

#include "common/uiTranslator.h"
#include "common/wekcommon.h"

#include <QCloseEvent>
#include <QDebug>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace {
constexpr int kContentPointSize = 15;
constexpr int kCountDownStepMs = 1000;
} // namespace

dialogMessagebox::dialogMessagebox(QWidget *parent)
    : QWidget(parent), ui(new Ui::dialogMessagebox)
{
    ui->setupUi(this);
    uiTranslator::applyWith(wekCommon::getLanguageShow(), [this] { ui->retranslateUi(this); });
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(size());
    fontContent.setPointSize(kContentPointSize);
    // The box keeps its size: a long text wraps inside it instead of being cut.
    ui->lblContent->setWordWrap(true);
}

// A file path has no spaces to wrap at: the label may break it after any
// folder separator (a zero-width space there shows nothing).
QString dialogMessagebox::breakableText(const QString &text)
{
    QString shown = text;
    shown.replace(QLatin1Char('/'), QStringLiteral("/\u200B"));
    return shown;
}

dialogMessagebox::~dialogMessagebox()
{
    delete ui;
}

dialogMessagebox *dialogMessagebox::showOnItsOwn(const QString &title, const QString &text,
                                                 Qt::WindowModality modality)
{
    auto *message = new dialogMessagebox(nullptr);
    message->setWindowModality(modality);
    message->closeWhenDismissed();
    message->Show(0, title, text);
    return message;
}

void dialogMessagebox::Show(int seconds, const QString &title, const QString &text)
{
    setWindowTitle(title);
    bNoCountDown = seconds == 0;
    if (bNoCountDown) {
        // A count-down left from an earlier Show must not hide this message.
        if (timerCountDown)
            timerCountDown->stop();
        ui->lblTitle->setText(QString());
    } else {
        iRemainSeconds = seconds;
        ui->lblTitle->setText(QString::number(iRemainSeconds));
        InitTimer();
    }
    strText = text;
    ui->lblContent->setText(breakableText(text));
    ui->lblContent->setFont(fontContent);

    // Centre of the default screen minus the centre of the box, as QRect
    // centres are computed.
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    move((screen.width() - 1) / 2 - (width() - 1) / 2,
         (screen.height() - 1) / 2 - (height() - 1) / 2);
    show();
    raise();
}

void dialogMessagebox::InitTimer()
{
    // One timer for the box's whole life, owned by the box.
    if (!timerCountDown) {
        timerCountDown = new QTimer(this);
        timerCountDown->setInterval(kCountDownStepMs);
        connect(timerCountDown, &QTimer::timeout, this, &dialogMessagebox::TimerTimeOut);
    }
    timerCountDown->start();
}

void dialogMessagebox::TimerTimeOut()
{
    --iRemainSeconds;
    if (iRemainSeconds == 0) {
        timerCountDown->stop();
        close(); // hides, unless the box closes when dismissed
    }
    ui->lblTitle->setText(QString::number(iRemainSeconds));
}

void dialogMessagebox::on_btnOK_clicked()
{
    if (!bNoCountDown && timerCountDown)
        timerCountDown->stop();
    if (bCloseWhenDismissed)
        CLoseEx();
    else
        hide();
}

void dialogMessagebox::closeWhenDismissed()
{
    bCloseWhenDismissed = true;
}

QString dialogMessagebox::text() const
{
    return strText;
}

void dialogMessagebox::dismiss()
{
    on_btnOK_clicked();
}

void dialogMessagebox::CLoseEx()
{
    qDebug() << "do close ui ";
    bCloseReally = true;
    close();
}

void dialogMessagebox::closeEvent(QCloseEvent *event)
{
    if (!bCloseReally && !bCloseWhenDismissed) {
        qDebug() << "not close..........";
        event->ignore();
        hide();
        return;
    }
    qDebug() << "close..........";
    event->accept();
}
