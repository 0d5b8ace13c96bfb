// The image-adjustment worker: its operations on known pixel values and its
// queue, run on the worker's own thread.
#include "draw/picThread.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

QImage filled(int width, int height, QRgb colour, QImage::Format format = QImage::Format_ARGB32)
{
    QImage image(width, height, format);
    image.fill(colour);
    return image;
}

// A one-row picture with the given grey levels.
QImage greyRow(const std::vector<int> &levels)
{
    // Every pixel gets alpha 200, so tests can see whether an operation keeps alpha or replaces
    // it.
    QImage image(static_cast<int>(levels.size()), 1, QImage::Format_ARGB32);
    for (size_t x = 0; x < levels.size(); ++x)
        image.setPixel(static_cast<int>(x), 0, qRgba(levels[x], levels[x], levels[x], 200));
    return image;
}

std::vector<int> reds(const QImage &image)
{
    // Only red is read; greyRow sets the three channels alike, so red is the grey level.
    std::vector<int> out;
    for (int x = 0; x < image.width(); ++x)
        out.push_back(qRed(image.pixel(x, 0)));
    return out;
}

TEST(PicThreadOperations, BoundClampsBetweenLowAndHigh)
{
    picThread worker;
    EXPECT_EQ(worker.Bound(0, -5, 255), 0);
    EXPECT_EQ(worker.Bound(0, 300, 255), 255);
    EXPECT_EQ(worker.Bound(0, 17, 255), 17);
}

TEST(PicThreadOperations, LightAndContrastFollowTheSliders)
{
    picThread worker;
    // Light and contrast at 50 keep 0, 200 and 255 but halve 100 to 50, so the mapping is not one
    // gain for all levels.
    EXPECT_EQ(reds(worker.AlgoLight(50, 50, greyRow({0, 100, 200, 255}))), (std::vector<int>{0, 50, 200, 255}));
    for (int contrast : {150, 0}) {
        // With light 0, both contrast 150 and contrast 0 turn every red level to 0, and alpha
        // comes out 255 whatever the input's 200.
        const QImage out = worker.AlgoLight(0, contrast, greyRow({0, 128, 255}));
        EXPECT_EQ(reds(out), (std::vector<int>{0, 0, 0})) << contrast;
        EXPECT_EQ(qAlpha(out.pixel(1, 0)), 255);
    }
}

TEST(PicThreadOperations, AdjustContrastCases)
{
    picThread worker;
    // Positive deltas pivot on 127: at 50 and 100 alike, 100 drops to 73, 200 saturates at 255 and
    // 127 stays; −100 flattens every level to 127.
    const struct
    {
        int delta;
        std::vector<int> in;
        std::vector<int> out;
    } cases[] = {
        {0, {0, 100, 200, 255}, {0, 100, 200, 255}},
        {50, {100, 200, 127}, {73, 255, 127}},
        {100, {100, 200, 127}, {73, 255, 127}},
        {-100, {0, 100, 200, 255}, {127, 127, 127, 127}},
    };
    for (const auto &c : cases) {
        QImage source = greyRow(c.in);
        // The test owns the returned image; it is a new one, since the source is checked unchanged
        // below.
        const std::unique_ptr<QImage> out(worker.AdjustContrast(c.delta, &source));
        EXPECT_EQ(reds(*out), c.out) << c.delta;
        EXPECT_EQ(qAlpha(out->pixel(0, 0)), 200) << "alpha stays";
        EXPECT_EQ(reds(source), c.in) << "the input is not changed";
    }
}

TEST(PicThreadOperations, BlurAndSharpenKeepAUniformPicture)
{
    picThread worker;
    QImage uniform = filled(12, 9, qRgb(90, 140, 30));
    const std::unique_ptr<QImage> blurred(worker.AlgoBlur(0, &uniform));
    const std::unique_ptr<QImage> sharpened(worker.AlgoSharpen(0, &uniform));
    EXPECT_EQ(*blurred, uniform);
    EXPECT_EQ(*sharpened, uniform);

    QImage narrow(4, 9, QImage::Format_ARGB32);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 4; ++x)
            narrow.setPixel(x, y, qRgb(x * 60, y * 20, 7));
    // The test expects a picture four columns wide to come back unchanged from the blur, even with
    // varying colours.
    const std::unique_ptr<QImage> narrowBlurred(worker.AlgoBlur(0, &narrow));
    EXPECT_EQ(*narrowBlurred, narrow);
}

