// qpdf: the smart-pointer interface of current releases only.
#define POINTERHOLDER_TRANSITION 4
#include "pdfAssembler.h"

#include "jpegStructure.h"
#include "common/kivLog.h"

#include <QFile>
#include <QPainter>

#include <qpdf/Pl_DCT.hh>
#include <qpdf/Pl_Flate.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <stdexcept>
#include <vector>

namespace picconv {

namespace {
constexpr int kCopyChunk = 1 << 16;
// The quality a PDF printer engine commonly uses for colour pictures.
constexpr int kDctQuality = 94;

class DctQuality : public Pl_DCT::CompressConfig
{
public:
    void apply(jpeg_compress_struct *info) override { jpeg_set_quality(info, kDctQuality, TRUE); }
};

QString number(double value)
{
    return QString::number(value, 'f', 4);
}

// A picture as 8-bit grey or RGB rows; transparency lies on white paper.
QImage flattened(const QImage &image, bool gray)
{
    QImage base = image;
    if (image.hasAlphaChannel()) {
        base = QImage(image.size(), QImage::Format_RGB888);
        base.fill(Qt::white);
        QPainter painter(&base);
        painter.drawImage(0, 0, image);
    }
    return base.convertToFormat(gray ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
}

[[noreturn]] void fail(bool &failed, const std::string &why)
{
    failed = true;
    throw std::runtime_error(why);
}
} // namespace

struct PdfAssembler::Impl
{
    QPDF pdf;
    bool failed = false;

    void addPage(QPDFObjectHandle image, const QSizeF &page, const QRectF &where)
    {
        const QString content = QStringLiteral("q\n%1 0 0 %2 %3 %4 cm\n/Im0 Do\nQ\n")
                                    .arg(number(where.width()), number(where.height()),
                                         number(where.left()), number(where.top()));
        QPDFObjectHandle contents = QPDFObjectHandle::newStream(&pdf, content.toStdString());
        QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
        xobjects.replaceKey("/Im0", image);
        QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
        resources.replaceKey("/XObject", xobjects);
        QPDFObjectHandle pageDict = QPDFObjectHandle::newDictionary();
        pageDict.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
        pageDict.replaceKey("/MediaBox",
                            QPDFObjectHandle::newFromRectangle(QPDFObjectHandle::Rectangle(
                                0, 0, page.width(), page.height())));
        pageDict.replaceKey("/Resources", resources);
        pageDict.replaceKey("/Contents", contents);
        QPDFPageDocumentHelper(pdf).addPage(pdf.makeIndirectObject(pageDict), false);
    }

