/*
 * Builds an IPv4 entry from four validated line edits, with dot labels between them, inside one
 * styled frame. Every edit change reaches textChanged(), which may move focus forward and
 * recomposes ip from the four texts. An event filter on the edits moves focus on '.', Left,
 * Backspace and Right, and checks the address on Enter. setIP() fills the edits and so also goes
 * through textChanged(). The process-wide instance sits in a slot that getInstance() fills once
 * and a post routine empties.
 */
#include "IPAddress.h"

#include "searchDevice/ipv4Text.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QDebug>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegExpValidator>
#include <QStringList>

namespace {

// Holds the shared instance pointer. The destructor and deleteInstance() both null it, so the
// instance is deleted at most once.
IPAddress *&instanceSlot()
{
    static IPAddress *instance = nullptr;
    return instance;
}

// Runs while the application object is being destroyed, before the widget
// machinery goes: the entry must not outlive it.
void deleteInstance()
{
    delete instanceSlot();
    instanceSlot() = nullptr;
}

} // namespace

IPAddress *IPAddress::getInstance()
{
    // The lambda runs only on the first call, so the instance and its post routine are set up
    // once.
    static IPAddress *const created = [] {
        instanceSlot() = new IPAddress(nullptr);
        qAddPostRoutine(deleteInstance);
        return instanceSlot();
    }();
    return created;
}

IPAddress::IPAddress(QWidget *parent)
    : QWidget(parent), bgColor(QStringLiteral("#FFFFFF")), borderColor(QStringLiteral("#FFFFFF")), borderRadius(3)
{
    for (QLabel *&dot : labDot) {
        dot = new QLabel;
        dot->setAlignment(Qt::AlignCenter);
        dot->setText(QStringLiteral("."));
    }
    for (int i = 0; i < 4; ++i) {
        txtIP[i] = new QLineEdit;
        txtIP[i]->setObjectName(QStringLiteral("txtIP%1").arg(i + 1));
        txtIP[i]->setAlignment(Qt::AlignCenter);
        txtIP[i]->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        connect(txtIP[i], SIGNAL(textChanged(QString)), this, SLOT(textChanged(QString)));
    }

    validator = new QRegExpValidator(QRegExp(QStringLiteral("(2[0-5]{2}|2[0-4][0-9]|1?[0-9]{1,2})")), this);
    // Installing this widget as the filter on each edit is what lets eventFilter() see their key
    // presses.
    for (QLineEdit *field : txtIP) {
        field->setValidator(validator);
        field->installEventFilter(this);
    }

    frameIP = new QFrame;
    frameIP->setObjectName(QStringLiteral("frameIP"));
    frameIP->setStyleSheet(styleSheetText(borderColor, QStringLiteral("red"), QStringLiteral("red")));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(frameIP);
    auto *row = new QHBoxLayout(frameIP);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < 4; ++i) {
        row->addWidget(txtIP[i]);
        if (i < 3)
            row->addWidget(labDot[i]);
    }
}

IPAddress::~IPAddress()
{
    if (instanceSlot() == this)
        instanceSlot() = nullptr;
}

QString IPAddress::styleSheetText(const QString &frameColour, const QString &dotColour,
                                  const QString &fieldColour) const
{
    return QStringList{
        QStringLiteral("QFrame#frameIP{border:1px solid %1;border-radius:%2px;}").arg(frameColour).arg(borderRadius),
        QStringLiteral("QLabel{min-width:13px;min-height:30px;background-color:%1;color:%2}").arg(bgColor, dotColour),
        QStringLiteral("QLineEdit{background-color:%1;border:none;color:%2}").arg(bgColor, fieldColour),
        QStringLiteral("QLineEdit#txtIP1{border-top-left-radius:%1px;border-bottom-left-radius:%1px;}").arg(borderRadius),
        QStringLiteral("QLineEdit#txtIP4{border-top-right-radius:%1px;border-bottom-right-radius:%1px;}")
            .arg(borderRadius),
    }.join(QString());
}

void IPAddress::setQss()
{
    bgColor = QStringLiteral("#FFFFFF");
    borderColor = QStringLiteral("rgb(29, 137, 239)");
    frameIP->setStyleSheet(styleSheetText(bgColor, QStringLiteral("blue"), borderColor));
}

