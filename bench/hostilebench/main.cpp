// kiv-hostilebench: what small files claiming huge pages cost the program,
// each case run in a child process and measured from outside (wall time and
// the child's peak resident memory).
//
//   kiv-hostilebench [--work DIR] [--repeat R] [--only TEXT] [--write-only]
//
// Cases and targets:
// - the page list of a scan delivered as 20 blank 300-Mpixel G4 pages sharing
//   one strip (about 3 KB): shown or refused within 20 s, under 300 MB;
// - the same with 10,000 such pages: refused within 2 s;
// - a 1 MB PNG of 32000 x 32000 grey in the page list as "scan_1.jpg" and
//   opened from disk as ".png": refused within 2 s, under 300 MB;
// - OCR of a 17000 x 17000 colour page as a JPEG and as an LZW TIFF: a result
//   or a failure, under 2.5 GB;
// - a 7.8 MB PNG of 999 compressed text chunks of 8 MB each (and its iTXt
//   twin) in the page list, opened from disk, through OCR and joined into a
//   PDF: listed or refused within 5 s, under 300 MB;
// - a 2.4 MB 16-bit RGBA PNG of 17320 x 17320 in the page list and opened
//   from disk under 600 MB, through OCR and the PDF join under 1.2 GB;
// - a 30-byte lossless WebP of 16383 x 16383, a 1-bit and a palette PNG of
//   17320 x 17320: page list and opened from disk under 600 MB, PDF join
//   under 1.2 GB;
// - 58 16-bit RGBA pages of 300 Mpixel sharing one strip: the PDF join
//   refused within 2 s;
// - JPEG data inside a TIFF: the 364-byte arithmetic-coded progressive JPEG
//   of 17320 x 17320 and its 1.7 MB Huffman-coded form as the one strip of a
//   page, in the page list as page_1.jpg, opened from disk and joined into a
//   PDF: refused within 2 s, under 600 MB (1.2 GB for the join);
// - a colour TIFF page of 4577 x 65535 (beyond JPEG's 65500 a side) joined
//   into a PDF: refused within 2 s, under 300 MB;
// - JPEGs of 17320 x 17320 whose coefficients libjpeg would keep whole (a
//   364-byte arithmetic-coded progressive one, a progressive CMYK one, one
//   in separate scans) and a JPEG of 100,000 COM segments: the whole page
//   (rotation, preview, the scan task's conversion), the viewer, OCR, the
//   OFD page size and the PDF join refuse each within 2 s; delivered as a
//   scan's page_1.jpg and opened from disk, the same within 2 s, under 600 MB;
// - the interleaved JPEG of 17320 x 17320 saved over, once opened, by its
//   form in separate scans, then read reduced by 8: libjpeg's own memory
//   limit stops it within 2 s, under 200 MB;
// - the PDF join of the 10,000 G4 pages and of a 1.2 MB JPEG of 10,001
//   scans, and the page list of the latter: refused within 2 s.
// The page list runs in a main window with the shipped configuration, which
// shows the first page at once. Every figure is the median of the runs,
// with the smallest and largest.
#include "../../tests/mainwindow/mainwindowFixture.h"
#include "../../tests/picConvert/convertFixtures.h"
#include "../../tests/support/largePictures.h"
#include "childMeasure.h"
#include "jpegBomb.h"
#include "mainwindow/pageReduction.h"
#include "ocr/ocrGenerator.h"
#include "ofd/ofdGenerator.h"
#include "pagesTestAccess.h"
#include "picConvert/pictureReader.h"
#include "picConvert/tiffCovert.h"
#include "protocol/appconfig.h"
#include "startupSettings.h"
#include "runStats.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace {
struct Case
{
    const char *name;
    QString file;
    QString mode; // list, open, ocr, pdf, whole, viewer, ofd, changed
    double maxSeconds;
    double maxMiB;
};

