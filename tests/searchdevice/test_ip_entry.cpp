// The IPv4 entry: what each key does to the fields and to the focus, the
// composed address, the Return check, and the one shared instance.
#include "searchTestSupport.h"

#include "customControl/IPAddress.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A window with a field before the entry and one after it.
class entryWindow : public QWidget
{
public:
    // Shown and activated so that setFocus and key clicks really move keyboard focus, which a
    // hidden or inactive window would not take. The fields before and after give focus somewhere
    // to go when it leaves the entry.
    entryWindow()
    {
        auto *layout = new QVBoxLayout(this);
        before = new QLineEdit;
        before->setObjectName(QStringLiteral("before"));
        layout->addWidget(before);
        layout->addWidget(&entry);
        after = new QLineEdit;
        after->setObjectName(QStringLiteral("after"));
        layout->addWidget(after);
        show();
        QApplication::setActiveWindow(this);
    }
    // The window detaches the entry before its members and base class are torn down.
    ~entryWindow() override { entry.releaseFrom(this); }

    // The four parts are child line edits named txtIP1 to txtIP4.
    QLineEdit *field(int n) { return entry.findChild<QLineEdit *>(QStringLiteral("txtIP%1").arg(n)); }
    QString focused() const
    {
        // Empty when no widget has focus.
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    }

    IPAddress entry;
    QLineEdit *before;
    QLineEdit *after;
};

// One key stroke: in field `start` holding `text`, the key (a character or
// a key code) leaves the field's text and the focus.
struct keyCase
{
    const char *what;
    int start;
    const char *text;
    const char *typed; // characters, typed one by one; empty: use key
    Qt::Key key;
    const char *textAfter;
    const char *focusAfter;
};

} // namespace

TEST(IpEntry, KeysMoveTheFocusAsTyped)
{
    // Example from the third case: "2" and "5" are taken, but "6" would make 256 and is refused,
    // so the field keeps "25" and the focus stays put.
    const keyCase cases[] = {
        {"three digits of 100-255 move on", 1, "", "192", Qt::Key_unknown, "192", "txtIP2"},
        {"two digits stay", 1, "", "99", Qt::Key_unknown, "99", "txtIP1"},
        {"256 is refused", 1, "", "256", Qt::Key_unknown, "25", "txtIP1"},
        {"letters are refused", 2, "", "a1", Qt::Key_unknown, "1", "txtIP2"},
        {"a dot moves on and is refused", 2, "1", ".", Qt::Key_unknown, "1", "txtIP3"},
        {"a dot in the last field moves back", 4, "1", ".", Qt::Key_unknown, "1", "txtIP3"},
        {"a full last field leaves the entry", 4, "", "200", Qt::Key_unknown, "200", "after"},
        {"backspace in an empty field moves back", 3, "", "", Qt::Key_Backspace, "", "txtIP2"},
        {"backspace of the last digit moves back and deletes", 2, "5", "", Qt::Key_Backspace, "", "txtIP1"},
        {"backspace with two digits stays", 2, "55", "", Qt::Key_Backspace, "5", "txtIP2"},
        {"backspace in the first field only deletes", 1, "12", "", Qt::Key_Backspace, "1", "txtIP1"},
        {"left moves back", 3, "123", "", Qt::Key_Left, "123", "txtIP2"},
        {"left in the first field stays", 1, "1", "", Qt::Key_Left, "1", "txtIP1"},
        {"right with one digit moves on", 2, "5", "", Qt::Key_Right, "5", "txtIP3"},
        {"right with two digits stays", 2, "55", "", Qt::Key_Right, "55", "txtIP2"},
        {"right in the last field stays", 4, "", "", Qt::Key_Right, "", "txtIP4"},
    };
    for (const auto &c : cases) {
        entryWindow window;
        QLineEdit *field = window.field(c.start);
        field->setText(QString::fromLatin1(c.text));
        field->setFocus();
        ASSERT_EQ(window.focused(), field->objectName()) << c.what;
        // Typed characters go to whatever widget holds focus at that moment, because a character
        // can move focus partway through a sequence.
        if (*c.typed) {
            for (const char ch : QByteArray(c.typed))
                QTest::keyClick(QApplication::focusWidget(), ch);
        } else {
            // Key codes are always sent to the starting field.
            QTest::keyClick(field, c.key);
        }
        // The text is read from the starting field even when focus has moved on.
        EXPECT_EQ(field->text(), QString::fromLatin1(c.textAfter)) << c.what;
        EXPECT_EQ(window.focused(), QString::fromLatin1(c.focusAfter)) << c.what;
    }
}

