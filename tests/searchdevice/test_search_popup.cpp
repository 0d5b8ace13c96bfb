// The searching popup (skins, plain style, texts, dragging by the title bar,
// closing only hides) and the manual-device form.
#include "searchTestSupport.h"

#include "common/wekcommon.h"
#include "dialogSearchDevice.h"
#include "formDevice.h"

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

// Searches the whole tree under the window, not just direct children, for a widget with this
// object name from the form. Tests use it to reach parts of the popup that have no accessors.
QWidget *child(QWidget *window, const char *name)
{
    return window->findChild<QWidget *>(QString::fromLatin1(name));
}

// Reads the text of the QLabel with this object name, found anywhere under the window. The label
// is expected to exist.
QString labelText(QWidget *window, const char *name)
{
    return window->findChild<QLabel *>(QString::fromLatin1(name))->text();
}

} // namespace

TEST(SearchPopup, SkinsAndThePlainStyle)
{
    // Each case sets the skin and the style switch before the popup is built, so the case checks
    // what construction reads from those settings. Skins 1 and 7 expect the same red frame image.
    // The values "No" and "nO" both expect the plain white style, so the switch is expected to be
    // matched without regard to case.
    const struct
    {
        int skin;
        const char *uiQss;
        const char *frameSheetHas; // in the sheet of "widget"
        // An empty text here lets any window sheet pass, because every QString contains the empty
        // string.
        const char *windowSheetHas;
    } cases[] = {
        {0, "yes", "", "#laFindUi{border-image: url(:/ui/blue/findDevices.png);}"},
        {1, "yes", "url(:/ui/red/findUi.png)", ""},
        {2, "yes", "#widget{border-image: url(:/ui/blue/findUi.png)", ""},
        {2, "yes", "#laFindUi{border-image: url(:/ui/red/findDevices.png);}", ""},
        {7, "yes", "url(:/ui/red/findUi.png)", ""},
        {0, "No", "background-color: rgb(255, 255, 255);", "#wiTitle{background: #FFFFFF;"},
        {2, "nO", "background-color: rgb(255, 255, 255);", ""},
    };
    for (const auto &c : cases) {
        wekCommon::setUiSkinType(c.skin);
        wekCommon::setUiQss(QString::fromLatin1(c.uiQss));
        dialogSearchDevice popup;
        const QString frameSheet = child(&popup, "widget")->styleSheet();
        // The first character of an empty literal is zero. So an empty expectation means the frame
        // sheet must be empty, which is stricter than containing nothing in particular.
        if (*c.frameSheetHas)
            EXPECT_TRUE(frameSheet.contains(QLatin1String(c.frameSheetHas))) << c.skin << frameSheet.toStdString();
        else
            EXPECT_TRUE(frameSheet.isEmpty()) << c.skin;
        EXPECT_TRUE(popup.styleSheet().contains(QLatin1String(c.windowSheetHas))) << c.skin;
        // The size, the frameless window and the translucent background are expected to be the
        // same for every skin and style.
        EXPECT_EQ(popup.size(), QSize(691, 499));
        EXPECT_EQ(popup.windowFlags(), Qt::Window | Qt::FramelessWindowHint);
        EXPECT_TRUE(popup.testAttribute(Qt::WA_TranslucentBackground));
    }
}

TEST(SearchPopup, TextsFromTheTranslatorOfTheExactTag)
{
    const struct
    {
        const char *tag;
        const char *searching;
    } cases[] = {
        {"english", "Searching for devices....."},
        {"russian", "Идёт поиск устройств....."},
        {"English", "正在查找设备....."},
        {"chinese", "正在查找设备....."},
    };
    // The tag is compared exactly. "English" with a capital is not the english tag, and it gets
    // the same text as "chinese".
    for (const auto &c : cases) {
        wekCommon::setLanguageShow(QString::fromLatin1(c.tag));
        dialogSearchDevice popup;
        EXPECT_EQ(labelText(&popup, "laFindText"), QString::fromUtf8(c.searching)) << c.tag;
        // laFindUi only shows the image its sheet sets, so it carries no text in any language.
        EXPECT_TRUE(labelText(&popup, "laFindUi").isEmpty());
    }
    // The translator served that window only.
    wekCommon::setLanguageShow(QStringLiteral("english"));
    dialogSearchDevice english;
    // translate returns the source text unchanged when no installed translator has an entry for
    // it. So after an english popup exists, the global lookup still gives back the Chinese source,
    // while the popup's own title is English.
    EXPECT_EQ(QCoreApplication::translate("dialogSearchDevice", "查找设备"), QStringLiteral("查找设备"));
    EXPECT_EQ(english.windowTitle(), QStringLiteral("Find device"));
}

