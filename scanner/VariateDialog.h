#ifndef VARIATEDIALOG_H
#define VARIATEDIALOG_H

// A modal form that asks for one processing step's variables: an input object
// from a list, an output variable name and up to three parameter values, each
// given as a list of choices, an integer or a decimal. The caller runs it and
// reads the answers from the public members.
//
// A parameter specification holds its kind in element 0 ("Yes_combox",
// "Yes_Number_int" or "Yes_Number_double"; any other kind adds no row) and
// its values from element 1 on.

#include <QDialog>
#include <QList>
#include <QString>

class QComboBox;
class QGridLayout;
class QLineEdit;

class VariateDialog : public QDialog
{
    Q_OBJECT
public:
    VariateDialog(QString title, int inputIndex, QList<QString> inputs, QString subTitle,
                  int paramRows, QList<QString> param1, QList<QString> param2,
                  QList<QString> param3);

    // Patterns of the fields.
    static const QString kOutputNamePattern;
    static const QString kIntPattern;
    static const QString kDoublePattern;

    QString strTitle;
    QString strSubTitle;
    QList<QString> listInputs;
    QList<QString> listParam1;
    QList<QString> listParam2;
    QList<QString> listParam3;
    QString strChooseInput;
    QString strOutputName;
    QComboBox *comboInput = nullptr;
    QComboBox *comboParam1 = nullptr;
    QComboBox *comboParam2 = nullptr;
    QComboBox *comboParam3 = nullptr;
    QLineEdit *editParam1 = nullptr;
    QLineEdit *editParam2 = nullptr;
    QLineEdit *editParam3 = nullptr;
    QString strParamValue1;
    QString strParamValue2;
    QString strParamValue3;
    int iAccepted = 0;

public slots:
    void sendDlg(bool checked);
    void getLineEdit(QString text);
    void getLineEdit1(QString text);
    void getLineEdit2(QString text);
    void getLineEdit3(QString text);

private:
    void buildForm(int inputIndex, int paramRows);
    // One parameter row; returns through the pointers what it made.
    void addParamRow(QGridLayout *grid, int row, const QString &label, const QList<QString> &spec,
                     QComboBox *&combo, QLineEdit *&edit, bool showValues, const char *editSlot);

    // Texts of the box that refuses an output name equal to an input.
    QString strTipTitle;
    QString strSameNameTip;
};

#endif // VARIATEDIALOG_H
