// The variable-input dialog: layout by parameter kind, validators, the answers
// it stores and when.

#include "VariateDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QValidator>

#include <memory>

namespace {

// QValidator::validate takes text and position by non-const reference, hence the copy and the
// local pos. Only Acceptable counts, so an Intermediate answer is a refusal.
bool accepts(QLineEdit *edit, QString text)
{
    int pos = 0;
    return edit->validator()->validate(text, pos) == QValidator::Acceptable;
}

// The first entry of each parameter list names the kind of row and the rest are its values. The 1
// selects src1 as the initial input, as RowsByKindAndSize checks.
std::unique_ptr<VariateDialog> makeDialog(int rows, QList<QString> p1, QList<QString> p2,
                                          QList<QString> p3, QString subTitle = QStringLiteral("sub"))
{
    return std::make_unique<VariateDialog>(QStringLiteral("flip"), 1,
                                           QList<QString>{"src0", "src1", "src2"}, subTitle, rows,
                                           p1, p2, p3);
}

// Buttons are found by their displayed text; the result is null if no button has it.
QPushButton *button(VariateDialog &dialog, const QString &text)
{
    for (QPushButton *b : dialog.findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

TEST(VariateDialog, Validators)
{
    auto dialog = makeDialog(3, {"Yes_Number_int", "7"}, {"Yes_Number_double"}, {"Yes_combox", "a", "b"});
    ASSERT_NE(dialog->editParam1, nullptr);
    ASSERT_NE(dialog->editParam2, nullptr);
    struct Case
    {
        QLineEdit *edit;
        const char *text;
        bool ok;
    };
    // The int field takes signed whole numbers only. The double field takes up to six digits
    // before the point and four after; 1234567 and 1.12345 each have one too many. A leading zero
    // before further digits is refused, while an empty field and −0 pass.
    const Case cases[] = {
        {dialog->editParam1, "-12", true},          {dialog->editParam1, "1.5", false},
        {dialog->editParam1, "12a", false},         {dialog->editParam2, "-123456.1234", true},
        {dialog->editParam2, "0.5", true},          {dialog->editParam2, "01.5", false},
        {dialog->editParam2, "1.12345", false},     {dialog->editParam2, "1234567", false},
        {dialog->editParam2, "", true},             {dialog->editParam2, "-0", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(accepts(c.edit, QString::fromUtf8(c.text)), c.ok) << c.text;

    // The output name must not start with a digit: dst_1 passes, 1dst does not.
    auto *output = dialog->findChild<QLineEdit *>(QStringLiteral("editOutput"));
    ASSERT_NE(output, nullptr);
    EXPECT_TRUE(accepts(output, QStringLiteral("dst_1")));
    EXPECT_FALSE(accepts(output, QStringLiteral("1dst")));
    EXPECT_EQ(output->toolTip(), QStringLiteral("只能输入英文及数字"));
}

TEST(VariateDialog, RowsByKindAndSize)
{
    auto dialog = makeDialog(2, {"Yes_combox", "x", "y"}, {"unknown", "1"}, {"Yes_Number_int"},
                             QStringLiteral("Not"));
    // The height grows by 30 per row on a base of 260: two rows give 320.
    EXPECT_EQ(dialog->size(), QSize(700, 30 * 2 + 260));
    EXPECT_TRUE(dialog->isModal());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("flip"));
    ASSERT_NE(dialog->comboParam1, nullptr);
    EXPECT_EQ(dialog->comboParam1->count(), 2);
    EXPECT_EQ(dialog->comboParam1->currentText(), QStringLiteral("x"));
    // The unknown kind builds neither a combo box nor an edit for parameter 2.
    EXPECT_EQ(dialog->comboParam2, nullptr);
    EXPECT_EQ(dialog->editParam2, nullptr);
    ASSERT_NE(dialog->editParam3, nullptr);
    EXPECT_EQ(dialog->comboInput->currentText(), QStringLiteral("src1"));
    // "Not" leaves out the subtitle row.
    for (QLabel *label : dialog->findChildren<QLabel *>())
        EXPECT_NE(label->text(), QStringLiteral("Not"));

    VariateDialog untitled(QString(), 0, {"a"}, QStringLiteral("s"), 0, {"x"}, {"x"}, {"x"});
    // An empty title is replaced by a fixed fallback text.
    EXPECT_EQ(untitled.windowTitle(), QStringLiteral("无"));
}

TEST(VariateDialog, AnswersStoredOnOkOnly)
{
    auto dialog = makeDialog(3, {"Yes_Number_int", "1", "5"}, {"Yes_Number_double"}, {"Yes_combox", "a", "b"});
    // Parameter 1 shows its last value, which counts only once edited.
    EXPECT_EQ(dialog->editParam1->text(), QStringLiteral("5"));
    // A double row with no listed value starts empty.
    EXPECT_TRUE(dialog->editParam2->text().isEmpty());
    dialog->editParam2->setText(QStringLiteral("0.25"));
    dialog->comboParam3->setCurrentIndex(1);
    dialog->comboInput->setCurrentIndex(2);
    dialog->findChild<QLineEdit *>(QStringLiteral("editOutput"))->setText(QStringLiteral("dst"));

    // Clicking the button with this text leaves iAccepted at 0 and stores no input choice.
    button(*dialog, QStringLiteral("取消"))->click();
    EXPECT_EQ(dialog->iAccepted, 0);
    EXPECT_TRUE(dialog->strChooseInput.isEmpty());

    button(*dialog, QStringLiteral("确定"))->click();
    EXPECT_EQ(dialog->iAccepted, 1);
    EXPECT_EQ(dialog->strChooseInput, QStringLiteral("src2"));
    EXPECT_EQ(dialog->strOutputName, QStringLiteral("dst"));
    // Parameter 1 was never edited, so its shown 5 is not stored.
    EXPECT_TRUE(dialog->strParamValue1.isEmpty());
    EXPECT_EQ(dialog->strParamValue2, QStringLiteral("0.25"));
    EXPECT_EQ(dialog->strParamValue3, QStringLiteral("b"));
    // Accepting also hides the dialog.
    EXPECT_FALSE(dialog->isVisible());
}

TEST(VariateDialog, OutputNameEqualToAnInputIsRefused)
{
    auto dialog = makeDialog(1, {"Yes_Number_int"}, {}, {});
    auto *output = dialog->findChild<QLineEdit *>(QStringLiteral("editOutput"));
    output->setText(QStringLiteral("dst"));
    // The output name is stored as soon as the text changes, before any button is pressed.
    ASSERT_EQ(dialog->strOutputName, QStringLiteral("dst"));

    // The refusal is a modal box: answer it when it appears.
    int boxes = 0;
    QTimer closer;
    closer.setInterval(10);
    // The refusal box runs its own modal loop inside setText(), so this 10 ms timer is what closes
    // it; the count shows exactly one box appeared.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget *box = QApplication::activeModalWidget()) {
            ++boxes;
            box->close();
        }
    });
    closer.start();
    output->setText(QStringLiteral("src0"));
    closer.stop();
    EXPECT_EQ(boxes, 1);
    // The refused name leaves the earlier stored name in place.
    EXPECT_EQ(dialog->strOutputName, QStringLiteral("dst"));
}

} // namespace
