/*
 * Builds a modal form in a grid: a title, an optional subtitle, the input choice, the output name
 * and up to three parameter rows, each row made by addParamRow from its specification. Parameter
 * edits are copied to the public strings as they are typed, but combo choices are read only when
 * OK is pressed. OK also sets iAccepted to 1, while Cancel just closes and leaves it at 0.
 */
#include "VariateDialog.h"

#include "common/uiTranslator.h"
#include "common/wekcommon.h"

#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace {
const QString kKindCombo = QStringLiteral("Yes_combox");
const QString kKindInt = QStringLiteral("Yes_Number_int");
const QString kKindDouble = QStringLiteral("Yes_Number_double");
constexpr int kDialogWidth = 700;
constexpr int kHeightPerRow = 30;
constexpr int kBaseHeight = 260;
// Grid rows: 0 title, 1 subtitle, 2 line, 3 input, 4 output, 5 to 7 parameters.
constexpr int kFirstParamRow = 5;

QFrame *sunkenLine(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}
} // namespace

const QString VariateDialog::kOutputNamePattern = QStringLiteral("^[a-zA-Z][a-zA-Z0-9_]*$");
const QString VariateDialog::kIntPattern = QStringLiteral("^-?\\d+$");
// Accepts an optional minus, then 0 or up to six integer digits, then up to four decimals, or else
// an empty or single-tab text: "-12.5" passes, "1234567" does not.
const QString VariateDialog::kDoublePattern =
    QStringLiteral("^(-?[0]|-?[1-9][0-9]{0,5})(?:\\.\\d{1,4})?$|(^\\t?$)");

VariateDialog::VariateDialog(QString title, int inputIndex, QList<QString> inputs,
                             QString subTitle, int paramRows, QList<QString> param1,
                             QList<QString> param2, QList<QString> param3)
    : QDialog(nullptr),
      strTitle(title.isEmpty() ? QStringLiteral("无") : title),
      strSubTitle(subTitle),
      listInputs(inputs),
      listParam1(param1),
      listParam2(param2),
      listParam3(param3)
{
    setWindowTitle(strTitle);
    setModal(true);
    // Three parameter rows give a height of 30 × 3 + 260 = 350.
    setFixedSize(kDialogWidth, kHeightPerRow * paramRows + kBaseHeight);
    // The labels are made with the UI language's translator in place.
    uiTranslator::applyWith(wekCommon::getLanguageShow(),
                            [&] { buildForm(inputIndex, paramRows); });
}

