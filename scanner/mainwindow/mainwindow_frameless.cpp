// Title bar buttons and the frameless window's own move and resize.
#include "mainwindow.h"

#include <QEvent>

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::mousePressEvent(QMouseEvent *event)
{
    QMainWindow::mousePressEvent(event);
}

void MainWindow::mouseReleaseEvent(QMouseEvent *event)
{
    QMainWindow::mouseReleaseEvent(event);
}

void MainWindow::mouseDoubleClickEvent(QMouseEvent *event)
{
    QMainWindow::mouseDoubleClickEvent(event);
}

void MainWindow::mouseMoveEvent(QMouseEvent *event)
{
    QMainWindow::mouseMoveEvent(event);
}

void MainWindow::paintEvent(QPaintEvent *event)
{
    QMainWindow::paintEvent(event);
}

bool MainWindow::nativeEvent(const QByteArray &eventType, void *message, long *result)
{
    Q_UNUSED(eventType);
    Q_UNUSED(message);
    Q_UNUSED(result);
    return false;
}

int MainWindow::CalCursorCol(QPoint pt)
{
    Q_UNUSED(pt);
    return 2;
}

int MainWindow::CalCursorPos(QPoint pt, int colPos)
{
    Q_UNUSED(pt);
    return 20 + colPos;
}

void MainWindow::setCursorShape(int calPos)
{
    Q_UNUSED(calPos);
}

void MainWindow::onMinimizeClicked()
{
    setWindowState(Qt::WindowMinimized);
}

void MainWindow::onMaximizeClicked()
{
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

void MainWindow::on_btnQuit_clicked()
{
    close();
}

void MainWindow::on_btnClose_clicked()
{
    close();
}
