#ifndef OCRGENERATOR_H
#define OCRGENERATOR_H

#include <QByteArray>
#include <QObject>

#include <tesseract/publictypes.h>

#include <functional>
#include <memory>
#include <vector>

namespace picconv {
class StagedFile;
} // namespace picconv

namespace tesseract {
class TessBaseAPI;
class TessResultRenderer;
} // namespace tesseract

// Turns one picture into a searchable PDF and a text file with tesseract and
// its simplified-Chinese model "chi_sim", which lies in the application folder.
// Each call builds and releases its own engine. Both files appear only when
// every page of the picture was recognised; until then the PDF grows under a
// hidden partial name beside it, which names the writing process: the next
// run in that folder removes those that ended processes left.
class ocrGenerator : public QObject
{
    Q_OBJECT
public:
    // Results of startOCR.
    enum Result {
        OcrDone = 0,          // PDF and text written
        OcrNoEngine = 1,      // the language data is missing in the application folder
        OcrPdfFailed = 2,     // the PDF cannot be written
        OcrTextFailed = 3,    // the text file cannot be written
        OcrStopped = 4,       // a stop was asked for before every page was done
        OcrPictureUnreadable = 5, // a page of the picture cannot be read or recognised
        OcrNoPictures = 6,    // (a run's) no pictures were given
        OcrNoMemory = 7,      // memory ran out while the picture was recognised
        OcrPictureTooLarge = 8, // a page of the picture is too large to read (refused from its headers)
    };

    explicit ocrGenerator(QObject *parent = nullptr);

    // Asked before each page and while a page is recognised; true ends the
    // call with OcrStopped and no output.
    void setStopRequest(std::function<bool()> stopRequested);
    // Every step that creates, names or removes a file runs through the gate,
    // which runs it (true) only while no stop was asked for, and otherwise
    // returns false: the one who stops holds the gate, so that once its stop
    // has returned nothing more is written. Without a gate each step runs.
    void setOutputGate(std::function<bool(const std::function<void()> &step)> gate);

    // input: the picture's path; outputBase: the path of both outputs without
    // their extensions ("<base>.pdf", "<base>.txt"). Both UTF-8.
    int startOCR(const char *input, const char *outputBase);

    // The renderers that the engine's settings ask for, each writing
    // "<outputBase>.<extension>"; a renderer whose file cannot be created is
    // left out.
    void PreloadRenderers(tesseract::TessBaseAPI *api,
                          std::vector<std::unique_ptr<tesseract::TessResultRenderer>> *renderers,
                          tesseract::PageSegMode pageSegMode, const char *outputBase);

private:
    // startOCR's run, which may throw where memory runs out.
    int recogniseFile(const char *input, const char *outputBase);
    // Every page of input through the engine into renderer; the pages' text
    // in page order into text.
    int recognisePages(tesseract::TessBaseAPI *api, const char *input, tesseract::TessResultRenderer *renderer,
                       QByteArray *text);
    // Moves the finished PDF to its name and writes the text beside it.
    int placeOutputs(picconv::StagedFile *pdf, const QString &base, const QByteArray &text);
    bool writeStep(const std::function<void()> &step);
    bool stopRequested() const;
    static bool cancelRecognition(void *generator, int words);

    std::function<bool()> stopCheck;
    std::function<bool(const std::function<void()> &)> outputGate;
};

#endif // OCRGENERATOR_H
