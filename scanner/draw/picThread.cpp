/*
 * A worker thread that applies colour and filter adjustments to queued QImage jobs. InsertImg
 * deep-copies each job and prepends it under mutexImage. run polls the list every 10 ms, takes the
 * oldest job from the back, releases the lock, runs ProcessImg and emits the result. ProcessImg
 * picks an operation by the job's type; most operations return a heap picture that it copies into
 * the job and deletes, while AlgoLight works by value. Helpers in the anonymous namespace turn a
 * null picture from a failed allocation into std::bad_alloc and hand the operations ARGB32 or
 * colour-writable copies.
 */
#include "picThread.h"

#include "common/kivLog.h"
#include "common/pictureGuard.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMutexLocker>
#include <QPainter>
#include <new>

picThread::picThread() : QThread(nullptr), bRun(true) {}

picThread::~picThread()
{
    KIV_LOG_INFO("del picThread");
}

// Examples: Bound(0, 300, 255) is 255 and Bound(0, -5, 255) is 0.
int picThread::Bound(int low, int value, int high)
{
    if (value > high)
        return high;
    return value > low ? value : low;
}

void picThread::InsertImg(IMAGE_INFO &info)
{
    IMAGE_INFO job = info;
    // Copies of a QImage share pixel data, so copy() detaches the job from the caller's buffer
    // before it crosses threads.
    job.image = info.image.copy();
    QMutexLocker lock(&mutexImage);
    // Prepending here while run takes from the back gives first-in, first-out order.
    listImageInfo.prepend(job);
}

void picThread::run()
{
    while (bRun) {
        // The lock covers only the list. It is released before sleeping and before processing, so
        // InsertImg on the UI thread never waits for a long job.
        mutexImage.lock();
        if (listImageInfo.isEmpty()) {
            mutexImage.unlock();
            msleep(10);
            continue;
        }
        IMAGE_INFO job = listImageInfo.takeLast();
        mutexImage.unlock();
        // A job whose picture cannot be had (memory that ran out included)
        // leaves it unchanged, as a job of no known type does.
        kivguard::guarded("picture adjustment", [&] {
            ProcessImg(&job);
            return true;
        });
        emit ShowPicInDebugDlg(job.image);
        // bRun is only checked between jobs, so clearing it lets the current job finish first.
        msleep(10);
    }
}

void picThread::ProcessImg(IMAGE_INFO *info)
{
    QImage &image = info->image;
    // valid() guards the read of pixel (1, 11); masking with 0xffffff drops the alpha byte from
    // the logged value.
    if (image.valid(1, 11))
        qDebug() << "图片第(11,1)像素的亮度 = " << (image.pixel(1, 11) & 0xffffff);

    QImage *(picThread::*operation)(int, QImage *) = nullptr;
    switch (info->type) {
    case 1: operation = &picThread::AlgoCool; break;
    case 2: operation = &picThread::AlgoWarm; break;
    // AlgoLight takes and returns a picture by value, so its result is assigned directly and the
    // pointer path below is skipped.
    case 3: image = AlgoLight(info->value1, info->value2, image); return;
    case 4: operation = &picThread::AlgoGreyScale; break;
    case 5: operation = &picThread::AlgoSaturation; break;
    case 6: operation = &picThread::AlgoBlur; break;
    case 7: operation = &picThread::AlgoSharpen; break;
    case 8: operation = &picThread::AlgoDrawFrame; break;
    case 9: operation = &picThread::AdjustContrast; break;
    default: return;
    }
    // The pointer-to-member call runs the chosen operation on this thread. Assigning the result
    // shares its pixel data with info->image, so deleting the heap QImage afterwards leaves the
    // job's picture intact.
    QImage *result = (this->*operation)(info->value1, &image);
    image = *result;
    delete result;
}

