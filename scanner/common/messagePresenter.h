#ifndef MESSAGEPRESENTER_H
#define MESSAGEPRESENTER_H

// Shows a window's message boxes. A window keeps one presenter and shows
// every box through it, so that a test can put a recording presenter in its
// place instead of answering real boxes.

#include <QString>

class QWidget;

class messagePresenter
{
public:
    virtual ~messagePresenter();

    // A modal box with an OK button; `parent` may be null (a box of its own).
    virtual void warning(QWidget *parent, const QString &title, const QString &text);
    virtual void information(QWidget *parent, const QString &title, const QString &text);
};

#endif // MESSAGEPRESENTER_H
