// The tone-curve editor driven once in its OpenCV windows: a click on the
// curve window, then ESC, and the adjusted picture comes out.
#include "draw/toneCure.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <opencv2/highgui.hpp>

#include <gtest/gtest.h>

namespace {

QWidget *windowNamed(const QString &name)
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->windowTitle() == name || widget->objectName() == name)
            return widget;
    return nullptr;
}

TEST(ToneCureEditor, ClickThenEscapeEmitsTheAdjustedPicture)
{
    toneCure editor(nullptr);
    cv::Mat result;
    QString inputMsg, outputMsg;
    QObject::connect(&editor, &toneCure::sendImageCure, [&](cv::Mat mat, QString in, QString out) {
        result = mat;
        inputMsg = in;
        outputMsg = out;
    });

    bool clicked = false;
    bool escaped = false;
    QTimer driver;
    int ticks = 0;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        ++ticks;
        QWidget *curvesWindow = windowNamed(QStringLiteral("Adjust Curves"));
        if (!clicked && curvesWindow) {
            toneCure::callbackMouseEvent(cv::EVENT_LBUTTONDOWN, 128, 55, 0, nullptr);
            toneCure::callbackMouseEvent(cv::EVENT_LBUTTONUP, 128, 55, 0, nullptr);
            clicked = true;
            return;
        }
        QWidget *target = curvesWindow ? curvesWindow : QApplication::activeWindow();
        if (clicked && target) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(target, &press);
            escaped = true;
        }
        // Give up after a generous time, so a stuck editor fails the test
        // instead of hanging it.
        if (ticks > 300)
            ADD_FAILURE() << "the editor's windows did not appear";
    });
    driver.start(50);

    cv::Mat picture(2, 2, CV_8UC3, cv::Scalar(128, 128, 128));
    editor.getImageCure(picture, 0, QStringLiteral("in"), QStringLiteral("out"));
    driver.stop();

    EXPECT_TRUE(clicked);
    EXPECT_TRUE(escaped);
    EXPECT_EQ(inputMsg, QStringLiteral("色调曲线"));
    EXPECT_EQ(outputMsg, QStringLiteral("outputToneCure"));
    ASSERT_EQ(result.size(), picture.size());
    EXPECT_EQ(result.at<cv::Vec3b>(1, 1), cv::Vec3b(200, 200, 200));
    // The edit stays in the process-wide curve set.
    EXPECT_EQ(curves.rgbCurve.points.size(), 3u);
    EXPECT_EQ(curves.rgbCurve.points[1], cv::Point(128, 200));
}

} // namespace
