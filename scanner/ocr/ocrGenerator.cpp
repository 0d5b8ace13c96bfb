#include "ocrGenerator.h"

#include "common/kivLog.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QSaveFile>

#include <tesseract/baseapi.h>
#include <tesseract/renderer.h>

#include <cerrno>
#include <cstring>

namespace {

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

int ocrGenerator::startOCR(const char *input, const char *outputBase)
{
    qDebug() << "inputFilename is " << input;
    qDebug() << "outputFilename is " << outputBase;

    auto api = std::make_unique<tesseract::TessBaseAPI>();
    const QByteArray dataPath = QFile::encodeName(QCoreApplication::applicationDirPath());
    if (api->Init(dataPath.constData(), "chi_sim", tesseract::OEM_DEFAULT, nullptr, 0, nullptr, nullptr,
                  false)
        != 0) {
        qDebug() << "Could not initialize tesseract chi_sim file";
        return OcrNoEngine;
    }
    api->SetVariable("tessedit_create_pdf", "1");

    RendererList renderers;
    PreloadRenderers(api.get(), &renderers, tesseract::PSM_AUTO, outputBase);
    if (renderers.empty()) {
        api->End();
        return OcrPdfFailed;
    }
    const bool processed = api->ProcessPages(input, nullptr, 0, renderers.front().get());
    // The renderer closes its file only when it is destroyed.
    renderers.clear();
    if (!processed) {
        qDebug() << "ProcessPages fail";
        api->End();
        return OcrPdfFailed;
    }

    const std::unique_ptr<char[]> text(api->GetUTF8Text());
    const QString textPath = QString::fromUtf8(outputBase) + QStringLiteral(".txt");
    QSaveFile out(textPath);
    if (!out.open(QIODevice::WriteOnly)) {
        qDebug() << "write " + textPath + " fail";
        api->End();
        return OcrTextFailed;
    }
    const qint64 size = text ? static_cast<qint64>(std::strlen(text.get())) : 0;
    if ((size > 0 && out.write(text.get(), size) != size) || !out.commit()) {
        qDebug() << "write " + textPath + " fail";
        api->End();
        return OcrTextFailed;
    }
    api->Clear();
    api->End();
    return OcrDone;
}
