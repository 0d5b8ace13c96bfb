/*
 * The default presenter: each call shows a real modal QMessageBox with only an OK button and
 * returns when the box is closed.
 */
#include "messagePresenter.h"

#include <QMessageBox>

messagePresenter::~messagePresenter() = default;

void messagePresenter::warning(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox::warning(parent, title, text, QMessageBox::Ok);
}

void messagePresenter::information(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox::information(parent, title, text, QMessageBox::Ok);
}
