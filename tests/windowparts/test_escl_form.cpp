// The eSCL settings form.
#include "formEsclSet.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>

TEST(EsclForm, FourChoiceListsInOrder)
{
    formEsclSet form;
    EXPECT_EQ(form.objectName(), QStringLiteral("formEsclSet"));
    EXPECT_EQ(form.size(), QSize(430, 374));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("escl 参数设置"));
    const struct
    {
        const char *combo;
        const char *label;
        const char *labelText;
        QStringList items;
    } rows[] = {
        {"comColorMode", "label_9", "色彩模式", {"自动", "彩色", "灰度", "黑白"}},
        {"comOriginalSource", "label_10", "原稿来源", {"自动", "玻璃台", "送稿器"}},
        {"comOriginalSize", "laOriSize", "原稿尺寸", {"自动"}},
        {"comResolution", "label_24", "分辨率", {"100", "150", "200", "300", "400", "600"}},
    };
    for (const auto &row : rows) {
        auto *combo = form.findChild<QComboBox *>(QString::fromLatin1(row.combo));
        ASSERT_NE(combo, nullptr) << row.combo;
        QStringList items;
        for (int i = 0; i < combo->count(); ++i) {
            items << combo->itemText(i);
            EXPECT_FALSE(combo->itemData(i).isValid()) << row.combo;
        }
        EXPECT_EQ(items, row.items) << row.combo;
        EXPECT_EQ(combo->minimumWidth(), 141);
        EXPECT_EQ(combo->maximumHeight(), 39);
        EXPECT_EQ(form.findChild<QLabel *>(QString::fromLatin1(row.label))->text(),
                  QString::fromUtf8(row.labelText));
    }
}
