// tiffCovert: pictures joined into one PDF document.
#include "tiffCovert.h"

#include "common/kivLog.h"
#include "common/pictureGuard.h"
#include "pageLimits.h"
#include "pdfAssembler.h"
#include "pdfPageFrame.h"
#include "pictureReader.h"
#include "pixelBudget.h"
#include "stagedFile.h"
#include "tiffCovertSupport.h"
#include "testSeam.h"
#include "tiffPages.h"
#include "writeFailNotice.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>
#include <new>

using picconv::suffixOf;

namespace {

using Pictures = std::shared_ptr<picconv::PictureReader>;

struct PdfJob
{
    Pictures pages;        // set: the pages of one TIFF file, else one picture per listed file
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
        const int firstWidth = job.pages ? job.pages->uprightSize(0).width() : pictureWidth(sources.first());
        KIV_LOG_INFO("rec wi {} pic wi {}", frame.printable.width(), firstWidth);
        if (firstWidth <= 0) {
            KIV_LOG_ERROR("read pic file {} fail", sources.first());
            failedPicture = sources.first();
            return false;
        }
        factor = frame.printable.width() / firstWidth / job.scale;
        KIV_LOG_INFO("picToPdf scale is {}", factor);
        return true;
    }

    bool addPage(int i)
    {
        return job.pages ? addReaderPage(job.pages, i, sources.first()) : addListedFile(sources.at(i));
    }

    bool write(const QString &path) { return assembler.write(path); }
    void setStopCheck(std::function<bool()> stopped) { assembler.setStopCheck(std::move(stopped)); }
    int writeError() const { return assembler.writeError(); }

    // The picture that could not be read, when that is why a step failed.
    const QString &unreadablePicture() const { return failedPicture; }

private:
    static int pictureWidth(const QString &path)
    {
        picconv::PictureReader picture(path);
        return picture.open() ? picture.uprightSize(0).width() : 0;
    }

    // Pages are decoded while the document is written, in page order, by
    // the one reader: a file's pages are walked once, each described by its
    // headers. Grey pages go in as grey, black-and-white ones one bit a
    // pixel; transparency lies on white paper, as it is decoded, so that
    // the page is held once.
    bool addReaderPage(const Pictures &picture, int index, const QString &path)
    {
        const auto load = [picture, index] {
            const QImage page = picture->readImage(index, 1, picconv::PictureReader::Alpha::OnWhite);
            if (page.isNull() && picture->memoryFailure())
                throw std::bad_alloc();
            return page;
        };
        const picconv::PictureReader::PageForm form = picture->pageForm(index);
        return addPixels(path, picture->uprightSize(index), form, load);
    }

    bool addListedFile(const QString &path)
    {
        // Even a JPEG carried over unchanged is decoded by every viewer.
        auto picture = std::make_shared<picconv::PictureReader>(path);
        if (!picture->open(job.scale))
            return unreadable(path);
        const picconv::JpegStructure &jpeg = picture->jpeg();
        // CMYK: picture decoders take the samples as inverted and turn them
        // into RGB plainly, whatever segments the file holds; a PDF reader
        // draws them through its own ink model, and uninverted unless the
        // document says so. A 4-component picture goes in decoded, as the
        // program shows it.
        // A page its file asks to be turned is placed as it is shown; its
        // data goes in as stored, drawn turned.
        if (!job.drawAll && picture->kind() == picconv::PictureKind::Jpeg && jpeg.embeddableInPdf()
            && jpeg.components != 4) {
            const QSize size = picture->uprightSize(0);
            const QRectF where = picconv::placePicture(frame, QSizeF(size), factor);
            assembler.addJpegPage(path, jpeg, frame.page, where);
            return true;
        }
        return addReaderPage(picture, 0, path);
    }

    bool addPixels(const QString &path, const QSize &size, const picconv::PictureReader::PageForm &form,
                   std::function<QImage()> load)
    {
        if (!picconv::fitsPixelCap(size, job.scale))
            return unreadable(path);
        picconv::PixelPicture picture;
        picture.size = size;
        picture.repeat = job.scale;
        picture.gray = form.grey;
        picture.bilevel = form.bilevel;
        const QString refusal = picconv::PdfAssembler::pixelPageRefusal(picture);
        if (!refusal.isEmpty()) {
            KIV_LOG_ERROR("picture {} refused before decoding: {}", path, refusal);
            return unreadable(path);
        }
        if (!budget.take(size, form.storedBytes, path))
            return unreadable(path);
        // Pixels are read only while the document is written: a picture that
        // fails then (memory that ran out included) is named as one that
        // fails here.
        picture.load = [this, path, size, load = std::move(load)] {
            QImage loaded;
            bool noMemory = false;
            kivguard::guarded("pdf page", [&] {
                testSeam::injectAllocationFailure("pdfjoin");
                loaded = load();
                return true;
            }, &noMemory);
            if (loaded.isNull() || loaded.size() != size) {
                failedPicture = path;
                failedForMemory = noMemory;
                return QImage();
            }
            return loaded;
        };
        picture.failure = [this, path] {
            return QStringLiteral("picture %1 %2").arg(path, failedForMemory ? QStringLiteral("does not decode: out of memory")
                                                                             : QStringLiteral("not readable")).toStdString();
        };
        const QRectF where = picconv::placePicture(frame, QSizeF(size * job.scale), factor);
        assembler.addPixelPage(picture, frame.page, where);
        return true;
    }

