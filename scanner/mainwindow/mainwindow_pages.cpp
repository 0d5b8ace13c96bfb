// Page list: the page lists, thumbnail entries, the attribute table and the
// conversions between page matrices and pictures.
#include "mainwindow.h"

#include "common/kivCommonDef.h"
#include "common/kivLog.h"
#include "common/uiLanguage.h"
#include "mainwindow/pageImage.h"
#include "mainwindow/pageReduction.h"
#include "ui_mainwindow.h"
#include "wrapDelegate.h"

#include <QGraphicsScene>
#include <QHeaderView>
#include <QListWidgetItem>
#include <QMessageBox>
#include <QStandardItemModel>
#include <QSysInfo>
#include <opencv2/imgproc.hpp>

namespace {
// The thumbnail picture is stretched to 55x70 inside a 70x90 item cell.
const QSize kThumbSize(55, 70);
const QSize kItemSize(70, 90);
// Sets the row count shared by kAttrLabels and the values array in showTableView; the two must
// stay in the same row order.
constexpr int kAttrRows = 5;

// One attribute label in three languages, chosen by attrLabel.
struct AttrLabel
{
    const char *chinese;
    const char *english;
    const char *russian;
};

// Labels of the attribute table, row by row.
const AttrLabel kAttrLabels[kAttrRows] = {
    {"名字:", "name", "Имя"},
    {"提示:", "tips", "Подсказка"},
    {"高度:", "height", "Высота"},
    {"宽度:", "width", "Ширина"},
    {"其他:", "others", "Прочее"},
};

// Ignores the aspect ratio and uses the fast transform, so every thumbnail fills the same cell
// however the page is shaped.
QIcon thumbnailIcon(const QPixmap &pixmap)
{
    return QIcon(pixmap.scaled(kThumbSize, Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

// Appends a thumbnail entry (list in icon mode) and returns its row.
int appendThumbnail(QListWidget *list, const QPixmap &pixmap, const QString &text)
{
    auto *item = new QListWidgetItem(thumbnailIcon(pixmap), text);
    // The icon-mode settings are set again on every append, so a list that was cleared still lays
    // out as icons.
    list->setViewMode(QListView::IconMode);
    list->setResizeMode(QListView::Adjust);
    list->setMovement(QListView::Static);
    list->setIconSize(kItemSize);
    item->setSizeHint(kItemSize);
    list->addItem(item);
    return list->row(item);
}

// The labels are UTF-8 literals, hence fromUtf8. Which of the three is used is left to uiTextOf,
// for the language that the language string names.
QString attrLabel(const AttrLabel &label, const QString &language)
{
    return QString::fromUtf8(uiTextOf(uiLanguageOf(language), label.english, label.russian, label.chinese));
}

// Room beside a label of the attribute table's first column.
constexpr int kAttrLabelAir = 8;

// The first column at least as wide as given, and as wide as its longest
// label needs to stay on one line (Russian "Подсказка" needs more than 55).
int attrLabelColumnWidth(const QTableView *table, const QString &language, int least)
{
    // The viewport's metrics are used after the caller's ensurePolished, so the styled font is
    // measured. Width = max(least, widest label + 8).
    const QFontMetrics metrics = table->viewport()->fontMetrics();
    int width = least;
    for (const AttrLabel &label : kAttrLabels)
        width = qMax(width, metrics.horizontalAdvance(attrLabel(label, language)) + kAttrLabelAir);
    return width;
}
} // namespace

// Has a side effect: the page set is no longer marked as a local picture. Example: oriName
// "scan-gray-1.jpg", key "gray", num "2" gives "scan-gray-1"; "gray" sits at 5, left(4) keeps
// "scan", and the result is "scan-gray-2". With the key at index 0 the base becomes empty.
// Everything after the first dot is dropped.
QString MainWindow::getOpencvProcOutPutName(QString oriName, QString key, QString num)
{
    bLocalPic = false;
    QString base = oriName.section(QLatin1Char('.'), 0, 0);
    const int at = base.indexOf(key);
    if (at >= 0)
        base = base.left(qMax(0, at - 1));
    return base + QLatin1Char('-') + key + QLatin1Char('-') + num;
}

// Mode 0 resets both name lists to this page alone but inserts the matrix at pos, so callers empty
// the matrix list first. Mode -1 appends, putting the matrix at the new last name index. A mode
// above 0 inserts all three at pos. Any other negative mode stores nothing.
void MainWindow::intoList(QString codeName, QString imageName, cv::Mat mat, int pos, int mode)
{
    if (mode == 0) {
        listCodeNames = {codeName};
        listImageNames = {imageName};
        listPreImagesMats.insert(pos, mat);
    } else if (mode == -1) {
        listCodeNames.append(codeName);
        listImageNames.append(imageName);
        listPreImagesMats.insert(listCodeNames.size() - 1, mat);
    } else if (mode > 0) {
        listCodeNames.insert(pos, codeName);
        listImageNames.insert(pos, imageName);
        listPreImagesMats.insert(pos, mat);
    }
}

// Appends this page's display entries with an empty picture and the adjust value "50;50". A name
// without a dot gets the page suffix: "page1" with suffix "jpg" becomes "page1.jpg" in both
// listCurNames and the stored image name.
void MainWindow::getMatImages(cv::Mat mat, QString codeName, QString imageName, int pos, int mode)
{
    listShowNames.append(codeName);
    listQImages.append(QImage());
    listCurNames.append(imageName);
    listAdjustValues.append(QStringLiteral("50;50"));
    if (!imageName.contains(QLatin1Char('.'))) {
        imageName += QLatin1Char('.') + dstFileSuffix;
        listCurNames.last() = imageName;
    }
    intoList(codeName, imageName, mat, pos, mode);
}

void MainWindow::showTableView(cv::Mat mat, QString codeName, QString imageName, int row)
{
    // Does nothing until initPicAttributes has made the model.
    if (!pPicAttrModel)
        return;
    // The page's size in its file, which its reduced matrix can only tell to
    // within the factor; a matrix made by OpenCV processing is at full size.
    QSize size = codeName.contains(isOpecvPic) ? QSize(mat.cols, mat.rows) : vecPageSizes.value(row);
    // Scales the matrix back up when no listed size is known: a 1000x800 matrix with iPicScale 2
    // reports 2000x1600.
    if (size.isEmpty())
        size = QSize(mat.cols, mat.rows) * iPicScale;
    QString height;
    QString width;
    // A pdf page leaves the height and width cells blank.
    if (dstFileSuffix != QLatin1String("pdf")) {
        height = QString::number(size.height());
        width = QString::number(size.width());
    }
    // Drops only this by-value header's reference; the caller's matrix keeps its data.
    mat.release();

    const QString values[kAttrRows] = {codeName, imageName, height, width, QString()};
    for (int r = 0; r < kAttrRows; ++r)
        pPicAttrModel->setItem(r, 1, new QStandardItem(values[r]));

    QTableView *table = ui->tableViewImages;
    // Polishing first applies the style's font before the label widths are measured.
    table->ensurePolished();
    // On "uos" the columns are widened and the row heights are left as they are; elsewhere the
    // name and tips rows get fixed heights of 90 and 150.
    if (QSysInfo::productType() == QLatin1String("uos")) {
        table->setColumnWidth(0, attrLabelColumnWidth(table, strLanguage, 80));
        table->setColumnWidth(1, 300);
    } else {
        table->setColumnWidth(0, attrLabelColumnWidth(table, strLanguage, 55));
        table->setRowHeight(0, 90);
        table->setRowHeight(1, 150);
    }
}

// A local picture always uses qImageSrc, whatever the matrix holds; a scanned page wraps its
// matrix without converting it. A null result is logged and still returned, which gives an empty
// icon.
QPixmap MainWindow::thumbnailPixmap(const cv::Mat &mat, int index) const
{
    const QImage picture = bLocalPic ? qImageSrc : kivpages::wrapMat(mat);
    QPixmap pixmap = QPixmap::fromImage(picture, Qt::NoFormatConversion);
    if (pixmap.isNull() && dstFileSuffix == QLatin1String("pdf"))
        pixmap = QPixmap::fromImage(qImageSrc);
    if (pixmap.isNull())
        KIV_LOG_WARN("page {} has no picture for its thumbnail", index + 1);
    return pixmap;
}

void MainWindow::showListItem(cv::Mat mat, QString imageName, QString codeName, int index)
{
    Q_UNUSED(imageName);
    Q_UNUSED(codeName);
    // The attribute table is filled only when the appended row is the current page.
    const int row = appendThumbnail(ui->listWidgetImages, thumbnailPixmap(mat, index), QString::number(index + 1));
    if (iCurPageIndex == row && row < listCodeNames.size() && row < listImageNames.size())
        showTableView(mat, listCodeNames.at(row), listImageNames.at(row), row);
}

// A page whose picture changed in place (a turn) shows the change in its
// thumbnail and, when it is the selected page, in its attributes.
void MainWindow::refreshListItem(int index)
{
    // A missing item or a short list leaves the entry untouched.
    QListWidgetItem *item = ui->listWidgetImages->item(index);
    if (!item || index >= listPreImagesMats.size() || index >= listCodeNames.size() || index >= listImageNames.size())
        return;
    const cv::Mat &mat = listPreImagesMats.at(index);
    item->setIcon(thumbnailIcon(thumbnailPixmap(mat, index)));
    if (iCurPageIndex == index)
        showTableView(mat, listCodeNames.at(index), listImageNames.at(index), index);
}

// Only a three-channel page gets a picture; any other is still listed, with an empty icon and
// strName as its text rather than a page number.
void MainWindow::updateListItem(cv::Mat mat, QString strName, int imageItem)
{
    Q_UNUSED(imageItem);
    QPixmap pixmap;
    if (mat.channels() == 3) {
        kivpages::swapRedBlue(mat);
        pixmap = QPixmap::fromImage(kivpages::wrapMat(mat), Qt::NoFormatConversion);
    } else {
        KIV_LOG_WARN("update list item needs a colour page, got {} channels", mat.channels());
    }
    appendThumbnail(ui->listWidgetImages, pixmap, strName);
}

// Rebuilds every entry and stops at the shortest of the three page lists.
void MainWindow::getListToShows()
{
    ui->listWidgetImages->clear();
    for (int i = 0; i < listCodeNames.size(); ++i) {
        if (i >= listPreImagesMats.size() || i >= listImageNames.size())
            break;
        showListItem(listPreImagesMats.at(i), listImageNames.at(i), listCodeNames.at(i), i);
    }
}

void MainWindow::getListToShows(int index)
{
    // At or past kMaxShownPages a warning is shown and nothing is listed.
    if (index >= kivpages::kMaxShownPages) {
        QMessageBox::warning(this, uiText.strTip, uiText.strTooManyPictures);
        return;
    }
    if (index < 0 || index >= listPreImagesMats.size() || index >= listImageNames.size() ||
        index >= listCodeNames.size()) {
        KIV_LOG_ERROR("no page {} to list", index);
        return;
    }
    showListItem(listPreImagesMats.at(index), listImageNames.at(index), listCodeNames.at(index), index);
}

// Empties every page list and the shown page. When no scene exists it returns before clearing
// vecScanFiles, so the produced-file list survives.
void MainWindow::clearAllPic()
{
    clearPicAttributes();
    ui->labelScaling->setText(uiText.strScale + QStringLiteral(": 00.00%"));
    ui->listWidgetImages->clear();
    listPreImagesMats.clear();
    listImageNames.clear();
    listShowNames.clear();
    listCodeNames.clear();
    listQImages.clear();
    listCurNames.clear();
    listAdjustValues.clear();
    vecTiffImages.clear();
    vecPageSizes.clear();
    listBakMats.clear();
    matCurPic.release();
    matLocalPic.release();
    pixmapSrc = QPixmap();
    qImageSrc = QImage();
    if (!pScene)
        return;
    // The scan that cleared the view before it started has already emptied
    // the produced-file list; only a shown page set still owns one.
    pScene->clear();
    ui->graphicsView->viewport()->update();
    // pScene->clear() has already deleted the pixmap item, so pPixItem is only nulled, not
    // deleted.
    delete pScene;
    pScene = nullptr;
    pPixItem = nullptr;
    vecScanFiles.clear();
}

// Makes the model and the wrapping delegates once, owned by the window and the table. The labels
// are rewritten on every call, so calling it again shows them in the current language.
void MainWindow::initPicAttributes()
{
    QTableView *table = ui->tableViewImages;
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setAutoScroll(true);
    if (!pPicAttrModel) {
        // Lives as long as the window.
        pPicAttrModel = new QStandardItemModel(this);
        table->setModel(pPicAttrModel);
        table->setItemDelegateForColumn(0, new wrapDelegate(table));
        table->setItemDelegateForColumn(1, new wrapDelegate(table));
    }
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    for (int r = 0; r < kAttrRows; ++r)
        pPicAttrModel->setItem(r, 0, new QStandardItem(attrLabel(kAttrLabels[r], strLanguage)));
}

// Removes the value column only, leaving the labels; showTableView fills column 1 again.
void MainWindow::clearPicAttributes()
{
    if (pPicAttrModel && pPicAttrModel->columnCount() > 1)
        pPicAttrModel->removeColumn(1);
}

// Accepts only 8-bit matrices with one or three channels and returns a null image otherwise.
// copy() gives the image its own pixels, independent of the matrix's lifetime.
QImage MainWindow::cvMatToQimage(const cv::Mat &mat)
{
    if (mat.depth() != CV_8U || (mat.channels() != 1 && mat.channels() != 3))
        return QImage();
    return kivpages::wrapMat(mat).copy();
}

// Unsupported formats leave mat unchanged. The view uses bytesPerLine as its row step to allow for
// padded rows, and clone() copies the pixels out before the by-value image is destroyed. The
// channel order is kept as the image holds it.
void MainWindow::QImage2cvMat(QImage image, cv::Mat &mat)
{
    int type = -1;
    switch (image.format()) {
    case QImage::Format_Indexed8:
        type = CV_8UC1;
        break;
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        type = CV_8UC4;
        break;
    case QImage::Format_RGB888:
        type = CV_8UC3;
        break;
    default:
        KIV_LOG_WARN("unkown image format");
        return;
    }
    const cv::Mat view(image.height(), image.width(), type, const_cast<uchar *>(image.constBits()),
                       static_cast<size_t>(image.bytesPerLine()));
    mat = view.clone();
}
