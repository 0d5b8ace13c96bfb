// The panel's texts fit their widgets in every language, skin and look:
// captions, buttons, check boxes and the entries of the scan tab's choices,
// and the scan tab's controls start on one line in each column.
#include "settingFixture.h"

#include "../support/textFit.h"

#include "common/wekcommon.h"

#include <QCoreApplication>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabWidget>

namespace {

// The room a combo box has for the text of its current entry.
int textRoom(const QComboBox *box)
{
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.frame = box->hasFrame();
    option.editable = box->isEditable();
    return box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box).width();
}

class SettingFit : public PanelTest
{
protected:
    void TearDown() override
    {
        wekCommon::setUiSkinType(0);
        wekCommon::setUiQss(QStringLiteral("yes"));
        PanelTest::TearDown();
    }
};

} // namespace

TEST_F(SettingFit, TextsFitAndScanControlsLineUp)
{
    for (const char *language : {"english", "russian", "chinese"}) {
        for (int skin : {0, 1, 2}) {
            for (const char *look : {"yes", "no"}) {
                SCOPED_TRACE(std::string(language) + " skin " + std::to_string(skin) + " qss " + look);
                wekCommon::setUiSkinType(skin);
                wekCommon::setUiQss(QString::fromLatin1(look));
                PanelSetup setup;
                setup.language = QString::fromLatin1(language);
                ASSERT_TRUE(makePanel(setup));
                auto *tabs = panel->findChild<QTabWidget *>(QStringLiteral("tabWi"));
                panel->show();
                for (int tab = 0; tab < tabs->count(); ++tab) {
                    tabs->setCurrentIndex(tab);
                    QCoreApplication::processEvents();
                    EXPECT_TRUE(cutTexts(tabs->widget(tab)).isEmpty())
                        << cutTexts(tabs->widget(tab)).join(QLatin1Char('\n')).toStdString();
                }
                tabs->setCurrentIndex(0);
                QCoreApplication::processEvents();

                for (const char *groupName : {"gbScanParSet", "gbScanParSetEx"}) {
                    SCOPED_TRACE(groupName);
                    QWidget *group = panel->findChild<QWidget *>(QString::fromLatin1(groupName));
                    int left = -1;
                    for (QSplitter *row : group->findChildren<QSplitter *>(QString(), Qt::FindDirectChildrenOnly)) {
                        QWidget *control = row->widget(1);
                        if (row->widget(0)->isHidden() || !control || control->isHidden())
                            continue;
                        const int x = control->mapTo(group, QPoint(0, 0)).x();
                        if (left < 0)
                            left = x;
                        EXPECT_EQ(x, left) << control->objectName().toStdString();
                        auto *box = qobject_cast<QComboBox *>(control);
                        for (int i = 0; box && i < box->count(); ++i)
                            EXPECT_LE(box->fontMetrics().horizontalAdvance(box->itemText(i)), textRoom(box))
                                << box->objectName().toStdString() << " \"" << box->itemText(i).toStdString() << "\"";
                    }
                }
                panel->hide();
            }
        }
    }
}