    bool unreadable(const QString &path)
    {
        KIV_LOG_ERROR("pixmap is nulll");
        KIV_LOG_ERROR("picture {} not readable", path);
        failedPicture = path;
        return false;
    }

    const QVector<QString> &sources;
    const PdfJob job;
    const picconv::PdfPageFrame frame;
    double factor = 0;
    picconv::PixelBudget budget;
    picconv::PdfAssembler assembler;
    QString failedPicture;
    bool failedForMemory = false;
};

// The steps both PDF writers share; `dstPath` is already set as each wants
// it for an empty list. `unreadable` gets the picture that could not be read
// when that is why no document was made.
bool writePictureDocument(const QVector<QString> &srcPaths, QString &dstPath, PdfJob job,
                          const QString &oriSize, bool logSize, QString &unreadable,
                          const std::function<bool()> &stopped)
{
    unreadable.clear();
    if (srcPaths.isEmpty()) {
        KIV_LOG_ERROR("src path is empty");
        return false;
    }
    const QString first = srcPaths.first();
    dstPath = picconv::outputStem(first) + QLatin1String(".pdf");

    const QString suffix = suffixOf(first);
    if (suffix == QLatin1String("tif") || suffix == QLatin1String("tiff")) {
        job.pages = std::make_shared<picconv::PictureReader>(first);
        if (!job.pages->open(job.scale)) {
            KIV_LOG_ERROR("read pic file {} fail", first);
            unreadable = first;
            return false;
        }
        job.count = job.pages->pageCount();
    } else if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) {
        job.count = srcPaths.size();
    } else {
        KIV_LOG_ERROR("not support");
        return false;
    }
    KIV_LOG_INFO("read pic counts is {}", job.count);

    picconv::StagedFile staged(dstPath);
    if (!staged.create()) {
        writeFailNotice::show(dstPath, staged.errorCode());
        return false;
    }

    const QString upperSize = oriSize.toUpper();
    if (logSize)
        KIV_LOG_INFO("ori size is {}", upperSize);
    PdfJobBuilder builder(srcPaths, job, picconv::pdfPageFrame(upperSize));
    builder.setStopCheck(stopped);
    const auto failed = [&] {
        unreadable = builder.unreadablePicture();
        return false;
    };
    // Pictures are looked at page by page: one that cannot be had (memory
    // that ran out included) is named as one that does not read.
    int page = 0;
    const bool described = kivguard::guarded("pdf pages", [&] {
        if (!builder.setFactorFromFirst())
            return false;
        for (; page < job.count; ++page) {
            if (!builder.addPage(page))
                return false;
        }
        return true;
    });
    if (!described) {
        if (builder.unreadablePicture().isEmpty())
            unreadable = job.pages ? first : srcPaths.value(page, first);
        else
            unreadable = builder.unreadablePicture();
        return false;
    }
    if (!builder.write(staged.workPath())) {
        KIV_LOG_ERROR("pdf {} not written", dstPath);
        // Not a picture that failed: the document itself (a full disk), unless
        // the write was stopped.
        if (builder.unreadablePicture().isEmpty() && !stopped())
            writeFailNotice::show(dstPath, builder.writeError(), writeFailNotice::Step::Write);
        return failed();
    }
    if (!staged.commit()) {
        writeFailNotice::show(dstPath, staged.errorCode());
        return false;
    }
    KIV_LOG_INFO("pic to pdf success");
    return true;
}

// writePictureDocument, where what it does outside the pages (the document's
// own structures) cannot be had either: the document is not made, and the
// user is told why.
bool writeGuarded(const QVector<QString> &srcPaths, QString &dstPath, const PdfJob &job, const QString &oriSize,
                  bool logSize, QString &unreadable, const std::function<bool()> &stopped)
{
    bool made = false;
    bool noMemory = false;
    if (kivguard::guarded("pdf document", [&] {
            made = writePictureDocument(srcPaths, dstPath, job, oriSize, logSize, unreadable, stopped);
            return true;
        }, &noMemory))
        return made;
    writeFailNotice::show(dstPath, noMemory ? ENOMEM : 0, writeFailNotice::Step::Write);
    return false;
}
} // namespace

bool tiffCovert::picToPdf(QVector<QString> srcPaths, QString &dstPath, QString oriSize)
{
    KIV_LOG_INFO("dst path is {}", dstPath);
    dstPath.clear();
    return writeGuarded(srcPaths, dstPath, PdfJob(), oriSize, true, strUnreadable, [this] { return stopRequested(); });
}

bool tiffCovert::picToPdfScale(QVector<QString> srcPaths, QString &dstPath, int scale, QString oriSize)
{
    KIV_LOG_INFO("dst path is {}", dstPath);
    strUnreadable.clear();
    if (scale < 1) {
        KIV_LOG_ERROR("scale {} not support", scale);
        return false;
    }
    PdfJob job;
    job.scale = scale;
    job.drawAll = true;
    return writeGuarded(srcPaths, dstPath, job, oriSize, false, strUnreadable, [this] { return stopRequested(); });
}