namespace {

// Qt gives a null picture where memory runs out; the job then ends here
// instead of writing every pixel into nothing.
QImage made(QImage picture, const QImage &from)
{
    // A null result from a null source is not treated as a failure, so empty pictures pass
    // through.
    if (picture.isNull() && !from.isNull())
        throw std::bad_alloc();
    return picture;
}

QImage *newPicture(const QImage &like)
{
    // The new picture's pixels are not initialised; each caller writes every pixel.
    auto *picture = new QImage(like.width(), like.height(), QImage::Format_ARGB32);
    if (picture->isNull() && !like.isNull()) {
        delete picture;
        throw std::bad_alloc();
    }
    return picture;
}

// A copy that pixels can be written into as colours (an indexed picture's
// pixel values are palette indexes, not colours).
QImage colourCopy(const QImage &image)
{
    // Pictures whose pixel values are palette indexes or single-channel values are converted to
    // ARGB32; all other formats are copied as they are.
    switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
    case QImage::Format_Grayscale16:
    case QImage::Format_Alpha8:
        return made(image.convertToFormat(QImage::Format_ARGB32), image);
    default:
        return made(image.copy(), image);
    }
}

QImage argb32Copy(const QImage &image)
{
    // An ARGB32 picture is copied rather than converted, so scanLine writes never reach the
    // caller's shared data.
    return made(image.format() == QImage::Format_ARGB32 ? image.copy() : image.convertToFormat(QImage::Format_ARGB32),
                image);
}

} // namespace

QImage *picThread::AlgoCool(int delta, QImage *image)
{
    auto *result = newPicture(*image);
    for (int y = 0; y < image->height(); ++y)
        for (int x = 0; x < image->width(); ++x) {
            const QRgb p = image->pixel(x, y);
            // qRgb sets alpha to opaque, so any transparency is dropped. Example: blue 240 with
            // delta 30 clamps to 255.
            result->setPixel(x, y, qRgb(qRed(p), qGreen(p), Bound(0, qBlue(p) + delta, 255)));
        }
    return result;
}

QImage *picThread::AlgoWarm(int delta, QImage *image)
{
    auto *result = newPicture(*image);
    for (int y = 0; y < image->height(); ++y)
        for (int x = 0; x < image->width(); ++x) {
            const QRgb p = image->pixel(x, y);
            // Red and green rise together. Example: delta 30 turns (100, 200, 240) into (130, 230,
            // 240).
            result->setPixel(x, y, qRgb(Bound(0, qRed(p) + delta, 255), Bound(0, qGreen(p) + delta, 255),
                                        qBlue(p)));
        }
    return result;
}

QImage *picThread::AlgoGreyScale(int delta, QImage *image)
{
    const QImage source = argb32Copy(*image);
    auto *result = newPicture(*image);
    for (int y = 0; y < source.height(); ++y) {
        // The ARGB32 copy lets each scan line be read as QRgb values without a per-pixel format
        // conversion.
        const auto *line = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            // Luminance weighting of all three channels.
            const int grey = Bound(0, qGray(line[x]) + delta, 255);
            result->setPixel(x, y, qRgb(grey, grey, grey));
        }
    }
    return result;
}

QImage picThread::AlgoLight(int light, int contrast, QImage image)
{
    qDebug() << "亮度 " << light << " 对比度 " << contrast;
    QImage result = colourCopy(image);
    const double k = light * 0.03;
    auto adjust = [&](int channel) {
        // Each channel is scaled by light x 0.03 and then shifted by contrast - 150. Example:
        // light 50, contrast 100 and channel 200 give 200 x 1.5 - 150 + 100 = 250.
        const float t = static_cast<float>(channel * k - 150 + contrast);
        return Bound(0, static_cast<int>(t), 255);
    };
    for (int y = 0; y < result.height(); ++y)
        for (int x = 0; x < result.width(); ++x) {
            const QRgb p = result.pixel(x, y);
            result.setPixel(x, y, qRgb(adjust(qRed(p)), adjust(qGreen(p)), adjust(qBlue(p))));
        }
    return result;
}

QImage *picThread::AlgoSaturation(int delta, QImage *image)
{
    auto *result = newPicture(*image);
    for (int y = 0; y < image->height(); ++y)
        for (int x = 0; x < image->width(); ++x) {
            // Only saturation changes: hue and lightness pass through, and the shifted saturation
            // is clamped into 0 ... 255 before the colour is rebuilt.
            const QColor hsl = QColor(image->pixel(x, y)).toHsl();
            QColor out;
            out.setHsl(hsl.hslHue(), Bound(0, hsl.hslSaturation() + delta, 255), hsl.lightness(), 255);
            result->setPixel(x, y, qRgb(out.red(), out.green(), out.blue()));
        }
    return result;
}