void IPAddress::releaseFrom(QWidget *window)
{
    // Does nothing unless window is an ancestor, so a window that never held the entry leaves it
    // in place.
    if (!window || !window->isAncestorOf(this))
        return;
    if (QWidget *holder = parentWidget()) {
        // findChildren() searches recursively, so the entry is also taken out of nested layouts of
        // its holder.
        for (QLayout *layout : holder->findChildren<QLayout *>()) {
            if (layout->indexOf(this) >= 0)
                layout->removeWidget(this);
        }
    }
    hide();
    // Once it has no parent, the entry is not deleted with the window; it waits for the post
    // routine.
    setParent(nullptr);
}

QString IPAddress::getIP() const
{
    return ip;
}

QSize IPAddress::sizeHint() const
{
    return QSize(250, 20);
}

QSize IPAddress::minimumSizeHint() const
{
    return QSize(30, 10);
}

void IPAddress::textChanged(const QString &text)
{
    bool isNumber = false;
    const int value = text.toInt(&isNumber, 10);
    // Only a three-digit value of 100..255 moves focus on. For example, typing 192 advances, while
    // 099 or 25 stays in the field.
    if (text.size() == 3 && isNumber && value >= 100 && value <= 255)
        focusNextPrevChild(true);
    // Recomposed from all four edits on every change, so empty fields give empty parts: 192 in the
    // first field alone gives "192...".
    ip = QStringLiteral("%1.%2.%3.%4").arg(txtIP[0]->text(), txtIP[1]->text(), txtIP[2]->text(), txtIP[3]->text());
}

int IPAddress::fieldIndex(const QObject *object) const
{
    for (int i = 0; i < 4; ++i) {
        if (txtIP[i] == object)
            return i;
    }
    return -1;
}

bool IPAddress::eventFilter(QObject *watched, QEvent *event)
{
    const int index = fieldIndex(watched);
    // Only key presses on the four edits are handled here; every other event goes the usual way.
    if (index < 0 || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);

    const auto *key = static_cast<QKeyEvent *>(event);
    const QLineEdit *field = txtIP[index];
    qDebug() << "key pre " << key->text();
    if (key->text() == QLatin1String("."))
        focusNextPrevChild(index != 3);

    switch (key->key()) {
    case Qt::Key_Left:
        if (index == 0)
            qDebug() << "do nothing";
        else
            focusNextPrevChild(false);
        break;
    case Qt::Key_Backspace:
        if (index == 0)
            qDebug() << "key back do nothing";
        else if (field->text().size() <= 1)
            focusNextPrevChild(false);
        break;
    case Qt::Key_Right:
        if (index == 3)
            qDebug() << "key right do nothing";
        else if (field->text().size() <= 1)
            focusNextPrevChild(true);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        checkReturn();
        break;
    default:
        break;
    }
    // The field still handles the key after the focus has moved.
    return QWidget::eventFilter(watched, event);
}

void IPAddress::checkReturn()
{
    QStringList parts;
    for (const QLineEdit *field : txtIP)
        parts << field->text();
    // Any empty field refuses the address and shows the warning; ip keeps its earlier text.
    if (!parts.contains(QString())) {
        ip = parts.join(QLatin1Char('.'));
        qDebug() << "ipString: " << ip;
        return;
    }
    qDebug() << "ip address input is error.";
    QMessageBox::warning(this, QStringLiteral("提示"), QStringLiteral("ip 地址不合法"), QMessageBox::Ok);
}

void IPAddress::setIP(const QString &address)
{
    // ipv4Text decides which texts are accepted. The same text as ip is ignored.
    if (!ipv4Text::isTypedAddress(address) || address == ip)
        return;
    ip = address;
    const QStringList parts = address.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    // value() gives an empty string for a missing part. Each setText() runs textChanged(), which
    // recomposes ip and may move focus.
    for (int i = 0; i < 4; ++i)
        txtIP[i]->setText(parts.value(i));
}

void IPAddress::clear()
{
    for (QLineEdit *field : txtIP)
        field->clear();
    // Each clear() fires textChanged(), so ip ends as "..." rather than empty.
    txtIP[0]->setFocus(Qt::OtherFocusReason);
}

void IPAddress::setBgColor(const QString &colour)
{
    // Only stores the value; the frame's style sheet is not rebuilt here.
    if (bgColor != colour)
        bgColor = colour;
}

void IPAddress::setBorderColor(const QString &colour)
{
    if (borderColor != colour)
        borderColor = colour;
}

void IPAddress::setBorderRadius(int radius)
{
    if (borderRadius != radius)
        borderRadius = radius;
}
