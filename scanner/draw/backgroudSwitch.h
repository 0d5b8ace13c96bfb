#ifndef BACKGROUDSWITCH_H
#define BACKGROUDSWITCH_H

#include <QObject>
#include <QString>

#include <opencv2/core.hpp>

// Replaces the plain background of a photo (an identity picture, say) with a
// colour: k-means groups the pixels into four colours, the group of one
// sample pixel near the top-left corner is the background, and the rest is
// blended over the chosen colour through a softened mask.
class backgroudSwitch : public QObject
{
    Q_OBJECT
public:
    explicit backgroudSwitch(QObject *parent = nullptr);

    // The k-means samples: one row of 32-bit floats per pixel, row-major.
    cv::Mat HandleImgData(cv::Mat &image);

    // The picture with its background replaced, in red-green-blue order; an
    // empty matrix for a picture that is not 8-bit three-channel or is
    // smaller than 3 x 3. colorType: 0 blue, 1 green, 2 red, other white.
    cv::Mat replaceBackground(cv::Mat &image, int colorType);

signals:
    void sendImage(cv::Mat mat, QString inputMsg, QString outputMsg);

public slots:
    // Emits sendImage with the result; a picture that cannot be handled is
    // refused with a logged error and nothing is emitted.
    void getImage(cv::Mat mat, int colorType, QString inputMsg, QString outputMsg);
};

#endif // BACKGROUDSWITCH_H
