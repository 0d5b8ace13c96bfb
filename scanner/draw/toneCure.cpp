// cv::Curves (tables and applying them) and the toneCure editor.
#include "toneCure.h"

#include <QDebug>

#include <opencv2/highgui.hpp>
#include <opencv2/imgproc.hpp>

#include <string>

namespace cv {

// The all-channels curve is the one edited first.
Curves::Curves() : currentCurve(&rgbCurve) {}

Curves::~Curves() = default;

void Curves::draw(Mat &mat)
{
    if (currentCurve)
        currentCurve->draw(mat);
}

void Curves::mouseDown(int x, int y)
{
    if (currentCurve)
        currentCurve->mouseDown(x, y);
}

bool Curves::mouseMove(int x, int y)
{
    return currentCurve ? currentCurve->mouseMove(x, y) : false;
}

void Curves::mouseUp(int x, int y)
{
    if (currentCurve)
        currentCurve->mouseUp(x, y);
}

void Curves::createColorTables(uchar colorTables[3][256])
{
    // A level outside 0 ... 255 (only movePoint can set one) is held at the edge.
    auto level = [](double value) { return std::min(255, std::max(0, static_cast<int>(value))); };
    double z[256];
    // Tables are built in blue, green, red order, matching OpenCV's channel order.
    Curve *channelCurves[3] = {&blueCurve, &greenCurve, &redCurve};
    for (int c = 0; c < 3; ++c) {
        channelCurves[c]->calcCurve(z);
        for (int i = 0; i < 256; ++i)
            colorTables[c][i] = static_cast<uchar>(level(z[i]));
    }
    rgbCurve.calcCurve(z);
    // Each channel's output is passed through the all-channels curve, so every entry becomes
    // rgb(channel(i)). Example: a blue curve mapping 100 to 120 and an rgb curve mapping 120 to
    // 130 set blue's entry 100 to 130.
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i)
            colorTables[c][i] = static_cast<uchar>(level(z[colorTables[c][i]]));
}

int Curves::adjust(InputArray srcArray, OutputArray dstArray, InputArray maskArray)
{
    // Cloning src allows dst to be the same matrix.
    const Mat src = srcArray.getMat().clone();
    if (src.empty() || src.depth() != CV_8U || src.channels() < 3)
        return -1;
    const Mat mask = maskArray.getMat();
    const bool masked = !mask.empty();
    // A mask must match src's size and be single-channel 8-bit; without a mask the tables apply in
    // full.
    if (masked && (mask.size() != src.size() || mask.type() != CV_8UC1))
        return -1;
    dstArray.create(src.size(), src.type());
    Mat dst = dstArray.getMat();
    uchar tables[3][256];
    createColorTables(tables);

    const int channels = src.channels();
    for (int y = 0; y < src.rows; ++y) {
        const uchar *in = src.ptr<uchar>(y);
        uchar *out = dst.ptr<uchar>(y);
        const uchar *m = masked ? mask.ptr<uchar>(y) : nullptr;
        for (int x = 0; x < src.cols; ++x, in += channels, out += channels) {
            for (int c = 0; c < channels; ++c) {
                if (c >= 3) {
                    out[c] = in[c];
                } else if (!masked) {
                    out[c] = tables[c][in[c]];
                } else {
                    const double weight = m[x];
                    // The mask weight mixes curve and original. Example: weight 128, table value
                    // 200 and input 100 give 100.4 + 49.8, truncated to 150.
                    out[c] = static_cast<uchar>(static_cast<int>(tables[c][in[c]] * weight / 255
                                                                 + in[c] * (255 - weight) / 255));
                }
            }
        }
    }
    return 0;
}

} // namespace cv

// The editor's file-level objects; built before main and kept for the process.
cv::Curves curves;

namespace {

const std::string window_name = "Photo";
const std::string curves_window = "Adjust Curves";
cv::Mat src;
cv::Mat dst;
cv::Mat curves_mat;
// The Channel track bar writes this value: 0 all channels, 1 red, 2 green, 3 blue.
int channel = 0;

} // namespace

toneCure::toneCure(QObject *parent) : QObject(parent) {}

void toneCure::invalidate()
{
    curves.draw(curves_mat);
    cv::imshow(curves_window, curves_mat);
    // When adjust refuses src it leaves dst as it was, which after getImageCure's release is
    // empty, so the Photo window keeps showing the original.
    curves.adjust(src, dst);
    if (!dst.empty())
        cv::imshow(window_name, dst);
}

void toneCure::callbackAdjustChannel(int, void *)
{
    switch (channel) {
    case 1: curves.currentCurve = &curves.redCurve; break;
    case 2: curves.currentCurve = &curves.greenCurve; break;
    case 3: curves.currentCurve = &curves.blueCurve; break;
    default: curves.currentCurve = &curves.rgbCurve; break;
    }
    // Redraws so the windows show the newly selected curve.
    invalidate();
}

void toneCure::callbackMouseEvent(int event, int x, int y, int, void *)
{
    switch (event) {
    case cv::EVENT_LBUTTONDOWN:
        curves.mouseDown(x, y);
        invalidate();
        break;
    case cv::EVENT_LBUTTONUP:
        curves.mouseUp(x, y);
        invalidate();
        break;
    case cv::EVENT_MOUSEMOVE:
        // Moves redraw only when the curve reports a change.
        if (curves.mouseMove(x, y))
            invalidate();
        break;
    default:
        break;
    }
}

void toneCure::getImageCure(cv::Mat mat, int colorType, QString inputMsg, QString outputMsg)
{
    qDebug() << "colorType " << colorType;
    qDebug() << "inputMsg " << inputMsg;
    qDebug() << "outputMsg " << outputMsg;

    src = mat.clone();
    // Releasing dst clears the previous call's result; the curves are global and keep their points
    // between calls.
    dst.release();
    cv::namedWindow(window_name, cv::WINDOW_AUTOSIZE);
    if (!src.empty())
        cv::imshow(window_name, src);

    curves_mat = cv::Mat::ones(256, 256, CV_8UC3);
    cv::namedWindow(curves_window, cv::WINDOW_AUTOSIZE);
    cv::setMouseCallback(curves_window, callbackMouseEvent, nullptr);
    cv::createTrackbar("Channel", curves_window, &channel, 3, callbackAdjustChannel, nullptr);

    invalidate();
    // Blocks the calling thread until ESC (27) is pressed, pumping OpenCV window events every 10
    // ms.
    while ((cv::waitKey(10) & 0xff) != 27) {
    }
    qDebug() << "esc click";

    // dst may be empty if src could never be adjusted; colorType is only logged.
    emit sendImageCure(dst.clone(), QStringLiteral("色调曲线"), QStringLiteral("outputToneCure"));
    cv::destroyAllWindows();
}
