// The crop region over the preview and the gesture operations of both
// canvases. The program offers no way to reach them: the crop buttons stay
// hidden, no event is forwarded to the gestures and the preview's context
// menu is never shown, so the crop region stays empty and sendCutRoi is
// never emitted. They are kept complete for a build that wires them.
#include "setting.h"

#include "common/kivLog.h"
#include "ui_setting.h"

#include <QFileDialog>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardPaths>

namespace {
// Pixel size of the font used for the two captions drawn above the region.
constexpr int kTextPixels = 16;
// Baseline offsets above the region's top edge: the size caption sits 5 pixels up and the position
// caption 18 pixels up, so the position line is drawn above the size line.
constexpr int kSizeTextRise = 5;
constexpr int kPositionTextRise = 18;
constexpr int kCentreLineWidth = 2;
// Side length of each square handle. Handles are centred on their points by offsetting kHandleSize
// / 2 = 3 pixels.
constexpr int kHandleSize = 6;
// Alpha out of 255 for the dark fill over the region, so the picture stays visible beneath it.
constexpr int kCropFillAlpha = 100;
constexpr int kJpegQuality = 100;
} // namespace

// Maps the region from label coordinates to picture coordinates with the view factors. It sends
// the result together with the label's size, then hides the panel.
void setting::on_btnGetRoi_clicked()
{
    const QRect rec = regiongeo::mapToPicture(m_roiRect, dViewFactorW, dViewFactorH);
    emit sendCutRoi(rec, ui->labelView->size());
    hide();
}

void setting::on_btnCancelRoi_clicked()
{
    // An empty rectangle has zero width, so the repaint draws no centre lines or handles.
    m_roiRect = QRect();
    paintEventPreView();
}

void setting::paintEventPreView()
{
    // There is nothing to draw on until a preview picture exists.
    if (!viewPixmap || viewPixmap->isNull())
        return;
    const QRect &roi = m_roiRect;
    // Drawing goes onto a copy, so the stored preview stays unmarked. Each repaint therefore
    // starts from the bare picture rather than on top of the previous region.
    QPixmap canvas = *viewPixmap;
    QPainter painter(&canvas);
    QFont font = painter.font();
    font.setPixelSize(kTextPixels);
    painter.setFont(font);
    painter.setPen(QPen(Qt::red, 1));
    painter.drawText(roi.left(), roi.top() - kSizeTextRise,
                     QStringLiteral("W:%0, H:%1").arg(roi.width()).arg(roi.height()));
    painter.drawText(roi.left(), roi.top() - kPositionTextRise,
                     QStringLiteral("X:%0, Y:%1").arg(roi.left()).arg(roi.top()));
    painter.setBrush(QColor(0, 0, 0, kCropFillAlpha));
    painter.drawRect(roi);
    // An empty region gets only its captions and outline. The centre lines and handles need both a
    // width and a height.
    if (roi.width() != 0 && roi.height() != 0) {
        painter.setPen(QPen(Qt::white, kCentreLineWidth, Qt::DashDotLine));
        const QPoint centre = roi.center();
        painter.drawLine(roi.left(), centre.y(), roi.right(), centre.y());
        painter.drawLine(centre.x(), roi.top(), centre.x(), roi.bottom());
        painter.setPen(QPen(Qt::yellow, 1));
        painter.setBrush(Qt::green);
        // Three x values by three y values give nine handles: the four corners, the four edge
        // midpoints and the centre.
        const int xs[] = {roi.left(), centre.x(), roi.right()};
        const int ys[] = {roi.top(), centre.y(), roi.bottom()};
        for (int x : xs) {
            for (int y : ys)
                painter.drawRect(x - kHandleSize / 2, y - kHandleSize / 2, kHandleSize, kHandleSize);
        }
    }
    // The painter must release the pixmap before the label takes it.
    painter.end();
    ui->labelView->setPixmap(canvas);
}

// Classifies a point against the region. The press handler switches on the DIR_ value it returns.
int setting::region(const QPoint &point)
{
    return regiongeo::hitTest(point, m_roiRect, bWidthFit, heiOutUp, heiOutDown);
}

// A width-fitted picture starts heiOutUp rows down its label.
void setting::mousePressEventCut(QMouseEvent *event)
{
    // Only the drag button starts a gesture. A hit inside the region (DIR_MIDDLE) moves it, a hit
    // outside it (DIR_NONE) draws a new one, and any other hit except DIR_OUT resizes from that
    // edge or corner.
    if (event->buttons() & dragButton) {
        const int hit = region(event->pos());
        if (hit == DIR_MIDDLE) {
            setCursor(Qt::ClosedHandCursor);
            m_moveStartPoint = event->pos();
            bMoving = true;
        } else if (hit == DIR_NONE) {
            setCursor(Qt::ArrowCursor);
            // When the picture is fitted to width, the start point is shifted up into picture
            // rows. For example, a press at y=80 with heiOutUp=20 starts the region at row 60.
            m_paintStartPoint = event->pos() - QPoint(0, bWidthFit ? heiOutUp : 0);
            bPainting = true;
        } else if (hit != DIR_OUT) {
            bScaling = true;
            emCurDirection = static_cast<EmDirection>(hit);
        }
    }
    QWidget::mousePressEvent(event);
}

