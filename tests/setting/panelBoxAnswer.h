#ifndef PANELBOXANSWER_H
#define PANELBOXANSWER_H

// Answers the next modal message box with one of its standard buttons and
// remembers its title, text and button texts.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QStringList>
#include <QTimer>

class questionAnswer : public QObject
{
public:
    explicit questionAnswer(QMessageBox::StandardButton button) : answer(button), timer(new QTimer(this))
    {
        connect(timer, &QTimer::timeout, this, [this] { poll(); });
        timer->start(20);
    }
    QStringList seen;      // "title|text"
    QStringList buttons;   // the box's button texts, in the order of the box
    bool hadParent = false;

private:
    void poll()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (!box || !box->isVisible())
                continue;
            seen << box->windowTitle() + QLatin1Char('|') + box->text();
            hadParent = box->parentWidget() != nullptr;
            for (QAbstractButton *button : box->buttons())
                buttons << button->text();
            if (QAbstractButton *chosen = box->button(answer))
                chosen->click();
            else
                box->reject();
            return;
        }
    }

    QMessageBox::StandardButton answer;
    QTimer *timer;
};

#endif // PANELBOXANSWER_H