    QPDFObjectHandle newImage(int width, int height, const char *colourSpace)
    {
        QPDFObjectHandle image = QPDFObjectHandle::newStream(&pdf);
        QPDFObjectHandle dict = image.getDict();
        dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
        dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
        dict.replaceKey("/Width", QPDFObjectHandle::newInteger(width));
        dict.replaceKey("/Height", QPDFObjectHandle::newInteger(height));
        dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
        dict.replaceKey("/ColorSpace", QPDFObjectHandle::newName(colourSpace));
        return image;
    }
};

PdfAssembler::PdfAssembler() : d(std::make_unique<Impl>())
{
    d->pdf.setSuppressWarnings(true);
    d->pdf.emptyPDF();
}

PdfAssembler::~PdfAssembler() = default;

void PdfAssembler::addJpegPage(const QString &path, const JpegStructure &jpeg, const QSizeF &page,
                               const QRectF &where)
{
    static const char *const kSpaces[] = {nullptr, "/DeviceGray", nullptr, "/DeviceRGB", "/DeviceCMYK"};
    QPDFObjectHandle image = d->newImage(jpeg.width, jpeg.height, kSpaces[jpeg.components]);
    if (jpeg.components == 4 && jpeg.adobe) {
        // Adobe applications store CMYK JPEG samples inverted.
        QPDFObjectHandle decode = QPDFObjectHandle::newArray();
        for (int i = 0; i < 4; ++i) {
            decode.appendItem(QPDFObjectHandle::newInteger(1));
            decode.appendItem(QPDFObjectHandle::newInteger(0));
        }
        image.getDict().replaceKey("/Decode", decode);
    }
    const qint64 expectedSize = jpeg.fileSize;
    bool &failed = d->failed;
    image.replaceStreamData(
        [path, expectedSize, &failed](Pipeline *out) {
            QFile file(path);
            // The file was checked before: it must still be that file.
            if (!file.open(QIODevice::ReadOnly) || file.size() != expectedSize)
                fail(failed, "picture changed: " + path.toStdString());
            std::vector<char> chunk(kCopyChunk);
            qint64 got = 0;
            while ((got = file.read(chunk.data(), kCopyChunk)) > 0)
                out->write(reinterpret_cast<unsigned char *>(chunk.data()), static_cast<size_t>(got));
            if (got < 0)
                fail(failed, "cannot read " + path.toStdString());
            out->finish();
        },
        QPDFObjectHandle::newName("/DCTDecode"), QPDFObjectHandle::newNull());
    d->addPage(image, page, where);
}

void PdfAssembler::addPixelPage(const PixelPicture &picture, const QSizeF &page, const QRectF &where)
{
    const int width = picture.size.width() * picture.repeat;
    const int height = picture.size.height() * picture.repeat;
    QPDFObjectHandle image = d->newImage(width, height, picture.gray ? "/DeviceGray" : "/DeviceRGB");
    bool &failed = d->failed;
    image.replaceStreamData(
        [picture, width, height, &failed](Pipeline *out) {
            const QImage loaded = picture.load ? picture.load() : QImage();
            if (loaded.isNull() || loaded.size() != picture.size)
                fail(failed, "picture not readable");
            const QImage rows = flattened(loaded, picture.gray);
            const int channels = picture.gray ? 1 : 3;
            DctQuality quality;
            std::unique_ptr<Pipeline> encoder;
            if (picture.gray)
                encoder = std::make_unique<Pl_Flate>("flate", out, Pl_Flate::a_deflate);
            else
                encoder = std::make_unique<Pl_DCT>("dct", out, static_cast<JDIMENSION>(width),
                                                   static_cast<JDIMENSION>(height), channels,
                                                   JCS_RGB, &quality);
            std::vector<unsigned char> line(static_cast<size_t>(width) * channels);
            for (int y = 0; y < rows.height(); ++y) {
                const uchar *src = rows.constScanLine(y);
                if (picture.repeat == 1) {
                    std::copy(src, src + line.size(), line.begin());
                } else {
                    // Without smoothing: every pixel repeated across and down.
                    unsigned char *dst = line.data();
                    for (int x = 0; x < rows.width(); ++x) {
                        for (int r = 0; r < picture.repeat; ++r) {
                            std::copy(src, src + channels, dst);
                            dst += channels;
                        }
                        src += channels;
                    }
                }
                for (int r = 0; r < picture.repeat; ++r)
                    encoder->write(line.data(), line.size());
            }
            encoder->finish();
        },
        QPDFObjectHandle::newName(picture.gray ? "/FlateDecode" : "/DCTDecode"),
        QPDFObjectHandle::newNull());
    d->addPage(image, page, where);
}

bool PdfAssembler::write(const QString &path)
{
    try {
        // The writer keeps the name's pointer until it is done.
        const QByteArray fileName = QFile::encodeName(path);
        QPDFWriter writer(d->pdf, fileName.constData());
        // Picture data goes out as it is given: never decoded again.
        writer.setDecodeLevel(qpdf_dl_none);
        writer.write();
    } catch (const std::exception &ex) {
        KIV_LOG_ERROR("pdf write failed: {}", ex.what());
        return false;
    }
    return !d->failed;
}

} // namespace picconv
