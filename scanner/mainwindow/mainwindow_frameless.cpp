// Title bar buttons and the frameless window's own move and resize, done by
// the program's one frameless-window helper.
#include "mainwindow.h"

#include "framelessWindow.h"

#include <QEvent>

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // On system class 7 the helper watches the window's own mouse moves.
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::mousePressEvent(QMouseEvent *event)
{
    pFrameless->mousePress(event);
}

void MainWindow::mouseReleaseEvent(QMouseEvent *event)
{
    pFrameless->mouseRelease(event);
}

void MainWindow::mouseDoubleClickEvent(QMouseEvent *event)
{
    pFrameless->mouseDoubleClick(event);
}

void MainWindow::mouseMoveEvent(QMouseEvent *event)
{
    pFrameless->mouseMove(event);
}

void MainWindow::paintEvent(QPaintEvent *)
{
    framelessWindow::paintBackground(this);
}

bool MainWindow::nativeEvent(const QByteArray &, void *, long *)
{
    return false;
}

int MainWindow::CalCursorCol(QPoint pt)
{
    return pFrameless->CalCursorCol(pt);
}

int MainWindow::CalCursorPos(QPoint pt, int colPos)
{
    return pFrameless->CalCursorPos(pt, colPos);
}

void MainWindow::setCursorShape(int calPos)
{
    pFrameless->setCursorShape(calPos);
}

void MainWindow::onMinimizeClicked()
{
    pFrameless->minimize();
}

void MainWindow::onMaximizeClicked()
{
    pFrameless->toggleMaximized();
}

void MainWindow::on_btnQuit_clicked()
{
    close();
}

void MainWindow::on_btnClose_clicked()
{
    close();
}
