#ifndef PICTUREFIT_H
#define PICTUREFIT_H

#include <QPixmap>
#include <QSize>

class QImage;

// How a picture is shown in a label of the settings panel: scaled with its
// aspect ratio kept so that it fits the label's width or its height, and the
// factor that turns view pixels back into picture pixels.
struct pictureFit
{
    bool valid = false;     // false: no picture or no label area; nothing to show
    QSize viewSize;         // the scaled picture
    double scale = 0.0;     // view pixels per picture pixel
    double factor = 0.0;    // picture pixels per view pixel (0 when not valid)
    bool widthFit = false;  // scaled to the label's width (also when both ratios are equal)
    int heiOutUp = 0;       // label row of the view picture's top, for a vertically centred picture
    int heiOutDown = 0;     // the row just below its bottom
};

// An empty picture or label gives an invalid fit with factor 0 and an empty
// view, instead of a division by zero.
pictureFit fitPictureToLabel(QSize picture, QSize label);

// The picture scaled to the fit's view size (smooth, aspect ratio as the fit
// gives it); an empty pixmap for an invalid fit.
QPixmap viewPictureFor(const QImage &picture, const pictureFit &fit);

// Writes the fit's figures to the log.
void logPictureFit(const pictureFit &fit, QSize picture, QSize label);

#endif // PICTUREFIT_H
