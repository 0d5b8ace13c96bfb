// Page viewer.
#include "mainwindow.h"

#include <QColor>

void MainWindow::on_listWidgetImages_itemClicked(QListWidgetItem *item)
{
    Q_UNUSED(item);
}

void MainWindow::autoShowFirstImage() {}

void MainWindow::showItemImage(cv::Mat mat, QString codeName, QString imageName)
{
    Q_UNUSED(mat);
    Q_UNUSED(codeName);
    Q_UNUSED(imageName);
}

void MainWindow::showMousePos(QPointF point, QColor color, double scale)
{
    Q_UNUSED(point);
    Q_UNUSED(color);
    Q_UNUSED(scale);
}
