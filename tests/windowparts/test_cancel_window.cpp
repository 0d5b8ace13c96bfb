// The cancel-wait window in the language this test program was built for
// (one language per process: the window keeps the texts of its first use).
#include "formCacelScan.h"

#include "common/wekcommon.h"

#include <gtest/gtest.h>

#include <QLabel>

#ifndef KIV_CANCEL_LANGUAGE
#error "KIV_CANCEL_LANGUAGE names the language word of this test program"
#endif

namespace {
// One row per language word: the title and label the window should show when KIV_CANCEL_LANGUAGE
// equals word.
struct Expected
{
    const char *word;
    const char *title;
    const char *label;
};
const Expected kExpected[] = {
    {"english", "cacel scan", "is cacel scan please wait.........."},
    {"russian", "Отмените сканирование", "Отмените сканирование, пожалуйста, подождите..."},
    {"English", "取消扫描", "取消扫描中 请等待.........."},
};

// qstrcmp is case-sensitive, so only an exact spelling picks a row. Any other word falls through
// to the last row.
const Expected &expected()
{
    for (const Expected &e : kExpected) {
        if (qstrcmp(e.word, KIV_CANCEL_LANGUAGE) == 0)
            return e;
    }
    return kExpected[2];
}
} // namespace

TEST(CancelWindow, OneFramedWindowWithTheLanguagesTexts)
{
    // Set before the first getInstance call, because the window keeps the texts it was built with.
    wekCommon::setLanguageShow(QStringLiteral(KIV_CANCEL_LANGUAGE));
    formCacelScan *window = formCacelScan::getInstance();
    EXPECT_EQ(formCacelScan::getInstance(), window);
    EXPECT_TRUE(window->isHidden());
    EXPECT_EQ(window->objectName(), QStringLiteral("formCacelScan"));
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8(expected().title));
    EXPECT_EQ(window->findChild<QLabel *>(QStringLiteral("label"))->text(), QString::fromUtf8(expected().label));

    EXPECT_FALSE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(window->size(), QSize(506, 298));
    // Equal minimum and maximum sizes mean the window cannot be resized.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_EQ(window->findChild<QLabel *>(QStringLiteral("label"))->geometry(), QRect(60, 100, 371, 61));
    EXPECT_EQ(window->palette().color(QPalette::Button), QColor(QStringLiteral("#EAF7FF")));

    // Shown and closed again, it stays the same window.
    window->show();
    // Closing only hides the window: getInstance still returns the same object afterwards.
    window->close();
    EXPECT_TRUE(window->isHidden());
    EXPECT_EQ(formCacelScan::getInstance(), window);
}
