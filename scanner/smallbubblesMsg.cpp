#include "smallbubblesMsg.h"
#include "ui_smallbubblesMsg.h"

#include "common/uiTranslator.h"
#include "common/wekcommon.h"

#include <QDebug>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace {
// One pixel of the rise per step: a dialog of 300 pixels rises in 3 s.
constexpr int kRiseStepMs = 10;
constexpr int kStayMs = 5000;
constexpr int kFadeStepMs = 1000;
constexpr double kFadeStep = 0.1;
// Ten steps of 0.1 leave a rounding rest just above zero: count it as zero.
constexpr double kFadeEnd = 1e-9;
} // namespace

smallbubblesMsg::smallbubblesMsg(QWidget *parent) : QDialog(parent), ui(new Ui::smallbubblesMsg)
{
    ui->setupUi(this);
    uiTranslator::applyWith(wekCommon::getLanguageShow(), [this] { ui->retranslateUi(this); });
}

smallbubblesMsg::~smallbubblesMsg()
{
    delete ui;
}

void smallbubblesMsg::startLitterMSg()
{
    if (!timerMove) {
        timerMove = new QTimer(this);
        timerMove->setObjectName(QStringLiteral("timerMove"));
        timerStay = new QTimer(this);
        timerStay->setObjectName(QStringLiteral("timerStay"));
        timerFade = new QTimer(this);
        timerFade->setObjectName(QStringLiteral("timerFade"));
        connect(timerMove, &QTimer::timeout, this, &smallbubblesMsg::onMove);
        connect(timerStay, &QTimer::timeout, this, &smallbubblesMsg::onStay);
        connect(timerFade, &QTimer::timeout, this, &smallbubblesMsg::onClose);
    }
    showMessage();
}

void smallbubblesMsg::showMessage()
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    pointEnd = QPoint(available.width() - width(), available.height() - height());
    // The rise starts with the dialog's top at the bottom of the free area,
    // fully opaque.
    iCurrentHeight = pointEnd.y() + height();
    dFadeValue = 1.0;
    setWindowOpacity(dFadeValue);
    move(pointEnd.x(), iCurrentHeight);
    if (timerMove)
        timerMove->start(kRiseStepMs);
}

void smallbubblesMsg::onMove()
{
    --iCurrentHeight;
    move(pointEnd.x(), iCurrentHeight);
    if (iCurrentHeight <= pointEnd.y()) {
        qDebug() << "toast in place";
        timerMove->stop();
        timerStay->start(kStayMs);
    }
}

void smallbubblesMsg::onStay()
{
    qDebug() << "toast fades";
    timerStay->stop();
    timerFade->start(kFadeStepMs);
}

void smallbubblesMsg::onClose()
{
    dFadeValue -= kFadeStep;
    if (dFadeValue > kFadeEnd) {
        setWindowOpacity(dFadeValue);
        return;
    }
    qDebug() << "toast closes";
    timerFade->stop();
    close();
}
