#include "ocrGenerator.h"

#include "common/kivLog.h"
#include "picConvert/jpegGate.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/renderer.h>

#include <cerrno>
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

// The pages of a picture file as leptonica reads them, one at a time. A file
// that is no picture has no pages: the engine's own reader would take it as a
// list of further picture paths. Nor has a JPEG that the JPEG gate refuses.
class PicturePages
{
public:
    explicit PicturePages(const char *path) : path(path)
    {
        l_int32 format = IFF_UNKNOWN;
        if (findFileFormat(path, &format) != 0 || format == IFF_UNKNOWN)
            return;
        if (picconv::judgeJpeg(QString::fromUtf8(path)).refused())
            return;
        multiPage = L_FORMAT_IS_TIFF(format);
        if (!multiPage) {
            pages = 1;
            return;
        }
        if (FILE *file = std::fopen(path, "rb")) {
            l_int32 count = 0;
            if (tiffGetCount(file, &count) == 0)
                pages = count;
            std::fclose(file);
        }
    }

    int count() const { return pages; }

    // The next page; null when it cannot be read.
    PixPtr next()
    {
        const bool first = taken++ == 0;
        if (!multiPage)
            return PixPtr(first ? pixRead(path) : nullptr);
        // Offset 0 after a page: the file holds no further page.
        if (!first && nextOffset == 0)
            return nullptr;
        return PixPtr(pixReadFromMultipageTiff(path, &nextOffset));
    }

private:
    const char *path;
    bool multiPage = false;
    int pages = 0;
    int taken = 0;
    size_t nextOffset = 0;
};

// "<folder>/ocr_x" -> "<folder>/.ocr_x.part": the renderers add their
// extensions to it, so the partial PDF stays hidden and never ends in the
// finished file's name.
QByteArray partialBase(const QString &outputBase)
{
    const QFileInfo info(outputBase);
    return QStringLiteral("%1/.%2.part").arg(info.path(), info.fileName()).toUtf8();
}

// Moves a finished file over its final name in one step.
bool replaceWith(const QString &finished, const QString &target)
{
    return std::rename(QFile::encodeName(finished).constData(), QFile::encodeName(target).constData()) == 0;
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
    if (pages.count() < 1) {
        KIV_LOG_ERROR("ocr: {} is no picture that can be read", input);
        return OcrPictureUnreadable;
    }
    if (!renderer->BeginDocument(""))
        return OcrPdfFailed;
    for (int page = 0; page < pages.count(); ++page) {
        if (stopRequested())
            return OcrStopped;
        const PixPtr pix = pages.next();
        if (!pix) {
            KIV_LOG_ERROR("ocr: page {} of {} in {} cannot be read", page + 1, pages.count(), input);
            return OcrPictureUnreadable;
        }
        api->SetInputName(input);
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
    if (stopRequested())
        return OcrStopped;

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
    const QByteArray partial = partialBase(base);
    const QString partialPdf = QString::fromUtf8(partial) + QStringLiteral(".pdf");
    RendererList renderers;
    PreloadRenderers(api.get(), &renderers, tesseract::PSM_AUTO, partial.constData());
    if (renderers.empty()) {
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
        QFile::remove(partialPdf);
        return pagesResult;
    }
    const QString pdfPath = base + QStringLiteral(".pdf");
    if (!replaceWith(partialPdf, pdfPath)) {
        KIV_LOG_ERROR("ocr: {} cannot take the place of {}: {}", partialPdf, pdfPath, std::strerror(errno));
        QFile::remove(partialPdf);
        return OcrPdfFailed;
    }

    const QString textPath = base + QStringLiteral(".txt");
    QSaveFile out(textPath);
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit()) {
        qDebug() << "write " + textPath + " fail";
        return OcrTextFailed;
    }
    return OcrDone;
}
