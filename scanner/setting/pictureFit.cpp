/*
 * Fits a picture inside a label while keeping its aspect ratio. fitPictureToLabel computes the
 * scale, the resulting view size and the band of the label's height the view occupies.
 * viewPictureFor scales the image to that view size, and logPictureFit writes the computed values
 * to the log.
 */
#include "pictureFit.h"

#include "common/kivLog.h"

#include <QImage>
#include <cmath>

// The scale is the smaller of the two label-to-picture ratios, and factor is its inverse. Picture
// 2000x1000 in label 400x300: rw 0.2, rh 0.3, so scale 0.2, factor 5, widthFit true, view 400x200,
// heiOutUp 50, heiOutDown 250.
pictureFit fitPictureToLabel(QSize picture, QSize label)
{
    pictureFit fit;
    const int iw = picture.width();
    const int ih = picture.height();
    const int lw = label.width();
    const int lh = label.height();
    // valid is not set here. Both band edges become half the label height, for example 150 and 150
    // for height 300, or 0 when the height is not positive.
    if (iw <= 0 || ih <= 0 || lw <= 0 || lh <= 0) {
        fit.heiOutUp = lh > 0 ? lh / 2 : 0;
        fit.heiOutDown = fit.heiOutUp;
        return fit;
    }
    const double rw = static_cast<double>(lw) / iw;
    const double rh = static_cast<double>(lh) / ih;
    fit.valid = true;
    // When the ratios are equal, the width branch is taken and widthFit is set.
    if (rw > rh) {
        fit.scale = rh;
        fit.factor = static_cast<double>(ih) / lh;
    } else {
        fit.scale = rw;
        fit.factor = static_cast<double>(iw) / lw;
        fit.widthFit = true;
    }
    // Halves round away from zero.
    fit.viewSize = QSize(static_cast<int>(std::lround(iw * fit.scale)), static_cast<int>(std::lround(ih * fit.scale)));
    // Integer division truncates: label height 301 and view height 200 give 50.
    fit.heiOutUp = (lh - fit.viewSize.height()) / 2;
    fit.heiOutDown = fit.heiOutUp + fit.viewSize.height();
    return fit;
}

// Returns an empty pixmap for an invalid fit. viewSize already keeps the aspect ratio, so scaling
// to it exactly distorts nothing beyond rounding.
QPixmap viewPictureFor(const QImage &picture, const pictureFit &fit)
{
    if (!fit.valid)
        return QPixmap();
    return QPixmap::fromImage(picture.scaled(fit.viewSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

// The first two lines each log the same value twice: factor, then scale.
void logPictureFit(const pictureFit &fit, QSize picture, QSize label)
{
    KIV_LOG_INFO("m_scaleDafault hei is {} ,m_scaleDafaultScale is {}", fit.factor, fit.factor);
    KIV_LOG_INFO("scale hei is {} ,wid is {}", fit.scale, fit.scale);
    KIV_LOG_INFO("local pic hei is {}", picture.height());
    KIV_LOG_INFO("local pic wi is {} ", picture.width());
    KIV_LOG_INFO("ui hei is {}", label.height());
    KIV_LOG_INFO("ui wi  is {}", label.width());
    KIV_LOG_INFO("scale pre is {}", fit.widthFit ? "width" : "height");
    KIV_LOG_INFO("scale is {}", fit.scale);
    KIV_LOG_INFO("scale after hei is {}", fit.viewSize.height());
    KIV_LOG_INFO("scale after wi  is {}", fit.viewSize.width());
    KIV_LOG_INFO("heiOutUp is {}", fit.heiOutUp);
    KIV_LOG_INFO("heiOutDown is {}", fit.heiOutDown);
}