// The child: one case, in a process of its own; exits 0 when it ended by
// itself, whatever the program made of the file.
int runChild(const QString &mode, const QString &file)
{
    if (mode == QLatin1String("pdf")) {
        // The PDF join of a scan's pages, as kiv-convert pdf runs it.
        tiffCovert converter;
        QString dst;
        const bool made = converter.picToPdf({file}, dst, QStringLiteral("a4"));
        std::printf("pdf: %s\n", made ? "made" : "refused");
        if (made)
            QFile::remove(dst);
        return 0;
    }
    if (mode == QLatin1String("whole") || mode == QLatin1String("viewer")) {
        const QImage page = mode == QLatin1String("whole") ? picconv::readPicture(file)
                                                           : kivpages::readShownPage(file, 0);
        std::printf("%s: %s\n", qPrintable(mode), page.isNull() ? "refused" : "read");
        return 0;
    }
    if (mode == QLatin1String("changed")) {
        // The file opened, then saved over by "separate.jpg" beside it.
        const QString page = QFileInfo(file).absolutePath() + QStringLiteral("/changed_now.jpg");
        QFile::remove(page);
        if (!QFile::copy(file, page))
            return 1;
        picconv::PictureReader reader(page);
        const bool opened = reader.open();
        QFile::remove(page);
        if (!QFile::copy(QFileInfo(file).absolutePath() + QStringLiteral("/separate.jpg"), page))
            return 1;
        const bool read = opened && !reader.readImage(0, 8).isNull();
        std::printf("changed: %s\n", read ? "read" : reader.memoryFailure() ? "refused for memory" : "refused");
        QFile::remove(page);
        return 0;
    }
    if (mode == QLatin1String("ofd")) {
        float width = 0;
        float height = 0;
        std::printf("ofd: %s\n", ofdGenerator::pageSizeOfPicture(file, &width, &height) ? "sized" : "refused");
        return 0;
    }
    if (mode == QLatin1String("ocr")) {
        ocrGenerator generator;
        const QString base = QFileInfo(file).absolutePath() + QStringLiteral("/ocr_") + QFileInfo(file).baseName();
        const int result = generator.startOCR(file.toUtf8().constData(), base.toUtf8().constData());
        std::printf("ocr result %d\n", result);
        return 0;
    }
    // The switches the program reads at start-up from the configuration it
    // ships: the first page is shown at once.
    AppConfig config(QStringLiteral(KIV_SHIPPED_CONFIG));
    if (!config.iniConfInit(true, false))
        return 1;
    startupSettings settings;
    settings.read(config);
    settings.apply();
    WindowSetup setup;
    setup.shippedConfig = true;
    WindowMaker maker;
    std::unique_ptr<MainWindow> window = maker.make(setup);
    BoxAnswerer boxes;
    MainWindowPagesTestAccess access(*window);
    access.outPutPath() = QFileInfo(file).absolutePath();
    const bool shown = mode == QLatin1String("open") ? access.openLocal(file) : [&] {
        access.scanFiles() = {file};
        return access.load(file);
    }();
    std::printf("%s: %s, %d pages\n", qPrintable(mode), shown ? "shown" : "refused", int(access.mats().size()));
    return 0;
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return !bytes.isEmpty() && file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("work"), QStringLiteral("folder for the files"), QStringLiteral("dir"),
                      QStringLiteral("/tmp/kiv-hostilebench")});
    parser.addOption({QStringLiteral("repeat"), QStringLiteral("runs of each case"), QStringLiteral("n"),
                      QStringLiteral("3")});
    parser.addOption({QStringLiteral("child"), QStringLiteral("run one case (internal)"), QStringLiteral("mode")});
    parser.addOption({QStringLiteral("only"), QStringLiteral("only the cases whose name holds the text"),
                      QStringLiteral("text")});
    parser.addOption({QStringLiteral("write-only"), QStringLiteral("write the files, to try them by hand")});
    parser.process(app);
    if (parser.isSet(QStringLiteral("child")))
        return runChild(parser.value(QStringLiteral("child")), parser.positionalArguments().value(0));

    const QDir work(parser.value(QStringLiteral("work")));
    QDir().mkpath(work.path());
    const auto path = [&](const char *name) { return work.filePath(QString::fromLatin1(name)); };
    std::printf("writing the files into %s...\n", qPrintable(work.path()));
    const QSize bilevel(17320, 17320);
    const QSize colour(17000, 17000);
    if (fixtures::writeSharedStripG4Tiff(path("g4_x20.tif"), bilevel, 20).isEmpty()
        || fixtures::writeSharedStripG4Tiff(path("g4_x10000.tif"), bilevel, 10000).isEmpty()
        || !largepictures::writeGreyPng(path("gigapixel.png"), QSize(32000, 32000), 255)
        || !(QFile::remove(path("scan_1.jpg")), QFile::copy(path("gigapixel.png"), path("scan_1.jpg")))
        || !largepictures::writeColourJpeg(path("large.jpg"), colour)
        || !largepictures::writeColourTiff(path("large.tif"), colour, 16)
        || !largepictures::writeTextChunkPng(path("text999.png"), 999, false)
        || !largepictures::writeTextChunkPng(path("itext999.png"), 999, true)
        || !largepictures::writeDeepRgbaPng(path("deep.png"), bilevel)
        || !largepictures::writeTinyLosslessWebp(path("tiny.webp"), QSize(16383, 16383))
        || !largepictures::writeBilevelPng(path("bilevel.png"), bilevel)
        || !largepictures::writePalettePng(path("palette.png"), bilevel)
        || !largepictures::writeSharedStripDeepTiff(path("deep_x58.tif"), bilevel, 58)
        || !largepictures::writeJpegStripTiff(
            path("arith_strip.tif"),
            fixtures::readFile(QStringLiteral(KIV_TEST_DATA "/flat_17320_arithmetic_progressive.jpg")), bilevel, 3)
        || !largepictures::writeJpegStripTiff(path("huffman_strip.tif"),
                                              jpegbomb::flatPicture(bilevel, 3, jpegbomb::Scans::Progressive),
                                              bilevel, 3)
        || !largepictures::writeColourTiff(path("tall.tif"), QSize(4577, 65535), 64)
        || !(QFile::remove(path("arith.jpg")),
             QFile::copy(QStringLiteral(KIV_TEST_DATA "/flat_17320_arithmetic_progressive.jpg"), path("arith.jpg")))
        || !writeBytes(path("cmyk.jpg"), jpegbomb::flatPicture(bilevel, 4, jpegbomb::Scans::Progressive))
        || !writeBytes(path("separate.jpg"), jpegbomb::flatPicture(bilevel, 3, jpegbomb::Scans::Separate))
        || !writeBytes(path("interleaved.jpg"), jpegbomb::flatPicture(bilevel, 3, jpegbomb::Scans::Interleaved))
        || !writeBytes(path("segments.jpg"), jpegbomb::manySegments(100000))
        || !writeBytes(path("scans.jpg"), jpegbomb::manyScans(8192, 10000))
        || !writeBytes(path("refining.jpg"), jpegbomb::refiningScans(8000, 100))
        || !writeBytes(path("refining_within.jpg"), jpegbomb::refiningScans(2416, 100))) {
        std::printf("could not write the files\n");
        return 1;
    }
    // Delivered by a device as JPEG pages: named so, read as what they hold.
    for (const char *name : {"text999", "itext999", "deep", "tiny", "bilevel", "palette", "arith_strip",
                             "huffman_strip", "arith", "cmyk", "separate", "segments", "refining"}) {
        const QString source = QDir(work).entryList({QString::fromLatin1(name) + QStringLiteral(".*")}).value(0);
        const QString page = path(name) + QStringLiteral("_page.jpg");
        QFile::remove(page);
        if (source.isEmpty() || !QFile::copy(work.filePath(source), page)) {
            std::printf("could not write the files\n");
            return 1;
        }
    }
    if (parser.isSet(QStringLiteral("write-only")))
        return 0;

    const Case cases[] = {
        {"page list, 20 blank 300-Mpixel G4 pages", path("g4_x20.tif"), QStringLiteral("list"), 20, 300},
        {"page list, 10,000 such pages", path("g4_x10000.tif"), QStringLiteral("list"), 2, 300},
        {"page list, 32000 x 32000 PNG as scan_1.jpg", path("scan_1.jpg"), QStringLiteral("list"), 2, 300},
        {"opened from disk, 32000 x 32000 PNG", path("gigapixel.png"), QStringLiteral("open"), 2, 300},
        {"OCR, 17000 x 17000 colour JPEG", path("large.jpg"), QStringLiteral("ocr"), 0, 2500},
        {"OCR, 17000 x 17000 colour LZW TIFF", path("large.tif"), QStringLiteral("ocr"), 0, 2500},
        {"OCR, 10,000 blank 300-Mpixel G4 pages", path("g4_x10000.tif"), QStringLiteral("ocr"), 2, 300},
        {"page list, 999 zTXt chunks as page_1.jpg", path("text999_page.jpg"), QStringLiteral("list"), 5, 300},
        {"opened from disk, 999 zTXt chunks", path("text999.png"), QStringLiteral("open"), 5, 300},
        {"OCR, 999 zTXt chunks", path("text999.png"), QStringLiteral("ocr"), 5, 300},
        {"PDF join, 999 zTXt chunks", path("text999_page.jpg"), QStringLiteral("pdf"), 5, 300},
        {"page list, 999 iTXt chunks as page_1.jpg", path("itext999_page.jpg"), QStringLiteral("list"), 5, 300},
        {"opened from disk, 999 iTXt chunks", path("itext999.png"), QStringLiteral("open"), 5, 300},
        {"PDF join, 999 iTXt chunks", path("itext999_page.jpg"), QStringLiteral("pdf"), 5, 300},
        {"page list, 16-bit RGBA PNG as page_1.jpg", path("deep_page.jpg"), QStringLiteral("list"), 0, 600},
        {"opened from disk, 16-bit RGBA PNG", path("deep.png"), QStringLiteral("open"), 0, 600},
        {"OCR, 16-bit RGBA PNG", path("deep.png"), QStringLiteral("ocr"), 0, 1200},
        {"PDF join, 16-bit RGBA PNG", path("deep_page.jpg"), QStringLiteral("pdf"), 0, 1200},
        {"page list, 30-byte lossless WebP", path("tiny_page.jpg"), QStringLiteral("list"), 0, 600},
        {"opened from disk, 30-byte lossless WebP", path("tiny.webp"), QStringLiteral("open"), 0, 600},
        {"PDF join, 30-byte lossless WebP", path("tiny_page.jpg"), QStringLiteral("pdf"), 0, 1200},
        {"page list, 1-bit PNG", path("bilevel_page.jpg"), QStringLiteral("list"), 0, 600},
        {"opened from disk, 1-bit PNG", path("bilevel.png"), QStringLiteral("open"), 0, 600},
        {"PDF join, 1-bit PNG", path("bilevel_page.jpg"), QStringLiteral("pdf"), 0, 1200},
        {"page list, palette PNG", path("palette_page.jpg"), QStringLiteral("list"), 0, 600},
        {"opened from disk, palette PNG", path("palette.png"), QStringLiteral("open"), 0, 600},
        {"PDF join, palette PNG", path("palette_page.jpg"), QStringLiteral("pdf"), 0, 1200},
        {"PDF join, 58 16-bit RGBA pages sharing a strip", path("deep_x58.tif"), QStringLiteral("pdf"), 2, 300},
        {"page list, arithmetic JPEG strip as page_1.jpg", path("arith_strip_page.jpg"), QStringLiteral("list"), 2, 600},
        {"opened from disk, arithmetic JPEG strip", path("arith_strip.tif"), QStringLiteral("open"), 2, 600},
        {"PDF join, arithmetic JPEG strip", path("arith_strip.tif"), QStringLiteral("pdf"), 2, 1200},
        {"page list, Huffman JPEG strip as page_1.jpg", path("huffman_strip_page.jpg"), QStringLiteral("list"), 2,
         600},
        {"opened from disk, Huffman JPEG strip", path("huffman_strip.tif"), QStringLiteral("open"), 2, 600},
        {"PDF join, Huffman JPEG strip", path("huffman_strip.tif"), QStringLiteral("pdf"), 2, 1200},
        {"PDF join, 4577 x 65535 colour TIFF page", path("tall.tif"), QStringLiteral("pdf"), 2, 300},
        {"PDF join, 10,000 blank 300-Mpixel G4 pages", path("g4_x10000.tif"), QStringLiteral("pdf"), 2, 300},
        {"PDF join, JPEG of 10,001 scans", path("scans.jpg"), QStringLiteral("pdf"), 2, 300},
        {"page list, JPEG of 10,001 scans", path("scans.jpg"), QStringLiteral("list"), 2, 300},
        {"whole page, arithmetic-coded progressive JPEG", path("arith.jpg"), QStringLiteral("whole"), 2, 300},
        {"viewer, arithmetic-coded progressive JPEG", path("arith.jpg"), QStringLiteral("viewer"), 2, 300},
        {"OCR, arithmetic-coded progressive JPEG", path("arith.jpg"), QStringLiteral("ocr"), 2, 300},
        {"OFD size, arithmetic-coded progressive JPEG", path("arith.jpg"), QStringLiteral("ofd"), 2, 300},
        {"PDF join, arithmetic-coded progressive JPEG", path("arith.jpg"), QStringLiteral("pdf"), 2, 300},
        {"whole page, progressive CMYK JPEG", path("cmyk.jpg"), QStringLiteral("whole"), 2, 300},
        {"viewer, progressive CMYK JPEG", path("cmyk.jpg"), QStringLiteral("viewer"), 2, 300},
        {"OCR, progressive CMYK JPEG", path("cmyk.jpg"), QStringLiteral("ocr"), 2, 300},
        {"OFD size, progressive CMYK JPEG", path("cmyk.jpg"), QStringLiteral("ofd"), 2, 300},
        {"PDF join, progressive CMYK JPEG", path("cmyk.jpg"), QStringLiteral("pdf"), 2, 300},
        {"whole page, JPEG in separate scans", path("separate.jpg"), QStringLiteral("whole"), 2, 300},
        {"viewer, JPEG in separate scans", path("separate.jpg"), QStringLiteral("viewer"), 2, 300},
        {"OCR, JPEG in separate scans", path("separate.jpg"), QStringLiteral("ocr"), 2, 300},
        {"OFD size, JPEG in separate scans", path("separate.jpg"), QStringLiteral("ofd"), 2, 300},
        {"PDF join, JPEG in separate scans", path("separate.jpg"), QStringLiteral("pdf"), 2, 300},
        {"whole page, 100,000 COM segments", path("segments.jpg"), QStringLiteral("whole"), 2, 300},
        {"viewer, 100,000 COM segments", path("segments.jpg"), QStringLiteral("viewer"), 2, 300},
        {"OCR, 100,000 COM segments", path("segments.jpg"), QStringLiteral("ocr"), 2, 300},
        {"OFD size, 100,000 COM segments", path("segments.jpg"), QStringLiteral("ofd"), 2, 300},
        {"PDF join, 100,000 COM segments", path("segments.jpg"), QStringLiteral("pdf"), 2, 300},
        {"page list, arithmetic-coded progressive JPEG", path("arith_page.jpg"), QStringLiteral("list"), 2, 600},
        {"opened from disk, arithmetic-coded progressive JPEG", path("arith.jpg"), QStringLiteral("open"), 2, 600},
        {"page list, progressive CMYK JPEG", path("cmyk_page.jpg"), QStringLiteral("list"), 2, 600},
        {"opened from disk, progressive CMYK JPEG", path("cmyk.jpg"), QStringLiteral("open"), 2, 600},
        {"page list, JPEG in separate scans", path("separate_page.jpg"), QStringLiteral("list"), 2, 600},
        {"opened from disk, JPEG in separate scans", path("separate.jpg"), QStringLiteral("open"), 2, 600},
        {"page list, 100,000 COM segments", path("segments_page.jpg"), QStringLiteral("list"), 2, 600},
        {"opened from disk, 100,000 COM segments", path("segments.jpg"), QStringLiteral("open"), 2, 600},
        {"changed since opened, 17320 x 17320 JPEG into separate scans", path("interleaved.jpg"),
         QStringLiteral("changed"), 2, 200},
        {"page list, 100 refining scans of 8000 x 8000", path("refining_page.jpg"), QStringLiteral("list"), 2, 300},
        {"opened from disk, 100 refining scans", path("refining.jpg"), QStringLiteral("open"), 2, 300},
        {"whole page, 100 refining scans", path("refining.jpg"), QStringLiteral("whole"), 2, 300},
        {"viewer, 100 refining scans", path("refining.jpg"), QStringLiteral("viewer"), 2, 300},
        {"OCR, 100 refining scans", path("refining.jpg"), QStringLiteral("ocr"), 2, 300},
        {"PDF join, 100 refining scans", path("refining_page.jpg"), QStringLiteral("pdf"), 2, 300},
        // Just within the scans' bound (569 M coefficient visits): read.
        {"whole page, 100 refining scans of 2416 x 2416", path("refining_within.jpg"), QStringLiteral("whole"), 2,
         300},
        {"opened from disk, 100 refining scans of 2416 x 2416", path("refining_within.jpg"), QStringLiteral("open"), 2,
         300},
    };
    const int repeat = std::max(1, parser.value(QStringLiteral("repeat")).toInt());
    const QString only = parser.value(QStringLiteral("only"));
    const auto chosen = [&only](const Case &c) { return QString::fromLatin1(c.name).contains(only); };
    std::vector<QVector<double>> seconds(std::size(cases)), peaks(std::size(cases));
    std::vector<std::function<bool()>> contenders;
    for (size_t i = 0; i < std::size(cases); ++i) {
        if (!chosen(cases[i]))
            continue;
        contenders.push_back([&, i] {
            const ChildRun run = runMeasuredChild(QCoreApplication::applicationFilePath(),
                                                  {QStringLiteral("--child"), cases[i].mode, cases[i].file});
            seconds[i] << run.seconds;
            peaks[i] << run.peakMiB;
            if (!run.ok)
                std::printf("%s: the child failed\n", cases[i].name);
            return run.ok;
        });
    }
    std::printf("machine before: %s\n", qPrintable(machineLoad()));
    if (!runInterleaved(repeat, contenders))
        return 1;
    std::printf("machine after: %s\n", qPrintable(machineLoad()));
    for (size_t i = 0; i < std::size(cases); ++i) {
        if (!chosen(cases[i]))
            continue;
        const Spread time = spreadOf(seconds[i]);
        const Spread peak = spreadOf(peaks[i]);
        std::printf("%s: %s s, peak %s MiB", cases[i].name, qPrintable(spreadText(time, "%.2f")),
                    qPrintable(spreadText(peak, "%.0f")));
        if (cases[i].maxSeconds > 0)
            std::printf("; target %.0f s: %s", cases[i].maxSeconds, verdict(time.median <= cases[i].maxSeconds));
        std::printf("; target %.0f MiB: %s\n", cases[i].maxMiB, verdict(peak.median <= cases[i].maxMiB));
    }
    return 0;
}