namespace {

// A copy of source in which every pixel at least N / 2 from the edges becomes
// finish() of the kernel's weighted sum of its neighbourhood, channel by
// channel; the edge pixels keep their values.
template <int N, typename Finish>
QImage *convolved(const QImage &source, const int (&kernel)[N][N], Finish finish)
{
    constexpr int reach = N / 2;
    // The result starts as a full copy, so the border pixels the loops skip keep their values. All
    // sums read from source, so each output pixel sees only original neighbours.
    auto *result = new QImage(colourCopy(source));
    for (int x = reach; x < source.width() - reach; ++x)
        for (int y = reach; y < source.height() - reach; ++y) {
            int r = 0, g = 0, b = 0;
            for (int i = -reach; i <= reach; ++i)
                for (int j = -reach; j <= reach; ++j) {
                    const QRgb p = source.pixel(x + i, y + j);
                    // i runs along x, so the first kernel index is the column offset; both kernels
                    // passed here are symmetric, so the orientation does not change the result.
                    const int w = kernel[i + reach][j + reach];
                    r += qRed(p) * w;
                    g += qGreen(p) * w;
                    b += qBlue(p) * w;
                }
            result->setPixel(x, y, qRgb(finish(r), finish(g), finish(b)));
        }
    return result;
}

} // namespace

QImage *picThread::AlgoBlur(int delta, QImage *image)
{
    qDebug() << "AlgoBlur delta " << delta;
    static const int kernel[5][5] = {
        {0, 0, 1, 0, 0}, {0, 1, 3, 1, 0}, {1, 3, 7, 3, 1}, {0, 1, 3, 1, 0}, {0, 0, 1, 0, 0}};
    // The kernel's weights sum to 27, so dividing by 27 gives their weighted average.
    return convolved(*image, kernel, [](int sum) { return sum > 6911 ? 255 : sum / 27; });
}

QImage *picThread::AlgoSharpen(int delta, QImage *image)
{
    qDebug() << "AlgoSharpen delta " << delta;
    // The weights sum to 1, so flat areas keep their value. Example: a centre of 100 among
    // neighbours of 90 becomes 5 x 100 - 4 x 90 = 140.
    static const int kernel[3][3] = {{0, -1, 0}, {-1, 5, -1}, {0, -1, 0}};
    return convolved(*image, kernel, [this](int sum) { return Bound(0, sum, 255); });
}

QImage *picThread::AlgoDrawFrame(int delta, QImage *image)
{
    qDebug() << "AlgoDrawFrame delta " << delta;
    auto *result = new QImage(colourCopy(*image));
    QPainter painter(result);
    // The frame is looked up relative to the executable's folder; when it cannot be loaded, only
    // the white marks below are drawn.
    const QImage frame(QCoreApplication::applicationDirPath() + QStringLiteral("/../../EditPic/res/frame.png"));
    if (!frame.isNull())
        painter.drawImage(0, 0, frame.scaled(result->width(), result->height(), Qt::IgnoreAspectRatio,
                                             Qt::FastTransformation));
    painter.setPen(QPen(QBrush(Qt::white), 10, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawPoint(10, 10);
    painter.drawLine(20, 20, 40, 40);
    painter.drawLine(40, 20, 20, 40);
    // Ending the painter before returning finishes all drawing into result.
    painter.end();
    return result;
}

QImage *picThread::AdjustContrast(int delta, QImage *image)
{
    auto *result = new QImage(argb32Copy(*image));
    // Deltas 1 ... 99 use the steep factor k = 1 / (1 - delta / 100) - 1, which grows without
    // bound as delta nears 100. Other deltas scale the distance from 127 by delta / 100.
    const bool steep = delta >= 1 && delta <= 99;
    const float k = static_cast<float>(1.0 / (1.0 - delta / 100.0) - 1.0);
    auto adjust = [&](int c) {
        const int value = steep ? static_cast<int>((c - 127) * k + static_cast<float>(c))
                                : static_cast<int>((c - 127) * delta / 100.0 + c);
        return Bound(0, value, 255);
    };
    for (int y = 0; y < result->height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(result->scanLine(y));
        for (int x = 0; x < result->width(); ++x) {
            const QRgb p = line[x];
            // qRgba keeps each pixel's own alpha, unlike the other operations.
            line[x] = qRgba(adjust(qRed(p)), adjust(qGreen(p)), adjust(qBlue(p)), qAlpha(p));
        }
    }
    return result;
}
