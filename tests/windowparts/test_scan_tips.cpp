// The scan tips window: one instance, confirm signal, drag and edges.
#include "formScanTips.h"

#include "common/wekcommon.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>

namespace {

// The window keeps the language and skin of its first use.
formScanTips *tips()
{
    static formScanTips *window = [] {
        wekCommon::setLanguageShow(QStringLiteral("english"));
        wekCommon::setUiSkinType(0);
        return formScanTips::getInstance();
    }();
    return window;
}

void mouse(QWidget *w, QEvent::Type type, QPoint global, Qt::MouseButtons buttons)
{
    QCursor::setPos(global);
    const QPoint local = w->mapFromGlobal(global);
    QMouseEvent event(type, local, local, global, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// Presses at a point of the window, drags by delta and releases.
void drag(QWidget *w, QPoint local, QPoint delta)
{
    const QPoint start = w->mapToGlobal(local);
    mouse(w, QEvent::MouseButtonPress, start, Qt::LeftButton);
    mouse(w, QEvent::MouseMove, start + delta / 2, Qt::LeftButton);
    mouse(w, QEvent::MouseMove, start + delta, Qt::LeftButton);
    mouse(w, QEvent::MouseButtonRelease, start + delta, Qt::NoButton);
}

} // namespace

TEST(ScanTips, OneFramelessWindowOfFixedSize)
{
    formScanTips *w = tips();
    EXPECT_EQ(formScanTips::getInstance(), w);
    EXPECT_EQ(w->objectName(), QStringLiteral("formScanTips"));
    EXPECT_EQ(w->size(), QSize(666, 537));
    EXPECT_EQ(w->minimumSize(), w->maximumSize());
    EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(w->isHidden());
    EXPECT_TRUE(w->styleSheet().contains(QStringLiteral(
        "#btnExit{background-color:rgb(255, 255, 255);color:rgb(29, 137, 239);border: 2px solid;"
        "border-color:rgb(29, 137, 239);}")));
    EXPECT_TRUE(w->styleSheet().endsWith(QStringLiteral("#laTitleName{border-image: url(:/ui/blue/scanner.png);}")));
}

TEST(ScanTips, FormTextsInTheDisplayLanguage)
{
    formScanTips *w = tips();
    EXPECT_EQ(w->findChild<QLabel *>(QStringLiteral("laTitleTxt"))->text(), QStringLiteral("tip"));
    EXPECT_EQ(w->findChild<QPushButton *>(QStringLiteral("btnExit"))->text(), QStringLiteral("OK"));
    w->setShowTips(QStringLiteral("Please insert the back of the ID card"));
    EXPECT_EQ(w->findChild<QLabel *>(QStringLiteral("label"))->text(),
              QStringLiteral("Please insert the back of the ID card"));
}

TEST(ScanTips, ConfirmSignalsOncePerPressAndHides)
{
    formScanTips *w = tips();
    QSignalSpy spy(w, &formScanTips::sigSendScanTips);
    auto *exit = w->findChild<QPushButton *>(QStringLiteral("btnExit"));
    for (int round = 1; round <= 2; ++round) {
        w->show();
        exit->click();
        ASSERT_EQ(spy.count(), round);
        EXPECT_TRUE(spy.last().at(0).toBool());
        EXPECT_TRUE(w->isHidden());
    }
    // Any other way of closing says nothing.
    w->show();
    w->close();
    EXPECT_EQ(spy.count(), 2);
    EXPECT_TRUE(w->isHidden());
}

TEST(ScanTips, DraggingMovesByTitleAndTopLeftOnly)
{
    formScanTips *w = tips();
    const struct
    {
        const char *what;
        QPoint press;
        bool moves;
    } cases[] = {
        {"top-left corner", QPoint(3, 3), true},
        {"title bar", QPoint(300, 20), true},
        {"left edge", QPoint(4, 300), true},
        {"bottom-right corner", QPoint(662, 533), false},
        {"right edge", QPoint(662, 300), false},
        {"interior", QPoint(300, 300), false},
    };
    const QPoint delta(30, 20);
    for (const auto &c : cases) {
        w->move(100, 100);
        w->show();
        const QRect before = w->geometry();
        drag(w, c.press, delta);
        EXPECT_EQ(w->size(), before.size()) << c.what;
        if (c.moves && QString::fromLatin1(c.what) == QLatin1String("left edge"))
            EXPECT_EQ(w->pos(), before.topLeft() + QPoint(delta.x(), 0)) << c.what;
        else if (c.moves)
            EXPECT_EQ(w->pos(), before.topLeft() + delta) << c.what;
        else
            EXPECT_EQ(w->pos(), before.topLeft()) << c.what;
        w->hide();
    }
}
