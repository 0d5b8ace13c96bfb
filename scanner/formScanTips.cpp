#include "formScanTips.h"

#include "common/kivLog.h"
#include "common/kivResources.h"
#include "common/uiLanguage.h"
#include "common/wekcommon.h"
#include "ui_formScanTips.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDebug>
#include <QDesktopWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

namespace {

formScanTips *instanceScanTips = nullptr;

constexpr int kSystemUnionTech = 2;
constexpr int kSystemAstra = 4;
// Edge bands: 10 pixels at the left and top, 9 at the right and bottom.
constexpr int kNearBand = 10;
constexpr int kFarBand = 9;
constexpr int kInterior = 22;
constexpr int kMinWidthSpan = 199;
constexpr int kMinHeightSpan = 299;

const char *const kDisabledRule =
    "#btnExit:disabled{color:rgb(0, 0, 0);font-size: 10pt;background-color: rgb(154, 146, 143);"
    "border-color:rgb(154, 146, 143);}";
const char *const kRedTitleRule =
    "#wiTitle{background-color:rgb(241, 84, 53);border-top-right-radius:10px;border-top-left-radius:10px;}";
const char *const kRedButtonRules =
    "#btnExit{background-color:rgb(255, 255, 255);color: rgb(226, 41, 17);border: 2px solid;"
    "border-color:rgb(226, 41, 17);}"
    "#btnExit:hover{color:rgb(255, 255, 255);font-size: 10pt;background-color:rgb(226, 41, 17);}"
    "#btnExit:pressed{color:rgb(0, 0, 0);background: qlineargradient(x1:0,y1:0,x2:1,y2:0,stop:0#FC714D,"
    "stop:1#DF202A);}";

QString skinStyle(int skin)
{
    QString style;
    switch (skin) {
    case 0:
        style = QStringLiteral(
            "#wi{background: #F0F2F4;border-radius:10px;}"
            "#wiTitle{background: #FFFFFF;border-top-right-radius:10px;border-top-left-radius:10px;}"
            "#laTitleTxt{color:rgb(0, 0, 0);}"
            "#label{color:rgb(0, 0, 0);font-size: 15pt;}"
            "#btnExit{background-color:rgb(255, 255, 255);color:rgb(29, 137, 239);border: 2px solid;"
            "border-color:rgb(29, 137, 239);}"
            "#btnExit:hover{color:rgb(255, 255, 255);font-size: 10pt;background-color:rgb(29, 137, 239);}"
            "#btnExit:pressed{color:rgb(255, 255, 255);background: qlineargradient(x1:0,y1:0,x2:1,y2:0,"
            "stop:0#B4D3F5,stop:1#3690EF);}");
        style += QLatin1String(kDisabledRule);
        style += QStringLiteral("#laTitleName{border-image: url(:/ui/blue/scanner.png);}");
        break;
    case 1:
        style = QStringLiteral("#wi{border-image: url(:/ui/red/new/listDeviceUi.png);border-radius:10px;}");
        style += QLatin1String(kRedTitleRule);
        style += QStringLiteral("#label{color:rgb(0, 0, 0);font-size: 20pt;}"
                                "#laTitleTxt{color:rgb(255, 255, 255);font-size:12pt;}");
        style += QLatin1String(kRedButtonRules);
        style += QLatin1String(kDisabledRule);
        style += QStringLiteral("#laTitleName{border-image: url(:/ui/red/scanner.png);}");
        break;
    case 2:
        style = QStringLiteral("#wi{background: #F0F2F4;border-radius:10px;}");
        style += QLatin1String(kRedTitleRule);
        style += QStringLiteral("#laTitleTxt{color:rgb(255, 255, 255);}"
                                "#label{color:rgb(0, 0, 0);font-size: 15pt;}");
        style += QLatin1String(kRedButtonRules);
        style += QLatin1String(kDisabledRule);
        break;
    default:
        break;
    }
    return style;
}

QPoint rounded(const QPointF &p)
{
    return p.toPoint();
}

} // namespace

formScanTips *formScanTips::getInstance()
{
    if (!instanceScanTips) {
        KIV_LOG_INFO("new m_instanceScanTips...");
        instanceScanTips = new formScanTips(nullptr);
    } else {
        KIV_LOG_INFO("not new m_instanceScanTips...");
    }
    return instanceScanTips;
}

formScanTips::formScanTips(QWidget *parent) : QWidget(parent), ui(new Ui_formScanTips)
{
    initKivResources();
    ui->setupUi(this);
    initLanguageShow();
    setFixedSize(size());
    const QWidget *desktop = QApplication::desktop();
    move((desktop->width() - width()) / 2, (desktop->height() - height()) / 2);

    const int systemType = wekCommon::getSystemType();
    if (systemType == kSystemUnionTech)
        KIV_LOG_WARN("uos not set WA_TranslucentBackground");
    else if (systemType == kSystemAstra)
        KIV_LOG_WARN("Astra not set WA_TranslucentBackground");
    else
        setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::FramelessWindowHint);
    applySkin();
}

