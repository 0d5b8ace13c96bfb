#ifndef IPADDRESS_H
#define IPADDRESS_H

// An IPv4 entry: four small fields of 0..255 separated by dots. Typing moves
// between the fields (a full three-digit number, ".", Left, Backspace, Right)
// and the composed text "a.b.c.d" is kept for getIP().
//
// There is one entry per process (getInstance). A window that shows it puts
// it into one of its layouts and so becomes its parent without owning it:
// such a window gives it back with releaseFrom() before it dies. The entry is
// deleted when the application object goes, never after it.

#include <QString>
#include <QWidget>

class QEvent;
class QFrame;
class QLabel;
class QLineEdit;
class QRegExpValidator;

class IPAddress : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString ip READ getIP WRITE setIP)
public:
    static IPAddress *getInstance();

    explicit IPAddress(QWidget *parent = nullptr);
    ~IPAddress() override;

    // The composed address text; empty until a field first changed.
    QString getIP() const;
    // The blue skin's look: blue text on white.
    void setQss();
    // Takes the entry out of window's layouts and clears its parent, when
    // window holds it.
    void releaseFrom(QWidget *window);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    void setIP(const QString &ip);
    void clear();
    void setBgColor(const QString &bgColor);
    void setBorderColor(const QString &borderColor);
    void setBorderRadius(int borderRadius);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void textChanged(const QString &text);

private:
    // The style sheet with the dots' and fields' text colours given.
    QString styleSheetText(const QString &frameColour, const QString &dotColour, const QString &fieldColour) const;
    int fieldIndex(const QObject *object) const;
    void checkReturn();

    QFrame *frameIP;
    QLabel *labDot[3];
    QLineEdit *txtIP[4];
    QRegExpValidator *validator;

    QString ip;
    QString bgColor;
    QString borderColor;
    int borderRadius;
};

#endif // IPADDRESS_H
