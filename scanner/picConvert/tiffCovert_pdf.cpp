// tiffCovert: pictures joined into one PDF document.
#include "tiffCovert.h"

#include "jpegStructure.h"
#include "common/kivLog.h"
#include "pageLimits.h"
#include "pdfAssembler.h"
#include "pdfPageFrame.h"
#include "stagedFile.h"
#include "tiffCovertSupport.h"
#include "writeFailNotice.h"

using picconv::suffixOf;

namespace {

bool isGreyFormat(QImage::Format format)
{
    return format == QImage::Format_Grayscale8 || format == QImage::Format_Grayscale16
           || format == QImage::Format_Mono || format == QImage::Format_MonoLSB;
}

struct PdfJob
{
    bool pageMode = false; // pages of one TIFF, else one picture per listed file
    int count = 0;
    int scale = 1;         // picToPdfScale's factor; 1 draws pictures as read
    bool drawAll = false;  // picToPdfScale: even JPEG files are drawn enlarged
};

class PdfJobBuilder
{
public:
    PdfJobBuilder(const QVector<QString> &sources, const PdfJob &job, const picconv::PdfPageFrame &frame)
        : sources(sources), job(job), frame(frame)
    {
    }

    // Drawing factor in points per pixel: the first picture fills the
    // printable width. False when the first picture has no size.
    bool setFactorFromFirst()
    {
        QImageReader reader(sources.first());
        reader.setDecideFormatFromContent(true);
        const int firstWidth = reader.size().width();
        KIV_LOG_INFO("rec wi {} pic wi {}", frame.printable.width(), firstWidth);
        if (firstWidth <= 0) {
            KIV_LOG_ERROR("read pic file {} fail", sources.first());
            return false;
        }
        factor = frame.printable.width() / firstWidth / job.scale;
        KIV_LOG_INFO("picToPdf scale is {}", factor);
        return true;
    }

    bool addPage(int i)
    {
        return job.pageMode ? addTiffPage(i) : addListedFile(sources.at(i));
    }

    bool write(const QString &path) { return assembler.write(path); }

private:
    bool addTiffPage(int index)
    {
        const QString path = sources.first();
        QImageReader reader(path);
        reader.setDecideFormatFromContent(true);
        if (!picconv::seekPage(reader, index))
            return unreadable(path);
        return addPixels(path, reader, [path, index] { return picconv::readBoundedPage(path, index); });
    }

    bool addListedFile(const QString &path)
    {
        const picconv::JpegStructure jpeg = picconv::inspectJpeg(path);
        if (jpeg.isJpeg && !jpeg.complete)
            return unreadable(path);
        if (!job.drawAll && jpeg.embeddableInPdf()) {
            const QRectF where = picconv::placePicture(frame, QSizeF(jpeg.width, jpeg.height), factor);
            assembler.addJpegPage(path, jpeg, frame.page, where);
            return true;
        }
        QImageReader reader(path);
        reader.setDecideFormatFromContent(true);
        return addPixels(path, reader, [path] { return picconv::readBoundedPage(path, 0); });
    }

    bool addPixels(const QString &path, QImageReader &reader, std::function<QImage()> load)
    {
        picconv::PixelPicture picture;
        picture.size = reader.size();
        if (!picconv::fitsPixelCap(picture.size, job.scale))
            return unreadable(path);
        picture.repeat = job.scale;
        picture.gray = isGreyFormat(reader.imageFormat());
        picture.load = std::move(load);
        const QRectF where = picconv::placePicture(frame, QSizeF(picture.size * job.scale), factor);
        assembler.addPixelPage(picture, frame.page, where);
        return true;
    }

    static bool unreadable(const QString &path)
    {
        KIV_LOG_ERROR("pixmap is nulll");
        KIV_LOG_ERROR("picture {} not readable", path);
        return false;
    }

    const QVector<QString> &sources;
    const PdfJob job;
    const picconv::PdfPageFrame frame;
    double factor = 0;
    picconv::PdfAssembler assembler;
};

// The steps both PDF writers share; `dstPath` is already set as each wants
// it for an empty list.
bool writePictureDocument(const QVector<QString> &srcPaths, QString &dstPath, PdfJob job,
                          const QString &oriSize, bool logSize)
{
    if (srcPaths.isEmpty()) {
        KIV_LOG_ERROR("src path is empty");
        return false;
    }
    const QString first = srcPaths.first();
    dstPath = picconv::outputStem(first) + QLatin1String(".pdf");

    const QString suffix = suffixOf(first);
    if (suffix == QLatin1String("tif") || suffix == QLatin1String("tiff")) {
        job.pageMode = true;
        job.count = picconv::pictureCount(first);
        if (job.count <= 0) {
            KIV_LOG_ERROR("read pic file {} fail", first);
            return false;
        }
    } else if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) {
        job.count = srcPaths.size();
    } else {
        KIV_LOG_ERROR("not support");
        return false;
    }
    KIV_LOG_INFO("read pic counts is {}", job.count);

    picconv::StagedFile staged(dstPath);
    if (!staged.create()) {
        writeFailNotice::show(dstPath);
        return false;
    }

    const QString upperSize = oriSize.toUpper();
    if (logSize)
        KIV_LOG_INFO("ori size is {}", upperSize);
    PdfJobBuilder builder(srcPaths, job, picconv::pdfPageFrame(upperSize));
    if (!builder.setFactorFromFirst())
        return false;
    for (int i = 0; i < job.count; ++i) {
        if (!builder.addPage(i))
            return false;
    }
    if (!builder.write(staged.workPath())) {
        KIV_LOG_ERROR("pdf {} not written", dstPath);
        return false;
    }
    if (!staged.commit()) {
        writeFailNotice::show(dstPath);
        return false;
    }
    KIV_LOG_INFO("pic to pdf success");
    return true;
}
} // namespace

bool tiffCovert::picToPdf(QVector<QString> srcPaths, QString &dstPath, QString oriSize)
{
    KIV_LOG_INFO("dst path is {}", dstPath);
    dstPath.clear();
    return writePictureDocument(srcPaths, dstPath, PdfJob(), oriSize, true);
}

bool tiffCovert::picToPdfScale(QVector<QString> srcPaths, QString &dstPath, int scale, QString oriSize)
{
    KIV_LOG_INFO("dst path is {}", dstPath);
    if (scale < 1) {
        KIV_LOG_ERROR("scale {} not support", scale);
        return false;
    }
    PdfJob job;
    job.scale = scale;
    job.drawAll = true;
    return writePictureDocument(srcPaths, dstPath, job, oriSize, false);
}
