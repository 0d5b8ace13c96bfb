#ifndef TONECURE_H
#define TONECURE_H

#include <QObject>
#include <QString>

#include <opencv2/core.hpp>
#include <vector>

namespace cv {

// One editable tone curve: control points on a 256 x 256 grid (x the input
// level, y the output level), turned into a 256-entry table by a spline.
class Curve
{
public:
    Curve();
    virtual ~Curve();
    // `current` points into `points`, so a curve is not copied.
    Curve(const Curve &) = delete;
    Curve &operator=(const Curve &) = delete;

    Scalar color;
    Scalar backColor;
    int tolerance;
    bool isMouseDown;
    std::vector<Point> points;       // sorted by x
    std::vector<Point>::iterator current; // points.end() when none is selected

    // The first point within tolerance of x (of x and y), else points.end().
    std::vector<Point>::iterator find(int x);
    std::vector<Point>::iterator find(int x, int y);
    // Adds (x, y) in x order, or returns the point already within tolerance of x.
    std::vector<Point>::iterator add(int x, int y);

    bool addPoint(const Point &p);
    bool deletePoint(const Point &p);
    bool movePoint(const Point &p, int x, int y);
    void clearPoints();

    // Mouse editing in window coordinates (y down); mouseMove tells whether
    // the drawing must be refreshed.
    void mouseDown(int x, int y);
    bool mouseMove(int x, int y);
    void mouseUp(int x, int y);

    // z[0] ... z[255]: the output level of every input level.
    int calcCurve(double *z);
    // Draws grid, curve and points into a 256 x 256 colour matrix.
    void draw(Mat &mat);
};

// The four curves of a picture (all channels, red, green, blue); one is current.
class Curves
{
public:
    Curves();
    virtual ~Curves();
    Curves(const Curves &) = delete;
    Curves &operator=(const Curves &) = delete;

    Curve rgbCurve;
    Curve redCurve;
    Curve greenCurve;
    Curve blueCurve;
    Curve *currentCurve;

    void draw(Mat &mat);
    void mouseDown(int x, int y);
    bool mouseMove(int x, int y);
    void mouseUp(int x, int y);

    // Tables for the first (blue), second (green) and third (red) channel;
    // the all-channels curve is applied after the channel's own.
    void createColorTables(uchar colorTables[3][256]);
    // Applies the curves to src's first three 8-bit channels, through an
    // optional 8-bit mask of src's size. 0, or -1 when src cannot be handled.
    int adjust(InputArray src, OutputArray dst, InputArray mask = noArray());
};

// A dotted line from p1 to p2 that ends with a dash at p2.
void dot_line(Mat &img, const Point &p1, const Point &p2, const Scalar &color, int thickness = 1,
              int lineType = 8, int dot = 4, int gap = 4);

} // namespace cv

// The curve set being edited, for the whole process.
extern cv::Curves curves;

// The tone-curve editor: two OpenCV windows, "Photo" (the picture with the
// curves applied) and "Adjust Curves" (the current curve and a "Channel" track
// bar), open until ESC; the adjusted picture then leaves by sendImageCure.
class toneCure : public QObject
{
    Q_OBJECT
public:
    explicit toneCure(QObject *parent = nullptr);

    static void invalidate();
    static void callbackAdjustChannel(int pos, void *userData);
    static void callbackMouseEvent(int event, int x, int y, int flags, void *userData);

signals:
    void sendImageCure(cv::Mat mat, QString inputMsg, QString outputMsg);

public slots:
    void getImageCure(cv::Mat mat, int colorType, QString inputMsg, QString outputMsg);
};

#endif // TONECURE_H