void setting::mouseMoveEventCut(QMouseEvent *event)
{
    // A move without the drag button held changes nothing and does not repaint.
    if (!(event->buttons() & dragButton))
        return;
    // A press sets at most one of the three flags, so only one gesture runs per drag.
    if (bPainting)
        paintRect(event->pos());
    else if (bMoving)
        moveRect(event->pos());
    else if (bScaling)
        scaleRect(event->pos());
    paintEventPreView();
    QWidget::mouseMoveEvent(event);
}

void setting::mouseReleaseEventCut(QMouseEvent *event)
{
    if (m_roiRect.contains(event->pos()))
        setCursor(bMoving ? Qt::OpenHandCursor : Qt::ArrowCursor);
    // All gesture flags are cleared, so the next press chooses a gesture afresh.
    bPainting = false;
    bMoving = false;
    bScaling = false;
    m_paintStartPoint = QPoint();
    QWidget::mouseReleaseEvent(event);
}

void setting::paintRect(const QPoint &point)
{
    setCursor(Qt::ArrowCursor);
    // This applies the same heiOutUp shift as the press, so both corners are in picture rows.
    const QPoint pointer = point - QPoint(0, bWidthFit ? heiOutUp : 0);
    // The rectangle spans the two points and is bounded by the preview's size. With no preview,
    // the bound is an empty size.
    m_roiRect = regiongeo::rectBetween(m_paintStartPoint, pointer, viewPixmap ? viewPixmap->size() : QSize());
}

void setting::moveRect(const QPoint &point)
{
    setCursor(Qt::ClosedHandCursor);
    m_roiRect = regiongeo::movedWithin(m_roiRect, point - m_moveStartPoint, viewPixmap ? viewPixmap->size() : QSize());
    // The reference point follows the pointer, so each event applies only the step since the
    // previous event, not the total distance from the press.
    m_moveStartPoint = point;
}

void setting::scaleRect(const QPoint &point)
{
    // Moves the edge or corner chosen at press time to the pointer, limited by the preview's
    // width.
    m_roiRect = regiongeo::resizedTo(m_roiRect, emCurDirection, point, viewPixmap ? viewPixmap->width() : 0);
}

// The test canvas: the same gestures over the test region, which sits on a
// picture drawn from the label's top.
int setting::regionTest(const QPoint &point)
{
    // The test picture has no width-fit offset, so points are used as they are.
    return regiongeo::hitTest(point, m_roiRectTest, false, 0, 0);
}

void setting::mousePressEventCutTest(QMouseEvent *event)
{
    if (event->buttons() & dragButton) {
        const int hit = regionTest(event->pos());
        // The test canvas has no resizing: a handle hit starts no gesture.
        if (hit == DIR_MIDDLE) {
            testPressPoint = event->pos();
            bTestMoving = true;
        } else if (hit == DIR_NONE) {
            testStartPoint = event->pos();
            bTestPainting = true;
        }
    }
    QWidget::mousePressEvent(event);
}

void setting::mouseMoveEventCutTest(QMouseEvent *event)
{
    if (!(event->buttons() & dragButton))
        return;
    if (bTestPainting)
        paintRectTest(event->pos());
    else if (bTestMoving)
        moveRectTest(event->pos());
    paintEventViewTest();
    QWidget::mouseMoveEvent(event);
}

void setting::mouseReleaseEventCutTest(QMouseEvent *event)
{
    bTestPainting = false;
    bTestMoving = false;
    testStartPoint = QPoint();
    QWidget::mouseReleaseEvent(event);
}

void setting::paintRectTest(const QPoint &point)
{
    m_roiRectTest = regiongeo::rectBetween(testStartPoint, point, testViewPixmap ? testViewPixmap->size() : QSize());
}

void setting::moveRectTest(const QPoint &point)
{
    m_roiRectTest =
        regiongeo::movedWithin(m_roiRectTest, point - testPressPoint, testViewPixmap ? testViewPixmap->size() : QSize());
    // As in moveRect, each event applies only the latest step.
    testPressPoint = point;
}

void setting::saveROIImage()
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // The dialog opens on the desktop with a default name. Cancelling returns an empty name, which
    // ends the save.
    QString name = QFileDialog::getSaveFileName(this, QStringLiteral("Save"), desktop + QStringLiteral("/ScanCut.jpg"),
                                                QStringLiteral("*.jpg"));
    if (name.isEmpty())
        return;
    // Only a name with no dot anywhere, including in its folder path, gets ".jpg" added. A name
    // such as scan.png keeps its own extension but is still written as JPEG.
    if (!name.contains(QLatin1Char('.')))
        name += QStringLiteral(".jpg");
    // The cut comes from the stored preview image, using the same mapping as sendCutRoi. The save
    // result is only logged.
    const QRect cut = regiongeo::mapToPicture(m_roiRect, dViewFactorW, dViewFactorH);
    const bool saved = imagePreview.copy(cut).save(name, "jpg", kJpegQuality);
    KIV_LOG_INFO("cut picture saved to {}: {}", name, saved);
}
