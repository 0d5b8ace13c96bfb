#ifndef TIFFCOVERT_H
#define TIFFCOVERT_H

// Picture converter: the pages of a multi-page TIFF into JPEG files, pictures
// enlarged in place for 1200-dpi output, one page of a TIFF for display, and
// pictures joined into one PDF document.
//
// Made on the caller's stack for one operation and thrown away; keeps nothing
// between calls and runs on the caller's thread. Results are written under a
// temporary name and moved into place only when complete, so a failed call
// leaves existing files as they were.

#include <QImage>
#include <QObject>
#include <QString>
#include <QVector>
#include <functional>

class tiffCovert : public QObject
{
    Q_OBJECT
public:
    explicit tiffCovert(QObject *parent = nullptr);
    ~tiffCovert() override;

    // One "tif" file: <folder>/<base>_<n>.jpg for every page, appended in page
    // order. False (nothing appended, no page left behind) when any page fails.
    bool covertTiffToJpg(QVector<QString> srcPaths, QVector<QString> &dstPaths);
    // Enlarges every page of one "tif" file by the factor and replaces the
    // file; true exactly when replaced. `dstPath` is not used.
    bool tiffScale(QVector<QString> srcPaths, QString &dstPath, int scale);
    // Replaces every listed JPEG by its copy enlarged by the factor; false
    // when any of them was not replaced.
    bool jpegScale(QVector<QString> srcPaths, int scale);

    // Page `index` (from 0) of a "tif" file; with `readAll` the only page of
    // a one-page file. Null when no such page is delivered.
    QImage getTiffSinglePic(QString path, int index, bool readAll);
    QVector<QImage> getTiffVecQimage(QString path);

    // The pages of a TIFF ("tif"/"tiff" first file) or the pictures of a
    // list ("jpg"/"jpeg" first file) as one PDF, <folder>/<base>.pdf of the
    // first file, set into `dstPath`. True only when every page was drawn.
    bool picToPdf(QVector<QString> srcPaths, QString &dstPath, QString oriSize);
    // As picToPdf, each picture enlarged by the factor without smoothing and
    // drawn at the same size on the page.
    bool picToPdfScale(QVector<QString> srcPaths, QString &dstPath, int scale, QString oriSize);
    // The picture the last picToPdf or picToPdfScale could not read, when
    // that is why it made no document; empty otherwise.
    QString unreadablePicture() const { return strUnreadable; }

    void delFiles(QVector<QString> files);
    bool picture2Pdf(QVector<QString> srcPaths, QString &dstPath);

    // A check the writing operations ask before each page (a PDF's before
    // each page's pixels are read): true ends the operation as failed, with
    // nothing left behind and no notice. May be asked from this object's
    // thread only; the check itself reads what other threads set.
    void setStopRequest(std::function<bool()> stopRequested);
    bool stopRequested() const;

private:
    QVector<QImage> m_vecImages;
    QString strUnreadable;
    std::function<bool()> stopCheck;
};

#endif // TIFFCOVERT_H