TEST(PicThreadOperations, CoolAndGreyScale)
{
    picThread worker;
    QImage picture = filled(3, 2, qRgb(10, 20, 128));
    // −300 and 300 overshoot the blue range and are expected to clamp blue at 0 and 255, leaving
    // red and green as they were.
    const std::unique_ptr<QImage> noBlue(worker.AlgoCool(-300, &picture));
    const std::unique_ptr<QImage> fullBlue(worker.AlgoCool(300, &picture));
    EXPECT_EQ(noBlue->pixel(1, 1), qRgb(10, 20, 0));
    EXPECT_EQ(fullBlue->pixel(1, 1), qRgb(10, 20, 255));

    // Blue counts towards the grey value.
    QImage blue = filled(2, 2, qRgb(0, 0, 255), QImage::Format_RGB32);
    const std::unique_ptr<QImage> grey(worker.AlgoGreyScale(0, &blue));
    // Compared against qGray on the same values, so the check follows Qt's weighting rather than a
    // fixed number.
    EXPECT_EQ(grey->pixel(0, 0), qRgb(qGray(0, 0, 255), qGray(0, 0, 255), qGray(0, 0, 255)));
    EXPECT_GT(qRed(grey->pixel(0, 0)), 0);
}

TEST(PicThreadOperations, UnknownJobTypeLeavesThePicture)
{
    picThread worker;
    IMAGE_INFO job;
    job.image = filled(3, 3, qRgb(1, 2, 3));
    job.type = 42;
    worker.ProcessImg(&job);
    EXPECT_EQ(job.image, filled(3, 3, qRgb(1, 2, 3)));
}

TEST(PicThreadQueue, JobsComeOutInQueueOrderFromDeepCopies)
{
    picThread worker;
    QSignalSpy spy(&worker, &picThread::ShowPicInDebugDlg);

    // The first job's picture lies over a buffer that is gone before the
    // worker runs.
    auto buffer = std::make_unique<std::vector<uchar>>(4 * 4 * 4, uchar(0));
    {
        // This QImage wraps the buffer's bytes without copying them; the buffer is overwritten
        // with 0xee and freed before the worker runs, so a correct result shows InsertImg kept its
        // own copy.
        QImage borrowed(buffer->data(), 4, 4, QImage::Format_ARGB32);
        borrowed.fill(qRgb(100, 100, 100));
        IMAGE_INFO first;
        first.image = borrowed;
        first.type = 3;
        first.value1 = 50;
        first.value2 = 50;
        worker.InsertImg(first);
    }
    std::fill(buffer->begin(), buffer->end(), uchar(0xee));
    buffer.reset();

    IMAGE_INFO second;
    second.image = filled(2, 2, qRgb(10, 20, 30));
    second.type = 1;
    second.value1 = 5;
    worker.InsertImg(second);

    // Both jobs are queued before the thread starts, so their order is settled before it runs.
    worker.start();
    for (int i = 0; i < 100 && spy.count() < 2; ++i)
        spy.wait(100);
    worker.bRun = false;
    worker.quit();
    worker.wait();

    ASSERT_EQ(spy.count(), 2);
    const QImage firstOut = spy.at(0).at(0).value<QImage>();
    const QImage secondOut = spy.at(1).at(0).value<QImage>();
    EXPECT_EQ(firstOut.size(), QSize(4, 4));
    // Grey 100 with values 50 and 50 gives 50, as AlgoLight(50, 50) did above, and nothing of the
    // 0xee fill shows.
    EXPECT_EQ(firstOut.pixel(3, 3), qRgb(50, 50, 50));
    // Job type 1 with value 5 raises only blue, from 30 to 35.
    EXPECT_EQ(secondOut.pixel(1, 1), qRgb(10, 20, 35));
}

} // namespace
