#include "ocrGenerator.h"

#include "common/kivLog.h"
#include "common/pictureGuard.h"
#include "picConvert/pageTurn.h"
#include "picConvert/pictureReader.h"
#include "picConvert/stagedFile.h"
#include "picConvert/tiffPages.h"
#include "testSeam.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/renderer.h>

#include <cerrno>
#include <exception>
#include <new>
#include <cstdio>
#include <cstring>

namespace {

// Plain-text page break between the pages of one picture.
constexpr char kPageBreak = '\f';

struct PixDeleter
{
    void operator()(Pix *pix) const { pixDestroy(&pix); }
};
using PixPtr = std::unique_ptr<Pix, PixDeleter>;

// Recognition takes many bytes for every pixel of a page (a 289-Mpixel
// colour page needs over 5 GB), so larger pages are recognised reduced by a
// whole factor: A4 at 600 dpi (35 Mpixel) is recognised as it is, an A3 page
// at 1200 dpi at about 400 dpi.
constexpr qint64 kMaxRecognisedPixels = 40000000;

constexpr double kMetresPerInch = 0.0254;

// A page as leptonica holds it: 8-bit grey for grey pages, 32-bit RGB for
// the others, with the resolution the file gives, divided by the reduction.
// Qt and leptonica give nothing where memory runs out: that throws here, so
// that the run names it.
PixPtr pixOf(const QImage &page, int dotsPerInch)
{
    const bool grey = page.isGrayscale();
    const QImage rows = page.convertToFormat(grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    if (rows.isNull())
        throw std::bad_alloc();
    PixPtr pix(pixCreate(rows.width(), rows.height(), grey ? 8 : 32));
    if (!pix)
        throw std::bad_alloc();
    const int wordsPerLine = pixGetWpl(pix.get());
    l_uint32 *data = pixGetData(pix.get());
    for (int y = 0; y < rows.height(); ++y) {
        l_uint32 *line = data + size_t(y) * size_t(wordsPerLine);
        const uchar *from = rows.constScanLine(y);
        if (grey) {
            for (int x = 0; x < rows.width(); ++x)
                SET_DATA_BYTE(line, x, from[x]);
        } else {
            const auto *pixels = reinterpret_cast<const QRgb *>(from);
            for (int x = 0; x < rows.width(); ++x)
                composeRGBPixel(qRed(pixels[x]), qGreen(pixels[x]), qBlue(pixels[x]), line + x);
        }
    }
    pixSetResolution(pix.get(), dotsPerInch, dotsPerInch);
    return pix;
}

// The pages of a picture file, read one at a time through the program's
// picture reader: a file that is no picture has no pages (the engine's own
// reader would take it as a list of further picture paths), and a refused
// one none either.
class PicturePages
{
public:
    explicit PicturePages(const char *path) : reader(QString::fromUtf8(path)) { opened = reader.open(); }

    int count() const { return opened ? reader.pageCount() : 0; }
    QString refusal() const { return reader.refusal(); }
    // Whether the last refusal was of a picture too large to read.
    bool tooLarge() const { return reader.tooLarge(); }
    // Whether the headers could not be read for want of memory.
    bool outOfMemory() const { return !opened && reader.memoryFailure(); }
    // The engine's PDF renderer reads the file named as the input itself,
    // with its own picture library: a JPEG's data it only copies (the
    // reader has held it to the structure rules), any other kind it would
    // decode again, metadata and all (a PNG's text chunks cost it
    // gigabytes). Only an upright grey or colour JPEG that a PDF carries as
    // it is goes in by name: the renderer embeds a CMYK one as nothing, and
    // draws data its file asks to be turned as stored, over the upright
    // page. Every other page goes in as the reader decoded it (upright),
    // which the renderer encodes itself.
    bool namedToEngine() const
    {
        const picconv::JpegStructure &jpeg = reader.jpeg();
        return reader.kind() == picconv::PictureKind::Jpeg && jpeg.embeddableInPdf() && jpeg.components != 4
               && reader.orientation() == 1;
    }

    // Page `index`, reduced where it is too large to recognise whole; null
    // when it cannot be read. A decode that ran out of memory throws
    // std::bad_alloc, however the decoder told it.
    PixPtr page(int index)
    {
        const QSize shown = reader.uprightSize(index);
        const int factor = picconv::reductionToFit(shown, kMaxRecognisedPixels);
        if (factor > 1)
            KIV_LOG_INFO("ocr: page {} of {} x {} pixels recognised reduced by {}", index + 1, shown.width(),
                         shown.height(), factor);
        testSeam::injectAllocationFailure("ocr");
        const QImage decoded = reader.readImage(index, factor);
        if (decoded.isNull() && reader.memoryFailure())
            throw std::bad_alloc();
        if (decoded.isNull())
            return nullptr;
        return pixOf(decoded, qRound(resolutionOf(index, decoded) / factor));
    }

private:
    // Dots per inch the file gives for the page; 0 when it gives none.
    double resolutionOf(int index, const QImage &decoded)
    {
        if (picconv::TiffPageReader *tiff = reader.tiff()) {
            const picconv::TiffPageHeader &header = tiff->pages().at(index);
            if (!header.hasResolution)
                return 0;
            return header.resolutionUnit == 3 ? header.yResolution * 2.54 : header.yResolution;
        }
        const picconv::JpegStructure &jpeg = reader.jpeg();
        if (reader.kind() == picconv::PictureKind::Jpeg) {
            // Down the upright page: across the stored one after a quarter turn.
            const bool turned = picconv::PageTurn(reader.orientation()).swapsSides();
            const int density = turned ? jpeg.xDensity : jpeg.yDensity;
            return jpeg.densityUnit == 1 ? density : jpeg.densityUnit == 2 ? density * 2.54 : 0;
        }
        // Qt gives every picture without a resolution 72 dpi.
        const double dotsPerInch = decoded.dotsPerMeterY() * kMetresPerInch;
        return qAbs(dotsPerInch - 72) < 0.5 ? 0 : dotsPerInch;
    }

    picconv::PictureReader reader;
    bool opened = false;
};

// The PDF grows under a hidden name beside its target that names the
// writing process (".ocr_x.pdf.<pid>-<tag>.part.pdf": the renderer adds
// ".pdf" to the name it is given), the text under ".ocr_x.txt.<pid>-<tag>.part".
const QString kPdfEnding = QStringLiteral(".part.pdf");
const QString kPdfExtension = QStringLiteral(".pdf");

// Every OCR temporary of a folder, whichever picture it was for.
const QRegularExpression &ocrTemporaryNames()
{
    static const QRegularExpression names(QStringLiteral("^\\.ocr_.+\\.(?:pdf|txt)\\.%1\\.part(?:\\.pdf)?$")
                                              .arg(picconv::StagedFile::ownerPattern()));
    return names;
}

// The name the renderer is given: the PDF's temporary without the
// extension it adds.
QByteArray rendererBase(const picconv::StagedFile &pdf)
{
    return QFile::encodeName(pdf.workPath().chopped(kPdfExtension.size()));
}

using RendererList = std::vector<std::unique_ptr<tesseract::TessResultRenderer>>;

// Keeps a renderer when its output file could be created; otherwise reports
// the file and counts an error.
void keepIfHappy(RendererList *renderers, std::unique_ptr<tesseract::TessResultRenderer> renderer,
                 const char *kind, bool *error)
{
    if (renderer->happy()) {
        renderers->push_back(std::move(renderer));
        return;
    }
    KIV_LOG_ERROR("Error, could not create {} output file: {}", kind, std::strerror(errno));
    *error = true;
}

bool boolSetting(tesseract::TessBaseAPI *api, const char *name)
{
    bool value = false;
    api->GetBoolVariable(name, &value);
    return value;
}

} // namespace

ocrGenerator::ocrGenerator(QObject *parent) : QObject(parent) {}

void ocrGenerator::PreloadRenderers(tesseract::TessBaseAPI *api, RendererList *renderers,
                                    tesseract::PageSegMode pageSegMode, const char *outputBase)
{
    using namespace tesseract;
    if (pageSegMode == PSM_OSD_ONLY) {
        renderers->push_back(std::make_unique<TessOsdRenderer>(outputBase));
        return;
    }
    bool error = false;
    if (boolSetting(api, "tessedit_create_hocr"))
        keepIfHappy(renderers,
                    std::make_unique<TessHOcrRenderer>(outputBase, boolSetting(api, "hocr_font_info")),
                    "hOCR", &error);
    if (boolSetting(api, "tessedit_create_alto"))
        keepIfHappy(renderers, std::make_unique<TessAltoRenderer>(outputBase), "ALTO", &error);
    if (boolSetting(api, "tessedit_create_tsv"))
        keepIfHappy(renderers,
                    std::make_unique<TessTsvRenderer>(outputBase, boolSetting(api, "hocr_font_info")),
                    "TSV", &error);
    if (boolSetting(api, "tessedit_create_pdf"))
        keepIfHappy(renderers,
                    std::make_unique<TessPDFRenderer>(outputBase, api->GetDatapath(),
                                                      boolSetting(api, "textonly_pdf")),
                    "PDF", &error);
    if (boolSetting(api, "tessedit_write_unlv")) {
        api->SetVariable("unlv_tilde_crunching", "true");
        keepIfHappy(renderers, std::make_unique<TessUnlvRenderer>(outputBase), "UNLV", &error);
    }
    if (boolSetting(api, "tessedit_create_lstmbox"))
        keepIfHappy(renderers, std::make_unique<TessLSTMBoxRenderer>(outputBase), "LSTM BOX", &error);
    if (boolSetting(api, "tessedit_create_boxfile"))
        keepIfHappy(renderers, std::make_unique<TessBoxTextRenderer>(outputBase), "BOX", &error);
    if (boolSetting(api, "tessedit_create_wordstrbox"))
        keepIfHappy(renderers, std::make_unique<TessWordStrBoxRenderer>(outputBase), "WordStr BOX", &error);
    if (boolSetting(api, "tessedit_create_txt") || (renderers->empty() && !error))
        keepIfHappy(renderers, std::make_unique<TessTextRenderer>(outputBase), "TXT", &error);

    // The first renderer heads the chain and owns the others.
    for (size_t r = 1; r < renderers->size(); ++r)
        (*renderers)[0]->insert((*renderers)[r].release());
    if (renderers->size() > 1)
        renderers->resize(1);
}

void ocrGenerator::setStopRequest(std::function<bool()> stopRequested)
{
    stopCheck = std::move(stopRequested);
}

void ocrGenerator::setOutputGate(std::function<bool(const std::function<void()> &step)> gate)
{
    outputGate = std::move(gate);
}

bool ocrGenerator::writeStep(const std::function<void()> &step)
{
    if (outputGate)
        return outputGate(step);
    step();
    return true;
}

bool ocrGenerator::stopRequested() const
{
    return stopCheck && stopCheck();
}

bool ocrGenerator::cancelRecognition(void *generator, int /*words*/)
{
    return static_cast<const ocrGenerator *>(generator)->stopRequested();
}

int ocrGenerator::recognisePages(tesseract::TessBaseAPI *api, const char *input,
                                 tesseract::TessResultRenderer *renderer, QByteArray *text)
{
    PicturePages pages(input);
    if (pages.outOfMemory())
        throw std::bad_alloc();
    if (pages.count() < 1) {
        KIV_LOG_ERROR("ocr: {} is no picture that can be read: {}", input, pages.refusal());
        return pages.tooLarge() ? OcrPictureTooLarge : OcrPictureUnreadable;
    }
    if (!renderer->BeginDocument(""))
        return OcrPdfFailed;
    for (int page = 0; page < pages.count(); ++page) {
        if (stopRequested())
            return OcrStopped;
        const PixPtr pix = pages.page(page);
        if (!pix) {
            KIV_LOG_ERROR("ocr: page {} of {} in {} cannot be read", page + 1, pages.count(), input);
            return pages.tooLarge() ? OcrPictureTooLarge : OcrPictureUnreadable;
        }
        api->SetInputName(pages.namedToEngine() ? input : nullptr);
        api->SetImage(pix.get());
        tesseract::ETEXT_DESC monitor;
        monitor.cancel = &ocrGenerator::cancelRecognition;
        monitor.cancel_this = this;
        const bool recognised = api->Recognize(&monitor) >= 0;
        if (stopRequested())
            return OcrStopped;
        if (!recognised) {
            KIV_LOG_ERROR("ocr: page {} of {} in {} was not recognised", page + 1, pages.count(), input);
            return OcrPictureUnreadable;
        }
        if (!renderer->AddImage(api)) {
            KIV_LOG_ERROR("ocr: page {} of {} in {} not added to the PDF", page + 1, pages.count(), input);
            return OcrPdfFailed;
        }
        const std::unique_ptr<char[]> pageText(api->GetUTF8Text());
        if (page > 0)
            text->append(kPageBreak);
        if (pageText)
            text->append(pageText.get());
    }
    return renderer->EndDocument() ? OcrDone : OcrPdfFailed;
}

int ocrGenerator::startOCR(const char *input, const char *outputBase)
{
    qDebug() << "inputFilename is " << input;
    qDebug() << "outputFilename is " << outputBase;
    // The engine and the page reading allocate as the page asks; a failure
    // there ends this picture's run, never the program. The temporaries
    // of the run go as it unwinds.
    int result = OcrPictureUnreadable;
    bool noMemory = false;
    if (kivguard::guarded("ocr", [&] {
            result = stopRequested() ? int(OcrStopped) : recogniseFile(input, outputBase);
            return true;
        }, &noMemory))
        return result;
    KIV_LOG_ERROR("ocr: {}: recognition failed{}", input, noMemory ? ": not enough memory" : "");
    return noMemory ? OcrNoMemory : OcrPictureUnreadable;
}

int ocrGenerator::recogniseFile(const char *input, const char *outputBase)
{
    // The engine takes a second or more to load its language data: a picture
    // its headers refuse is refused before that.
    {
        const PicturePages headers(input);
        if (headers.outOfMemory())
            throw std::bad_alloc();
        if (headers.count() < 1) {
            KIV_LOG_ERROR("ocr: {} is no picture that can be read: {}", input, headers.refusal());
            return headers.tooLarge() ? OcrPictureTooLarge : OcrPictureUnreadable;
        }
    }
    auto api = std::make_unique<tesseract::TessBaseAPI>();
    const QByteArray dataPath = QFile::encodeName(QCoreApplication::applicationDirPath());
    if (api->Init(dataPath.constData(), "chi_sim", tesseract::OEM_DEFAULT, nullptr, 0, nullptr, nullptr,
                  false)
        != 0) {
        qDebug() << "Could not initialize tesseract chi_sim file";
        return OcrNoEngine;
    }
    api->SetVariable("tessedit_create_pdf", "1");
    // Whole-page layout keeps paragraphs apart and picture areas out of the text.
    api->SetPageSegMode(tesseract::PSM_AUTO);

    const QString base = QString::fromUtf8(outputBase);
    picconv::StagedFile pdf(base + kPdfExtension, kPdfEnding);
    RendererList renderers;
    bool created = false;
    const bool started = writeStep([&] {
        // What runs of this folder left when their process was killed.
        picconv::StagedFile::removeStaleTemporariesIn(QFileInfo(base).absolutePath(), ocrTemporaryNames());
        if (!pdf.create())
            return;
        PreloadRenderers(api.get(), &renderers, tesseract::PSM_AUTO, rendererBase(pdf).constData());
        created = !renderers.empty();
    });
    if (!started)
        return OcrStopped;
    if (!created) {
        api->End();
        return OcrPdfFailed;
    }
    QByteArray text;
    const int pagesResult = recognisePages(api.get(), input, renderers.front().get(), &text);
    // The renderer closes its file only when it is destroyed.
    renderers.clear();
    api->End();
    if (pagesResult != OcrDone) {
        qDebug() << "ProcessPages fail";
        return pagesResult;
    }
    int result = OcrDone;
    if (!writeStep([&] { result = placeOutputs(&pdf, base, text); }))
        return OcrStopped;
    return result;
}

int ocrGenerator::placeOutputs(picconv::StagedFile *pdf, const QString &base, const QByteArray &text)
{
    if (!pdf->commit())
        return OcrPdfFailed;
    const QString textPath = base + QStringLiteral(".txt");
    picconv::StagedFile staged(textPath);
    if (!staged.create()) {
        qDebug() << "write " + textPath + " fail";
        return OcrTextFailed;
    }
    QFile out(staged.workPath());
    const bool written = out.open(QIODevice::WriteOnly) && out.write(text) == text.size() && out.flush();
    out.close();
    if (!written || !staged.commit()) {
        qDebug() << "write " + textPath + " fail";
        return OcrTextFailed;
    }
    return OcrDone;
}