formScanTips::~formScanTips()
{
    KIV_LOG_WARN("del form scan tips");
    delete ui;
}

void formScanTips::applySkin()
{
    iSkinType = wekCommon::getUiSkinType();
    const QString style = skinStyle(iSkinType);
    if (style.isEmpty())
        return;
    ui->wi->setStyleSheet(QString());
    setStyleSheet(style);
    if (iSkinType == 1)
        KIV_LOG_INFO("skin use red");
    else if (iSkinType == 2)
        KIV_LOG_INFO("skin use red no kiv");
    KIV_LOG_INFO("id scan ui qss set ok");
}

void formScanTips::initLanguageShow()
{
    const QString language = wekCommon::getLanguageShow();
    KIV_LOG_INFO("ishow is {}", language);
    const QString path = uiTranslatorPath(QCoreApplication::applicationDirPath(), language);
    KIV_LOG_INFO("lan path is {}", path);
    retranslateWith(path, [this] { ui->retranslateUi(this); });
}

void formScanTips::setShowTips(QString text)
{
    ui->label->setText(text);
}

void formScanTips::on_btnExit_clicked()
{
    KIV_LOG_INFO("form ScanTips exit...");
    emit sigSendScanTips(true);
    close();
}

int formScanTips::CalCursorCol(QPoint pt)
{
    if (pt.x() < kNearBand)
        return 1;
    if (pt.x() >= width() - kFarBand)
        return 3;
    return 2;
}

int formScanTips::CalCursorPos(QPoint pt, int colPos)
{
    int row = 2;
    if (pt.y() < kNearBand)
        row = 1;
    else if (pt.y() >= height() - kFarBand)
        row = 3;
    return row * 10 + colPos;
}

void formScanTips::setCursorShape(int calPos)
{
    Qt::CursorShape shape = Qt::ArrowCursor;
    switch (calPos) {
    case 11:
    case 33:
        shape = Qt::SizeFDiagCursor;
        break;
    case 13:
    case 31:
        shape = Qt::SizeBDiagCursor;
        break;
    case 12:
    case 32:
        shape = Qt::SizeVerCursor;
        break;
    case 21:
    case 23:
        shape = Qt::SizeHorCursor;
        break;
    default:
        break;
    }
    setCursor(shape);
}

void formScanTips::mousePressEvent(QMouseEvent *event)
{
    const QPoint local = mapFromGlobal(QCursor::pos());
    iCursorZone = CalCursorPos(local, CalCursorCol(local));
    qDebug() << "cur is " << iCursorZone;
    const bool left = event->button() == Qt::LeftButton;
    if (left && iCursorZone != kInterior)
        bResizing = true;
    rectPress = geometry();
    posPress = rounded(event->globalPos());
    iTitleX = ui->wiTitle->x();
    iTitleY = ui->wiTitle->y();
    iTitleW = ui->wiTitle->width();
    iTitleH = ui->wiTitle->height();
    const QPoint at = rounded(event->localPos());
    const bool inTitle = at.x() > iTitleX && at.x() < iTitleX + iTitleW && at.y() > iTitleY
                         && at.y() < iTitleY + iTitleH;
    if (left && inTitle && iCursorZone > 21) {
        bMoving = true;
        posLast = rounded(event->globalPos());
    }
}

void formScanTips::mouseMoveEvent(QMouseEvent *event)
{
    if (bMoving) {
        const QPoint now = rounded(event->globalPos());
        move(pos() + (now - posLast));
        posLast = now;
        return;
    }
    const QPoint local = mapFromGlobal(QCursor::pos());
    if (!isMaximized())
        setCursorShape(CalCursorPos(local, CalCursorCol(local)));
    if (!bResizing)
        return;

    const QPoint delta = QCursor::pos() - posPress;
    QRect rect = rectPress;
    const int zone = iCursorZone;
    if (zone == 11 || zone == 21 || zone == 31)
        rect.setLeft(rect.left() + delta.x());
    if (zone == 13 || zone == 23 || zone == 33)
        rect.setRight(rect.right() + delta.x());
    if (zone == 11 || zone == 12 || zone == 13)
        rect.setTop(rect.top() + delta.y());
    if (zone == 31 || zone == 32 || zone == 33)
        rect.setBottom(rect.bottom() + delta.y());
    if (rect.right() - rect.left() >= kMinWidthSpan && rect.bottom() - rect.top() >= kMinHeightSpan)
        setGeometry(rect);
}

void formScanTips::mouseReleaseEvent(QMouseEvent *event)
{
    Q_UNUSED(event);
    qDebug() << "release..........";
    setCursor(Qt::ArrowCursor);
    bResizing = false;
    bMoving = false;
    QApplication::restoreOverrideCursor();
}

void formScanTips::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
