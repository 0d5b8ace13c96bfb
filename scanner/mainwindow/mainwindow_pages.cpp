// Page list and loading of scan results.
#include "mainwindow.h"

QString MainWindow::getOpencvProcOutPutName(QString oriName, QString key, QString num)
{
    Q_UNUSED(key);
    Q_UNUSED(num);
    return oriName;
}

bool MainWindow::startImageProc(QString path)
{
    Q_UNUSED(path);
    return false;
}

void MainWindow::intoList(QString codeName, QString imageName, cv::Mat mat, int pos, int mode)
{
    Q_UNUSED(codeName);
    Q_UNUSED(imageName);
    Q_UNUSED(mat);
    Q_UNUSED(pos);
    Q_UNUSED(mode);
}

void MainWindow::getMatImages(cv::Mat mat, QString codeName, QString imageName, int pos, int mode)
{
    Q_UNUSED(mat);
    Q_UNUSED(codeName);
    Q_UNUSED(imageName);
    Q_UNUSED(pos);
    Q_UNUSED(mode);
}

void MainWindow::showTableView(cv::Mat mat, QString codeName, QString imageName, int row)
{
    Q_UNUSED(mat);
    Q_UNUSED(codeName);
    Q_UNUSED(imageName);
    Q_UNUSED(row);
}

void MainWindow::showListItem(cv::Mat mat, QString imageName, QString codeName, int index)
{
    Q_UNUSED(mat);
    Q_UNUSED(imageName);
    Q_UNUSED(codeName);
    Q_UNUSED(index);
}

void MainWindow::updateListItem(cv::Mat mat, QString strName, int imageItem)
{
    Q_UNUSED(mat);
    Q_UNUSED(strName);
    Q_UNUSED(imageItem);
}

void MainWindow::getListToShows() {}

void MainWindow::getListToShows(int index)
{
    Q_UNUSED(index);
}

void MainWindow::clearAllPic() {}

void MainWindow::initPicAttributes() {}

void MainWindow::clearPicAttributes() {}

QImage MainWindow::cvMatToQimage(const cv::Mat &mat)
{
    Q_UNUSED(mat);
    return QImage();
}

void MainWindow::QImage2cvMat(QImage image, cv::Mat &mat)
{
    Q_UNUSED(image);
    Q_UNUSED(mat);
}
