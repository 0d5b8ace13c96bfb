/*
 * Two accessor classes through which tests reach MainWindow's and kivPixItem's own state and
 * slots, without going through the widgets. Most accessors return references, so a test can set
 * the state a scan or the configuration would have set and then call the window's real operation,
 * such as load or save. MainWindowPagesTestAccess holds only a reference to its window, so it must
 * not outlive it; PageWindow declares access after win, so access is destroyed first.
 * kivPixItemTestAccess is static and works on whatever item it is given.
 */
#ifndef PAGESTESTACCESS_H
#define PAGESTESTACCESS_H

// What the page tests and the page benchmark read and drive inside
// MainWindow and kivPixItem.
#include "kivPixItem.h"
#include "mainwindow/mainwindow.h"

#include <QListWidget>
#include <QStandardItemModel>

class MainWindowPagesTestAccess
{
public:
    // Only a reference is kept; the window must outlive this accessor.
    explicit MainWindowPagesTestAccess(MainWindow &window) : w(window) {}

    // state the scan and the configuration would set
    QVector<QString> &scanFiles() { return w.vecScanFiles; }
    QString &lastOutFile() { return w.strLastOutFile; }
    QString &outPutPath() { return w.strOutPutPath; }
    // Dereferences pScanParam, so it needs a window whose scan parameters already exist.
    KivScannerParam &scanParam() { return *w.pScanParam; }
    bool &localPic() { return w.bLocalPic; }
    int &curPageIndex() { return w.iCurPageIndex; }

    // page set
    const QList<cv::Mat> &mats() const { return w.listPreImagesMats; }
    QList<cv::Mat> &matsRef() { return w.listPreImagesMats; }
    const QList<QString> &codeNames() const { return w.listCodeNames; }
    QList<QString> &codeNamesRef() { return w.listCodeNames; }
    const QList<QString> &imageNames() const { return w.listImageNames; }
    QList<QString> &imageNamesRef() { return w.listImageNames; }
    const QList<QString> &showNames() const { return w.listShowNames; }
    QList<QString> &curNames() { return w.listCurNames; }
    QList<QImage> &qImages() { return w.listQImages; }
    QList<QString> &adjustValues() { return w.listAdjustValues; }
    QString &suffix() { return w.dstFileSuffix; }
    int picScale() const { return w.iPicScale; }
    const QImage &imageSrc() const { return w.qImageSrc; }
    const QPixmap &pixmapSrc() const { return w.pixmapSrc; }
    const cv::Mat &curPic() const { return w.matCurPic; }
    kivPixItem *pixItem() const { return w.pPixItem; }
    QGraphicsScene *scene() const { return w.pScene; }
    QStandardItemModel *attrModel() const { return w.pPicAttrModel; }
    QString attrValue(int row) const
    {
        // Column 1 holds the attribute's value; a row that does not exist gives an empty string.
        const QStandardItem *item = w.pPicAttrModel->item(row, 1);
        return item ? item->text() : QString();
    }
    const stMainUiLanguageShow &texts() const { return w.uiText; }
    QString saveDir() const { return w.strSaveDir; }

    // operations
    bool load(const QString &path) { return w.startImageProc(path); }
    // Goes through startImageProcUseTh instead of startImageProc.
    bool loadListOnly(const QString &path) { return w.startImageProcUseTh(path); }
    // Goes through startImageProcLocal, the path used for opening local pictures.
    bool openLocal(const QString &path) { return w.startImageProcLocal(path); }
    void clearAll() { w.clearAllPic(); }
    void addPage(const cv::Mat &mat, const QString &code, const QString &name, int pos, int mode)
    {
        w.getMatImages(mat, code, name, pos, mode);
    }
    void listAll() { w.getListToShows(); }
    void listOne(int index) { w.getListToShows(index); }
    void show(int index)
    {
        // The current index is set before showing, and index must be valid in all three parallel
        // lists, which are read at the same position.
        w.iCurPageIndex = index;
        w.showItemImage(w.listPreImagesMats.at(index), w.listImageNames.at(index), w.listCodeNames.at(index));
    }
    void click(int row)
    {
        auto *list = w.findChild<QListWidget *>(QStringLiteral("listWidgetImages"));
        // Looks the list up by its object name and calls the click slot directly, so no mouse
        // event is needed.
        w.on_listWidgetImages_itemClicked(list->item(row));
    }
    void autoShow() { w.autoShowFirstImage(); }
    void turnLeft() { w.on_btnLeftFlip_clicked(); }
    void turnRight() { w.on_btnRIghtFlip_clicked(); }
    void reset() { w.on_btnReset_clicked(); }
    void save() { w.on_btnSaveFile_clicked(); }
    void openFileButton() { w.on_btnOpenFile_clicked(); }
    bool copyFile(const QString &src, const QString &dst, bool cover) { return w.copyFileToPath(src, dst, cover); }
    bool copyDir(const QString &from, const QString &to, bool cover) { return w.copyDirectoryFiles(from, to, cover); }
    QImage matToImage(const cv::Mat &mat) { return w.cvMatToQimage(mat); }
    void imageToMat(const QImage &image, cv::Mat &mat) { w.QImage2cvMat(image, mat); }
    // Always passes 0 as updateListItem's third argument.
    void updateItem(const cv::Mat &mat, const QString &name) { w.updateListItem(mat, name, 0); }
    QString procOutName(const QString &ori, const QString &key, const QString &num)
    {
        return w.getOpencvProcOutPutName(ori, key, num);
    }
    char driveLetter(unsigned long mask) { return w.firstDriveFromMask(mask); }
    void waitForRead(const QFuture<bool> &future) { w.waitForReadPicFinish(future); }
    bool unusedHelpersAnswerTrue()
    {
        // True only when all three return true; && stops at the first one that returns false.
        return w.bThreadDoCovertPic() && w.resizePic(QString(), QString(), QString()) && w.slotSaveDpi1200Pic();
    }

private:
    MainWindow &w;
};

class kivPixItemTestAccess
{
public:
    static double scaleValue(const kivPixItem &item) { return item.scaleValue; }
    static double scaleDefault(const kivPixItem &item) { return item.scaleDefault; }
    static void setScaleValue(kivPixItem &item, double value)
    {
        // The field and the graphics item's own scale are set together, so the stored value and
        // the displayed scale agree.
        item.scaleValue = value;
        item.setScale(value);
    }
};

#endif // PAGESTESTACCESS_H
