/*
 * Shows a fixed-size, window-modal widget from its designer form, with a looping GIF and a red
 * message, placed near the top middle of the screen. setLabelShow changes the message and its size
 * and can freeze the animation.
 */
#include "QWaiting.h"
#include "ui_QWaiting.h"

#include "common/uiTranslator.h"
#include "common/wekcommon.h"

#include <QGuiApplication>
#include <QMovie>
#include <QPalette>
#include <QScreen>

namespace {
constexpr int kDefaultPointSize = 14;
} // namespace

static void initWaitingResources()
{
    // Registers the waiting resources so the GIF path below resolves.
    Q_INIT_RESOURCE(waiting);
}

QWaiting::QWaiting(QWidget *parent) : QWidget(parent), ui(new Ui::QWaiting)
{
    initWaitingResources();
    ui->setupUi(this);
    uiTranslator::applyWith(wekCommon::getLanguageShow(), [this] { ui->retranslateUi(this); });
    setWindowModality(Qt::WindowModal);
    // The size from the form is frozen.
    setFixedSize(size());

    // Centred across, a quarter of the free height from the top.
    const QSize desktop = QGuiApplication::primaryScreen()->virtualGeometry().size();
    // For a 1920 × 1080 desktop and a 400 × 200 window, this gives x 760 and y 220.
    move((desktop.width() - width()) / 2, (desktop.height() - height()) / 4);

    setRedText();
    ui->label->setStyleSheet(QStringLiteral("background-color: transparent;"));

    movie = new QMovie(QStringLiteral(":/new/prefix/images/restartConect.gif"), QByteArray(), this);
    ui->label->setMovie(movie);
    ui->label->setScaledContents(true);
    movie->start();
}

QWaiting::~QWaiting()
{
    delete ui;
}

void QWaiting::setRedText()
{
    // A label draws with WindowText; Text is set as well for rich text.
    QPalette palette = ui->laShowText->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Text, Qt::red);
        palette.setColor(group, QPalette::WindowText, Qt::red);
    }
    ui->laShowText->setPalette(palette);
}

void QWaiting::setLabelShow(QString text, int fontSize, bool stopAnimation)
{
    // Pausing keeps the current frame; nothing here resumes it.
    if (stopAnimation)
        movie->setPaused(true);
    setRedText();
    QFont font = ui->laShowText->font();
    font.setPointSize(fontSize > 0 ? fontSize : kDefaultPointSize);
    ui->laShowText->setFont(font);
    ui->laShowText->setText(text);
}
