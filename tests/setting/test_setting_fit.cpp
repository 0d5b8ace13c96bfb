// The panel's texts fit their widgets in every language, skin and look:
// captions, buttons, check boxes and the entries of the scan tab's choices,
// and the scan tab's controls start on one line in each column. The panel
// opens centred over the main window at the size it is shown in, and the
// lists of its choices are as tall as their entries.
#include "settingFixture.h"

#include "../support/textFit.h"
#include "../support/windowPlacement.h"

#include "common/wekcommon.h"
#include "framelessWindow.h"
#include "settingTestAccess.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QScreen>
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

// The blank room below the last entry of a combo box's open list (negative
// when the list is too short for the entries it shows at once).
int blankBelowEntries(QComboBox *box)
{
    QAbstractItemView *list = box->view();
    const int shown = qMin(box->count(), box->maxVisibleItems());
    int entries = 0;
    for (int row = 0; row < shown; ++row)
        entries += list->sizeHintForRow(row);
    return list->viewport()->height() - entries;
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

                // Placed by the size it takes once shown (longer texts grow
                // it), centred over the main window and on a small screen;
                // a main window at the screen's edge leaves it on the screen.
                for (const QSize screenSize : {QSize(1024, 600), QSize(1366, 768)}) {
                    const QRect screen(QPoint(0, 0), screenSize);
                    wekCommon::setPcWidth(screen.width());
                    wekCommon::setPcHeight(screen.height());
                    const QSize mainSize(screen.width() * 72 / 100, screen.height() * 87 / 100);
                    QRect centred(QPoint(0, 0), mainSize);
                    centred.moveCenter(screen.center());
                    for (const QRect &mainWindow : {centred, centred.translated(screen.width() / 2, 0)}) {
                        SCOPED_TRACE(std::to_string(screen.width()) + " main window at " +
                                     std::to_string(mainWindow.left()));
                        panel->hide();
                        panel->setMinimumSize(0, 0);
                        panel->resize(610, 673);
                        settingTestAccess::fitToDpi(*panel, 96);
                        framelessWindow::showCentred(panel.get(), mainWindow, screen);
                        const QRect placed = panel->geometry();
                        QCoreApplication::processEvents();
                        EXPECT_EQ(panel->geometry(), placed);
                        EXPECT_EQ(panel->pos(), centredWithin(panel->size(), mainWindow, screen));
                        EXPECT_TRUE(screen.contains(panel->geometry()))
                            << panel->width() << "x" << panel->height() << "+" << panel->x() << "+" << panel->y();
                    }
                }
                wekCommon::setPcWidth(1920);
                wekCommon::setPcHeight(1080);
                panel->move(0, 0);
                for (int tab = 0; tab < tabs->count(); ++tab) {
                    tabs->setCurrentIndex(tab);
                    QCoreApplication::processEvents();
                    EXPECT_TRUE(cutTexts(tabs->widget(tab)).isEmpty())
                        << cutTexts(tabs->widget(tab)).join(QLatin1Char('\n')).toStdString();

                    // An open list is as tall as the entries it shows, on the screen.
                    for (QComboBox *box : tabs->widget(tab)->findChildren<QComboBox *>()) {
                        if (!box->isVisibleTo(tabs) || box->count() == 0)
                            continue;
                        box->showPopup();
                        QCoreApplication::processEvents();
                        const int blank = blankBelowEntries(box);
                        EXPECT_GE(blank, 0) << box->objectName().toStdString();
                        EXPECT_LT(blank, box->view()->sizeHintForRow(0)) << box->objectName().toStdString();
                        const QRect popup = box->view()->window()->geometry();
                        EXPECT_TRUE(box->screen()->availableGeometry().contains(popup))
                            << box->objectName().toStdString() << " list at " << popup.y() << " height "
                            << popup.height();
                        box->hidePopup();
                    }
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
