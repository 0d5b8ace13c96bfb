#ifndef OCRGENERATOR_H
#define OCRGENERATOR_H

#include <QObject>

#include <tesseract/publictypes.h>

#include <memory>
#include <vector>

namespace tesseract {
class TessBaseAPI;
class TessResultRenderer;
} // namespace tesseract

// Turns one picture into a searchable PDF and a text file with tesseract and
// its simplified-Chinese model "chi_sim", which lies in the application folder.
// Each call builds and releases its own engine; the object keeps no state.
class ocrGenerator : public QObject
{
    Q_OBJECT
public:
    // Results of startOCR.
    enum Result {
        OcrDone = 0,          // PDF and text written
        OcrNoEngine = 1,      // the language data is missing in the application folder
        OcrPdfFailed = 2,     // recognition or PDF output failed
        OcrTextFailed = 3,    // the text file cannot be written
    };

    explicit ocrGenerator(QObject *parent = nullptr);

    // input: the picture's path; outputBase: the path of both outputs without
    // their extensions ("<base>.pdf", "<base>.txt"). Both UTF-8.
    int startOCR(const char *input, const char *outputBase);

    // The renderers that the engine's settings ask for, each writing
    // "<outputBase>.<extension>"; a renderer whose file cannot be created is
    // left out.
    void PreloadRenderers(tesseract::TessBaseAPI *api,
                          std::vector<std::unique_ptr<tesseract::TessResultRenderer>> *renderers,
                          tesseract::PageSegMode pageSegMode, const char *outputBase);
};

#endif // OCRGENERATOR_H