TEST(IpEntry, TheAddressFollowsTheFields)
{
    entryWindow window;
    // A fresh entry reports an empty address. After a digit is typed and deleted, the four empty
    // fields still compose "...".
    EXPECT_EQ(window.entry.getIP(), QString());
    window.field(1)->setFocus();
    QTest::keyClick(window.field(1), '7');
    QTest::keyClick(window.field(1), Qt::Key_Backspace);
    EXPECT_EQ(window.entry.getIP(), QStringLiteral("..."));

    // Parts keep their leading zeros exactly as given; nothing is normalised.
    window.entry.setIP(QStringLiteral("192.168.001.010"));
    EXPECT_EQ(window.entry.getIP(), QStringLiteral("192.168.001.010"));
    EXPECT_EQ(window.field(4)->text(), QStringLiteral("010"));
    // The "ip" property reports the same text as getIP().
    EXPECT_EQ(window.entry.property("ip").toString(), window.entry.getIP());
    // An out-of-range part, only three parts, or letters are refused, and the previous address
    // stays.
    for (const char *refused : {"192.168.1.256", "1.2.3", "a.b.c.d"}) {
        window.entry.setIP(QString::fromLatin1(refused));
        EXPECT_EQ(window.entry.getIP(), QStringLiteral("192.168.001.010")) << refused;
    }
    // clear() empties all fields and puts focus back on the first.
    window.entry.clear();
    EXPECT_EQ(window.entry.getIP(), QStringLiteral("..."));
    EXPECT_EQ(window.focused(), QStringLiteral("txtIP1"));
}

TEST(IpEntry, ReturnWithAnEmptyFieldWarnsOnce)
{
    const struct
    {
        QStringList parts;
        QStringList boxes;
    } cases[] = {
        {{"192", "168", "", "5"}, {QStringLiteral("提示|ip 地址不合法")}},
        {{"192", "168", "1", "5"}, {}},
    };
    for (const auto &c : cases) {
        entryWindow window;
        for (int i = 0; i < 4; ++i)
            window.field(i + 1)->setText(c.parts.at(i));
        // The driver must exist before Return is pressed, since the warning box blocks inside
        // keyClick until the driver answers it.
        WindowDriver driver(acceptMessageBox);
        window.field(4)->setFocus();
        QTest::keyClick(window.field(4), Qt::Key_Return); // returns once the box is answered
        EXPECT_EQ(driver.seen, c.boxes) << c.parts.join('.').toStdString();
        // Even with a part missing, the address composes from the fields as they stand, here
        // "192.168..5".
        EXPECT_EQ(window.entry.getIP(), c.parts.join('.'));
    }
}

TEST(IpEntry, OneSharedInstanceThatNoWindowOwns)
{
    IPAddress *entry = IPAddress::getInstance();
    // Repeated calls give the same object.
    EXPECT_EQ(IPAddress::getInstance(), entry);
    EXPECT_EQ(entry->sizeHint(), QSize(250, 20));
    EXPECT_EQ(entry->minimumSizeHint(), QSize(30, 10));
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        // Adding the entry to a layout makes the window its parent.
        layout->addWidget(entry);
        EXPECT_EQ(entry->parentWidget(), &window);
        entry->releaseFrom(&window);
        // releaseFrom takes it out of the window's layout as well as away from its parent.
        EXPECT_EQ(layout->indexOf(entry), -1);
    }
    // The window was destroyed at the end of the block without taking the released entry with it.
    EXPECT_EQ(entry->parentWidget(), nullptr);
    entry->releaseFrom(nullptr); // nothing to give back
}