void VariateDialog::buildForm(int inputIndex, int paramRows)
{
    // These are translated here, inside applyWith, so the texts match the UI language.
    strTipTitle = tr("提示");
    strSameNameTip = tr("输出变量不能等于输入变量");

    auto *grid = new QGridLayout(this);
    grid->setVerticalSpacing(10);

    auto *titleLabel = new QLabel(strTitle, this);
    QFont titleFont = titleLabel->font();
    titleFont.setPointSize(12);
    titleLabel->setFont(titleFont);
    grid->addWidget(titleLabel, 0, 1, 1, 2);
    // A subtitle of "Not" leaves row 1 empty.
    if (strSubTitle != QLatin1String("Not"))
        grid->addWidget(new QLabel(strSubTitle, this), 1, 1, 1, 2);
    grid->addWidget(sunkenLine(this), 2, 1, 1, 2);

    grid->addWidget(new QLabel(tr("输入对象 (Input src): "), this), 3, 1);
    comboInput = new QComboBox(this);
    for (const QString &input : listInputs)
        comboInput->addItem(input);
    comboInput->setCurrentIndex(inputIndex);
    grid->addWidget(comboInput, 3, 2);

    grid->addWidget(new QLabel(tr("输出变量 (Output dst): "), this), 4, 1);
    auto *outputEdit = new QLineEdit(this);
    outputEdit->setObjectName(QStringLiteral("editOutput"));
    // Names must start with a letter and use only letters, digits and underscores: "a1_b" passes,
    // "1a" does not.
    outputEdit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(kOutputNamePattern), outputEdit));
    outputEdit->setToolTip(tr("只能输入英文及数字"));
    grid->addWidget(outputEdit, 4, 2);

    addParamRow(grid, kFirstParamRow, tr("变量值1（int flipCode1）："), listParam1, comboParam1,
                editParam1, true, SLOT(getLineEdit1(QString)));
    addParamRow(grid, kFirstParamRow + 1, tr("变量值2（int flipCode2）："), listParam2, comboParam2,
                editParam2, false, SLOT(getLineEdit2(QString)));
    addParamRow(grid, kFirstParamRow + 2, tr("变量值3（int flipCode3）："), listParam3, comboParam3,
                editParam3, false, SLOT(getLineEdit3(QString)));

    // The closing rows follow paramRows, not the rows actually added: with 3 they land on rows 9
    // and 10.
    grid->addWidget(sunkenLine(this), paramRows + 6, 1, 1, 2);
    auto *cancelButton = new QPushButton(tr("取消"), this);
    auto *okButton = new QPushButton(tr("确定"), this);
    grid->addWidget(cancelButton, paramRows + 7, 1);
    grid->addWidget(okButton, paramRows + 7, 2);

    // Cancel leaves iAccepted at 0.
    connect(cancelButton, SIGNAL(clicked(bool)), this, SLOT(close()));
    connect(okButton, SIGNAL(clicked(bool)), this, SLOT(sendDlg(bool)));
    connect(outputEdit, SIGNAL(textChanged(QString)), this, SLOT(getLineEdit(QString)));
}

void VariateDialog::addParamRow(QGridLayout *grid, int row, const QString &label,
                                const QList<QString> &spec, QComboBox *&combo, QLineEdit *&edit,
                                bool showValues, const char *editSlot)
{
    // An empty specification adds nothing and leaves both pointers null.
    if (spec.isEmpty())
        return;
    const QString &kind = spec.first();
    const QList<QString> values = spec.mid(1);
    if (kind == kKindCombo) {
        grid->addWidget(new QLabel(label, this), row, 1);
        combo = new QComboBox(this);
        for (const QString &value : values)
            combo->addItem(value);
        grid->addWidget(combo, row, 2);
        return;
    }
    if (kind != kKindInt && kind != kKindDouble)
        return;
    grid->addWidget(new QLabel(label, this), row, 1);
    edit = new QLineEdit(this);
    const QString &pattern = kind == kKindInt ? kIntPattern : kDoublePattern;
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
    // Each value replaces the one before, so only the final value stays shown; only the first row
    // shows values.
    if (showValues) {
        for (const QString &value : values)
            edit->setText(value);
    }
    grid->addWidget(edit, row, 2);
    // Connected after the text is set: a shown value counts only once edited.
    connect(edit, SIGNAL(textChanged(QString)), this, editSlot);
}

void VariateDialog::getLineEdit(QString text)
{
    // This runs on each keystroke: a text equal to an input shows the notice and keeps the
    // previously accepted name.
    if (listInputs.contains(text)) {
        QMessageBox::about(this, strTipTitle, strSameNameTip);
        return;
    }
    strOutputName = text;
}

void VariateDialog::getLineEdit1(QString text)
{
    strParamValue1 = text;
}

void VariateDialog::getLineEdit2(QString text)
{
    strParamValue2 = text;
}

void VariateDialog::getLineEdit3(QString text)
{
    strParamValue3 = text;
}

void VariateDialog::sendDlg(bool)
{
    // Edit values are already stored by the slots; an edit never changed keeps an empty value even
    // if it shows one.
    strChooseInput = comboInput->currentText();
    if (comboParam1)
        strParamValue1 = comboParam1->currentText();
    if (comboParam2)
        strParamValue2 = comboParam2->currentText();
    if (comboParam3)
        strParamValue3 = comboParam3->currentText();
    // The caller reads this flag to tell OK from Cancel.
    iAccepted = 1;
    close();
}
