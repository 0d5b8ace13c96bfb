#ifndef TIFFCOVERT_H
#define TIFFCOVERT_H

#include <QImage>
#include <QObject>
#include <QString>
#include <QVector>

// Picture converter between TIFF, JPEG and PDF page files. A short-lived
// object: callers make one on their stack for a single call.
class tiffCovert : public QObject
{
    Q_OBJECT
public:
    explicit tiffCovert(QObject *parent);
    ~tiffCovert() override;

    // Page `page` (from 0) of the "tif" file at path; a null picture for
    // another suffix, on a LoongArch machine or when the page does not read.
    QImage getTiffSinglePic(QString path, int page, bool flag);

private:
    QVector<QImage> vecImages;
};

#endif // TIFFCOVERT_H
