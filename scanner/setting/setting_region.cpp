// The test region on the sample picture: set from the four margins, drawn
// over the picture and kept in picture pixels for the self-test.
#include "setting.h"

#include "common/kivLog.h"
#include "ui_setting.h"

#include <QDebug>
#include <QPainter>

namespace {
constexpr int kTextPixels = 16;
constexpr int kTestPenWidth = 3;
constexpr int kSizeTextRise = 5;
constexpr int kPositionTextRise = 18;
const QColor kTestFill(0, 0, 200, 120);
} // namespace

void setting::on_btnGetTestPicRoi_clicked()
{
    if (!testViewPixmap || testViewPixmap->isNull())
        return;
    m_roiRectTest = regiongeo::marginRegion(testViewPixmap->size(), ui->spUpTest->value(), ui->spDownTest->value(),
                                            ui->spLeftTest->value(), ui->spRightTest->value());
    colorTestFrame = regiongeo::frameColour(ui->comColorTest->currentText());
    paintEventViewTest();
    applyTestMode();
    rectTestInPicture = regiongeo::mapToPicture(m_roiRectTest, dTestFactorW, dTestFactorH);
    qDebug() << "test region in picture pixels" << rectTestInPicture;
}

void setting::paintEventViewTest()
{
    if (!testViewPixmap || testViewPixmap->isNull())
        return;
    const QRect &roi = m_roiRectTest;
    const int width = roi.right() - roi.left() + 1;
    const int height = roi.bottom() - roi.top() + 1;
    const QString position = QStringLiteral("X:%0, Y:%1").arg(roi.left()).arg(roi.top());
    const QString size = QStringLiteral("W:%0, H:%1").arg(width).arg(height);

    QPixmap canvas = *testViewPixmap;
    QPainter painter(&canvas);
    painter.setBrush(kTestFill);
    QFont font = painter.font();
    font.setPixelSize(kTextPixels);
    painter.setFont(font);
    painter.setPen(QPen(colorTestFrame, kTestPenWidth));
    painter.drawText(roi.left(), roi.top() - kSizeTextRise, size);
    painter.drawText(roi.left(), roi.top() - kPositionTextRise, position);
    painter.drawRect(roi);
    painter.end();
    ui->labelViewTest->setPixmap(canvas);
    KIV_LOG_INFO("m_roiRectTest x:{} y:{} height:{} width:{}", roi.left(), roi.top(), height, width);
}
