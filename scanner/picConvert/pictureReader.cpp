#include "pictureReader.h"

#include "common/kivLog.h"
#include "jpegGate.h"
#include "pageLimits.h"
#include "rowReducer.h"
#include "tiffPages.h"

#include <QFile>
#include <QImageReader>
#include <QVector>

#include <cmath>
#include <new>

namespace picconv {

struct PictureReader::Impl
{
    QString path;
    PictureKind kind = PictureKind::Unknown;
    QVector<QSize> sizes;
    JpegStructure jpeg;
    std::unique_ptr<TiffPageReader> tiff;
    int enlarge = 1;
    bool opened = false;
    QString problem;
    bool outOfMemory = false;

    // A decode that could not have the memory it asked for.
    void noteNoMemory()
    {
        outOfMemory = true;
        problem = QStringLiteral("not enough memory to decode it");
        KIV_LOG_ERROR("{}: {}", path, problem);
    }

    bool refuse(const QString &why)
    {
        problem = why;
        KIV_LOG_ERROR("{}: refused before decoding: {}", path, why);
        return false;
    }

    bool openTiff()
    {
        tiff = std::make_unique<TiffPageReader>(path);
        if (!tiff->open())
            return refuse(tiff->error());
        for (const TiffPageHeader &page : tiff->pages())
            sizes.append(page.size);
        return true;
    }

    bool openJpeg(QFile &file)
    {
        file.seek(0);
        const JpegVerdict verdict = judgeJpeg(file, path, enlarge);
        jpeg = verdict.structure;
        if (verdict.refused())
            return refuse(verdict.refusal);
        sizes.append(QSize(jpeg.width, jpeg.height));
        return true;
    }

    bool openOther(const QByteArray &head)
    {
        const QSize size = storedSize(kind, head);
        if (size.isEmpty())
            return refuse(QStringLiteral("its %1 header is damaged or cut off").arg(kindName(kind)));
        sizes.append(size);
        if (!fitsPixelCap(size, enlarge))
            return refuse(capRefusal(0));
        return true;
    }

    QString capRefusal(int index) const
    {
        const QSize size = sizes.value(index);
        const QString enlarged = enlarge > 1 ? QStringLiteral(" enlarged %1 times").arg(enlarge) : QString();
        return QStringLiteral("%1 x %2 pixels%3 beyond the page cap of %4 pixels, %5 a side")
            .arg(size.width())
            .arg(size.height())
            .arg(enlarged)
            .arg(kMaxPagePixels)
            .arg(kMaxPageSide);
    }

    QImage readWithQt(int factor)
    {
        QImageReader reader(path);
        reader.setDecideFormatFromContent(true);
        // The decoder must see the size the header check saw: a decoder that
        // reads another size would allocate what was never checked.
        const QSize stored = sizes.value(0);
        if (reader.size() != stored) {
            problem = QStringLiteral("the decoder reads another size than its header gives");
            KIV_LOG_ERROR("{}: {}", path, problem);
            return QImage();
        }
        if (factor > 1) {
            reader.setScaledSize(RowReducer::reducedSize(stored, factor));
            reader.setQuality(100);
        }
        QImage picture = reader.read();
        if (picture.isNull()) {
            problem = QStringLiteral("it does not decode: %1").arg(reader.errorString());
            KIV_LOG_ERROR("{}: {}", path, problem);
        }
        return picture;
    }
};

PictureReader::PictureReader(const QString &path) : d(std::make_unique<Impl>())
{
    d->path = path;
}

PictureReader::~PictureReader() = default;

bool PictureReader::open(int enlarge)
{
    d->outOfMemory = false;
    d->sizes.clear();
    d->tiff.reset();
    d->jpeg = JpegStructure();
    d->problem.clear();
    d->kind = PictureKind::Unknown;
    d->enlarge = enlarge;
    d->opened = false;
    if (enlarge < 1)
        return d->refuse(QStringLiteral("no enlargement by %1").arg(enlarge));
    QFile file(d->path);
    if (!file.open(QIODevice::ReadOnly))
        return d->refuse(file.errorString());
    const QByteArray head = file.read(kPictureHeadBytes);
    d->kind = kindOfContent(head);
    bool readable = false;
    switch (d->kind) {
    case PictureKind::Unknown:
        return d->refuse(QStringLiteral("it is no picture of a kind the program reads"));
    case PictureKind::Tiff:
        file.close();
        readable = d->openTiff();
        break;
    case PictureKind::Jpeg:
        readable = d->openJpeg(file);
        break;
    default:
        readable = d->openOther(head);
        break;
    }
    d->opened = readable;
    return readable;
}

QString PictureReader::refusal() const
{
    return d->problem;
}

bool PictureReader::memoryFailure() const
{
    return d->outOfMemory;
}

const QString &PictureReader::path() const
{
    return d->path;
}

PictureKind PictureReader::kind() const
{
    return d->kind;
}

int PictureReader::pageCount() const
{
    return d->opened ? d->sizes.size() : 0;
}

QSize PictureReader::pageSize(int index) const
{
    return d->sizes.value(index);
}

bool PictureReader::pageFits(int index) const
{
    return index >= 0 && index < pageCount() && fitsPixelCap(d->sizes.at(index), d->enlarge);
}

const JpegStructure &PictureReader::jpeg() const
{
    return d->jpeg;
}

TiffPageReader *PictureReader::tiff()
{
    return d->tiff.get();
}

QImage PictureReader::readImage(int index, int factor)
{
    d->outOfMemory = false;
    if (index < 0 || index >= pageCount()) {
        if (d->problem.isEmpty())
            d->problem = QStringLiteral("it has no page %1").arg(index + 1);
        return QImage();
    }
    if (!pageFits(index)) {
        d->problem = d->capRefusal(index);
        KIV_LOG_ERROR("{}: page {} refused: {}", d->path, index + 1, d->problem);
        return QImage();
    }
    d->problem.clear();
    try {
        if (d->tiff) {
            QImage page = d->tiff->readPage(index, factor);
            if (page.isNull())
                d->problem = d->tiff->error();
            return page;
        }
        return d->readWithQt(factor);
    } catch (const std::bad_alloc &) {
        d->noteNoMemory();
        return QImage();
    }
}

void PictureReader::noteProblem(const QString &why)
{
    if (why.isEmpty())
        d->outOfMemory = false;
    d->problem = why;
    if (!why.isEmpty())
        KIV_LOG_ERROR("{}: {}", d->path, why);
}

QImage readPicture(const QString &path)
{
    PictureReader reader(path);
    return reader.open() ? reader.readImage(0) : QImage();
}

int reductionToFit(const QSize &size, qint64 pixels)
{
    if (size.isEmpty() || pixels < 1)
        return 1;
    int factor = qMax(1, int(std::floor(std::sqrt(double(size.width()) * size.height() / double(pixels)))));
    while (qint64(size.width() / factor) * (size.height() / factor) > pixels)
        ++factor;
    return factor;
}

} // namespace picconv