TEST(SearchPopup, DraggedOnlyFromInsideTheTitleBar)
{
    wekCommon::setUiSkinType(0);
    // The popup is shown at a known place so that pos() and mapToGlobal give real screen positions
    // to compare.
    dialogSearchDevice popup;
    popup.move(100, 100);
    popup.show();
    QWidget *title = child(&popup, "wiTitle");
    const QPoint inside = title->geometry().center();
    // The edge cases press exactly on the bar's left column and top row and expect no drag. So
    // only a left-button press strictly inside the bar starts one, and a right press or a press
    // below the bar never does.
    const struct
    {
        const char *what;
        QPoint press;
        Qt::MouseButton button;
        bool moves;
    } cases[] = {
        {"inside, left button", inside, Qt::LeftButton, true},
        {"first column of the bar", QPoint(title->x(), inside.y()), Qt::LeftButton, false},
        {"first row of the bar", QPoint(inside.x(), title->y()), Qt::LeftButton, false},
        {"right button", inside, Qt::RightButton, false},
        {"below the bar", QPoint(inside.x(), title->geometry().bottom() + 20), Qt::LeftButton, false},
    };
    for (const auto &c : cases) {
        const QPoint start = popup.pos();
        QTest::mousePress(&popup, c.button, Qt::NoModifier, c.press);
        // The move is built by hand so that its buttons field carries the pressed button, as a
        // drag move does. It lands 30,20 past the press, and the popup should follow by exactly
        // that offset.
        QMouseEvent move(QEvent::MouseMove, c.press + QPoint(30, 20), popup.mapToGlobal(c.press + QPoint(30, 20)),
                         Qt::NoButton, c.button, Qt::NoModifier);
        QApplication::sendEvent(&popup, &move);
        QTest::mouseRelease(&popup, c.button, Qt::NoModifier, c.press + QPoint(30, 20));
        EXPECT_EQ(popup.pos(), c.moves ? start + QPoint(30, 20) : start) << c.what;
        // Each case starts from 100,100, and the lone move below is compared against that place.
        popup.move(100, 100);
    }
    // A move without a press moves nothing.
    QMouseEvent lone(QEvent::MouseMove, inside, popup.mapToGlobal(inside) + QPoint(50, 50), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    // This move claims the left button is held. Only the popup's own record of a press inside the
    // bar can keep it from moving.
    QApplication::sendEvent(&popup, &lone);
    EXPECT_EQ(popup.pos(), QPoint(100, 100));
}

TEST(SearchPopup, ClosingOnlyHides)
{
    QPointer<dialogSearchDevice> popup = new dialogSearchDevice;
    popup->show();
    EXPECT_TRUE(popup->close());
    // This flushes any deleteLater that close may have posted. If the widget deleted itself on
    // close, the QPointer would be null here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(popup.isNull());
    EXPECT_TRUE(popup->isHidden());
    // Nothing owns the popup, so the test deletes it.
    delete popup;
}

TEST(ManualDeviceForm, TextsInTheLanguageAndButtonsThatDoNothing)
{
    wekCommon::setLanguageShow(QStringLiteral("english"));
    formDevice form;
    form.show();
    EXPECT_EQ(labelText(&form, "label"), QStringLiteral("No device found, add a device manually?....."));
    auto *yes = form.findChild<QPushButton *>(QStringLiteral("btnYes"));
    auto *no = form.findChild<QPushButton *>(QStringLiteral("btnNo"));
    EXPECT_EQ(yes->text(), QStringLiteral("Yes"));
    EXPECT_EQ(no->text(), QStringLiteral("No"));
    EXPECT_EQ(form.size(), QSize(509, 322));
    // Clicking both buttons must neither hide the form nor change its text, so neither button has
    // a visible effect.
    yes->click();
    no->click();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(labelText(&form, "label"), QStringLiteral("No device found, add a device manually?....."));
}
