// Loading scan results into the page list: kinds, reduction, names, the
// attribute table, clearing, and the page helpers nothing reaches.
#include "pagesFixture.h"

#include "largePictures.h"
#include "mainwindow/pageReduction.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QtConcurrent/QtConcurrentRun>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <cstring>
#include <vector>

namespace {

// True when every pixel of the item's icon has equal red, green and blue.
bool iconIsGrey(QListWidgetItem *item)
{
    // The icon is rendered at 55 x 70 and converted to RGB32, so qRed, qGreen and qBlue read every
    // pixel the same way, whatever format the pixmap had.
    const QImage icon = item->icon().pixmap(55, 70).toImage().convertToFormat(QImage::Format_RGB32);
    // An item without an icon gives a null picture, and it counts as not grey, so a missing
    // thumbnail cannot pass as a grey one.
    if (icon.isNull())
        return false;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x) {
            const QRgb p = icon.pixel(x, y);
            if (qRed(p) != qGreen(p) || qGreen(p) != qBlue(p))
                return false;
        }
    return true;
}

// Collects the item labels in list order, so a whole list can be checked with a single EXPECT_EQ.
QStringList itemTexts(QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// A three-page TIFF whose middle page is grey.
QString writeTiff(const QString &path, int width, int height)
{
    // Pages 1 and 3 have three channels and page 2 has one, and the tests depend on that order:
    // index 0 is colour and index 1 is grey.
    std::vector<cv::Mat> pages = {texturedPicture(width, height, 3), texturedPicture(width, height, 1),
                                  texturedPicture(width, height, 3)};
    // Flip code 1 mirrors the third page left to right, in place on the same matrix, before it is
    // written.
    cv::flip(pages[2], pages[2], 1);
    // EXPECT is used here, not ASSERT, because gtest's ASSERT macros can only be used in functions
    // that return void.
    EXPECT_TRUE(cv::imwritemulti(path.toStdString(), pages));
    return path;
}

} // namespace

TEST(PageReduction, FactorByKindCountAndScan)
{
    // Each row is one call and the factor it should return. Neighbouring rows bracket the
    // thresholds: a colour feeder TIFF at 300 dpi moves from 1 to 3 between 10 and 12 pages, and
    // mono at 600 dpi moves from 1 to 2 between 20 and 21 pages, then to 3 at 31. The same 11-page
    // 1200 dpi JPEG scan gives 10 from the feeder but 1 from the platen.
    const struct
    {
        const char *suffix;
        int pages;
        int resolution;
        const char *colour;
        const char *source;
        int factor;
    } cases[] = {
        {"tif", 12, 300, "fullcolor", "adf", 3},  {"tif", 10, 300, "fullcolor", "adf", 1},
        {"tif", 12, 300, "grayscale", "adf", 1},  {"tiff", 11, 400, "fullcolor", "platen", 3},
        {"tif", 12, 600, "fullcolor", "adf", 1},  {"tif", 20, 401, "mono", "adf", 1},
        {"tif", 21, 600, "mono", "adf", 2},       {"tif", 30, 600, "mono", "adf", 2},
        {"tif", 31, 600, "mono", "adf", 3},       {"tif", 1, 1200, "mono", "adf", 8},
        {"tiff", 200, 1200, "fullcolor", "adf", 8}, {"jpg", 11, 1200, "fullcolor", "adf", 10},
        {"jpg", 11, 1200, "fullcolor", "platen", 1}, {"jpeg", 10, 1200, "fullcolor", "adf", 3},
        {"png", 130, 300, "fullcolor", "adf", 5}, {"bmp", 10, 300, "fullcolor", "adf", 1},
        {"jpg", 11, 600, "fullcolor", "adf", 5},  {"jpg", 5, 601, "fullcolor", "adf", 3},
        {"jpg", 500, 300, "fullcolor", "platen", 1}, {"pdf", 50, 1200, "fullcolor", "adf", 0},
        {"xps", 1, 300, "fullcolor", "adf", 0},   {"JPG", 130, 300, "fullcolor", "adf", 0},
    };
    // The trailing message prints every input of the row, so a failing case can be found in the
    // table.
    for (const auto &c : cases)
        EXPECT_EQ(kivpages::reductionFactor(QString::fromLatin1(c.suffix), c.pages, c.resolution,
                                            QString::fromLatin1(c.colour), QString::fromLatin1(c.source)),
                  c.factor)
            << c.suffix << " " << c.pages << " pages " << c.resolution << " dpi " << c.colour << " " << c.source;

    // This variant takes no colour or source. A single 300 dpi JPEG already gets 15, a 50-page 400
    // dpi TIFF stays at 1, 25 TIFF pages at 1200 dpi give 2, and pdf gives 0 here as well.
    const struct
    {
        const char *suffix;
        int pages;
        int resolution;
        int factor;
    } listOnly[] = {
        {"jpg", 1, 300, 15}, {"png", 200, 1200, 15}, {"tif", 50, 400, 1},
        {"tif", 20, 600, 1}, {"tiff", 25, 1200, 2},  {"tif", 31, 600, 3}, {"pdf", 1, 300, 0},
    };
    for (const auto &c : listOnly)
        EXPECT_EQ(kivpages::listOnlyReductionFactor(QString::fromLatin1(c.suffix), c.pages, c.resolution), c.factor)
            << c.suffix << " " << c.pages << " " << c.resolution;
}

// The row values pin down the table: "JPG" in capitals gives 0 like pdf and xps, so the suffix is
// matched case-sensitively.
TEST(PageLoad, FeederJpegsBeyondTheLimitAreReducedAndCut)
{
    PageWindow w;
    auto &p = w.pages();
    p.scanParam().OriginalSource = QStringLiteral("adf");
    p.scanParam().Resolution = 300;
    QStringList files;
    // 130 pages is beyond the 121 entries the page list holds; listOne(121) in AddingPagesByMode
    // shows the same limit through a box.
    for (int i = 1; i <= 130; ++i) {
        const QString file = w.outFile(QStringLiteral("scan_%1.jpg").arg(i));
        writePicture(file, texturedPicture(248, 351, 3));
        files << file;
    }
    ASSERT_TRUE(w.loadScan(files));

    auto *list = w.widget<QListWidget>("listWidgetImages");
    QStringList expected;
    // Only pages 1 to 121 are listed, each labelled with its position. Files 122 to 130 leave no
    // entry in any of the lists checked below.
    for (int i = 1; i <= 121; ++i)
        expected << QString::number(i);
    EXPECT_EQ(itemTexts(list), expected);
    // A feeder JPEG scan of this count at 300 dpi is reduced by 5.
    EXPECT_EQ(p.picScale(), 5);
    ASSERT_EQ(p.codeNames().size(), 121);
    EXPECT_EQ(p.codeNames().last(), QStringLiteral("ori_image_121"));
    EXPECT_EQ(p.imageNames().last(), QStringLiteral("scan_121.jpg"));
    EXPECT_EQ(p.mats().size(), 121);
    EXPECT_EQ(p.curNames().size(), 121);
    EXPECT_EQ(p.showNames().size(), 121);
    // Index 120 is the last listed page, and its adjust entry reads "50;50".
    EXPECT_EQ(p.adjustValues().value(120), QStringLiteral("50;50"));
    // The reduced size drops the remainder: 248 / 5 gives 49 columns and 351 / 5 gives 70 rows.
    EXPECT_EQ(p.mats().first().cols, 49);
    EXPECT_EQ(p.mats().first().rows, 70);
    // The attribute table of page 1: the size of the file, not of the
    // reduced page times the factor (350 x 245).
    EXPECT_EQ(p.attrValue(0), QStringLiteral("ori_image_1"));
    EXPECT_EQ(p.attrValue(1), QStringLiteral("scan_1.jpg"));
    // Row 2 is the height and row 3 is the width, the same order as the labels in
    // AttributeLabelsFollowTheLanguage.
    EXPECT_EQ(p.attrValue(2), QStringLiteral("351"));
    EXPECT_EQ(p.attrValue(3), QStringLiteral("248"));
    // On failure, the message joins every box, so an unexpected warning shows in full.
    EXPECT_TRUE(w.boxes().isEmpty()) << w.boxes().join(QLatin1Char('\n')).toStdString();
}

TEST(PageLoad, ColourPagesAreListedInRgbOrder)
{
    PageWindow w;
    auto &p = w.pages();
    // A pure red picture (OpenCV writes blue, green, red).
    const cv::Mat red(40, 30, CV_8UC3, cv::Scalar(0, 0, 255));
    // The JPEG suffixes enable both turn buttons, while PNG and BMP leave them disabled.
    const struct
    {
        const char *name;
        bool rotatable;
    } cases[] = {{"red.jpg", true}, {"red.jpeg", true}, {"red.png", false}, {"red.bmp", false}};
    for (const auto &c : cases) {
        const QString file = w.outFile(QString::fromLatin1(c.name));
        writePicture(file, red);
        ASSERT_TRUE(w.loadScan({file})) << c.name;
        ASSERT_EQ(p.mats().size(), 1);
        // The sample is taken at row 20, column 15, well inside the 40 x 30 picture and away from
        // the edges.
        const cv::Vec3b px = p.mats().first().at<cv::Vec3b>(20, 15);
        // The first channel holds the red value, so stored pages are in RGB order, not OpenCV's
        // BGR. The margins of 240 and 15 leave room for JPEG loss.
        EXPECT_GT(px[0], 240) << c.name;
        EXPECT_LT(px[2], 15) << c.name;
        EXPECT_EQ(w.widget<QPushButton>("btnLeftFlip")->isEnabled(), c.rotatable) << c.name;
        // The button name is used exactly as the window spells it.
        EXPECT_EQ(w.widget<QPushButton>("btnRIghtFlip")->isEnabled(), c.rotatable) << c.name;
    }
}

TEST(PageLoad, MultiPageTiffKeepsGreyPagesAndNamesThePagesAfterTheFile)
{
    PageWindow w;
    auto &p = w.pages();
    p.scanParam().Resolution = 600;
    const QString tiff = writeTiff(w.outFile(QStringLiteral("batch.tif")), 120, 160);
    ASSERT_TRUE(w.loadScan({tiff}));

    auto *list = w.widget<QListWidget>("listWidgetImages");
    EXPECT_EQ(itemTexts(list), QStringList({"1", "2", "3"}));
    // Every page carries the file's name, while the code names number the pages one by one.
    EXPECT_EQ(p.imageNames(), QList<QString>({"batch.tif", "batch.tif", "batch.tif"}));
    EXPECT_EQ(p.codeNames(), QList<QString>({"ori_image_1", "ori_image_2", "ori_image_3"}));
    EXPECT_EQ(p.picScale(), 1);
    ASSERT_EQ(p.mats().size(), 3);
    EXPECT_EQ(p.mats().at(0).channels(), 3);
    // The grey page keeps one channel rather than being expanded to three.
    EXPECT_EQ(p.mats().at(1).channels(), 1);
    EXPECT_FALSE(iconIsGrey(list->item(0)));
    EXPECT_TRUE(iconIsGrey(list->item(1)));
    // Pages from a TIFF leave the turn buttons disabled.
    EXPECT_FALSE(w.widget<QPushButton>("btnLeftFlip")->isEnabled());
    EXPECT_TRUE(w.boxes().isEmpty());
}

TEST(PageLoad, TiffPagesReducedOneByOneMatchTheWholeFileReduced)
{
    PageWindow w;
    auto &p = w.pages();
    p.scanParam().Resolution = 1200; // factor 8
    // Neither side divides by 8: 803 = 100 x 8 + 3 and 1211 = 151 x 8 + 3, so each page should
    // come out as 100 x 151, with the last 3 columns and 3 rows dropped.
    const QString tiff = writeTiff(w.outFile(QStringLiteral("big.tiff")), 803, 1211);
    ASSERT_TRUE(w.loadScan({tiff}));
    EXPECT_EQ(p.picScale(), 8);

    // Each pixel the mean of its block of 8 x 8 (the columns and rows that
    // fill no block are left out), as the pages are decoded.
    std::vector<cv::Mat> whole;
    // IMREAD_ANYCOLOR keeps the grey page at one channel, so the type comparison below holds for
    // it.
    ASSERT_TRUE(cv::imreadmulti(tiff.toStdString(), whole, cv::IMREAD_ANYCOLOR));
    ASSERT_EQ(p.mats().size(), static_cast<int>(whole.size()));
    for (size_t i = 0; i < whole.size(); ++i) {
        cv::Mat expected;
        const cv::Mat blocks = whole[i](cv::Rect(0, 0, 803 / 8 * 8, 1211 / 8 * 8));
        cv::resize(blocks, expected, cv::Size(803 / 8, 1211 / 8), 0, 0, cv::INTER_AREA);
        // Stored colour pages are RGB, so the reference is converted to match. Grey pages skip
        // this step.
        if (expected.channels() == 3)
            cv::cvtColor(expected, expected, cv::COLOR_BGR2RGB);
        const cv::Mat &got = p.mats().at(static_cast<int>(i));
        ASSERT_EQ(got.size(), expected.size());
        ASSERT_EQ(got.type(), expected.type());
        // Halves may round either way.
        EXPECT_LE(cv::norm(got, expected, cv::NORM_INF), 1) << "page " << i;
    }
    // Height and width of the file, not of the reduced page times the factor.
    EXPECT_EQ(p.attrValue(2), QStringLiteral("1211"));
    EXPECT_EQ(p.attrValue(3), QStringLiteral("803"));
}

TEST(PageLoad, PdfShowsThePlaceholderEntry)
{
    PageWindow w;
    auto &p = w.pages();
    const QString pdf = w.outFile(QStringLiteral("scan.pdf"));
    // Only a header line and an end marker are written. The test relies on the load succeeding
    // with these bytes and on no matrix being decoded from them.
    writeFile(pdf, "%PDF-1.4\n%%EOF\n");
    // The factor is recorded first, to show that listing a PDF leaves it as it was.
    const int scaleBefore = p.picScale();
    ASSERT_TRUE(w.loadScan({pdf}));

    auto *list = w.widget<QListWidget>("listWidgetImages");
    ASSERT_EQ(list->count(), 1);
    EXPECT_FALSE(list->item(0)->icon().isNull());
    EXPECT_EQ(p.codeNames(), QList<QString>({"Double clicking open with the default PDF reader"}));
    EXPECT_EQ(p.imageNames(), QList<QString>({"scan.pdf"}));
    EXPECT_TRUE(p.mats().first().empty());
    EXPECT_EQ(p.picScale(), scaleBefore);
    // The placeholder picture is 392 x 512, whatever the file holds.
    EXPECT_EQ(p.imageSrc().size(), QSize(392, 512));
    EXPECT_EQ(p.attrValue(0), QStringLiteral("Double clicking open with the default PDF reader"));
    // A PDF entry has empty height and width cells.
    EXPECT_EQ(p.attrValue(2), QString());
    EXPECT_EQ(p.attrValue(3), QString());
    EXPECT_FALSE(w.widget<QPushButton>("btnLeftFlip")->isEnabled());
    EXPECT_FALSE(w.widget<QPushButton>("btnRIghtFlip")->isEnabled());
}

TEST(PageLoad, UnsupportedAndUnreadableFilesGiveTheirBoxes)
{
    PageWindow w;
    auto &p = w.pages();
    const QString broken = w.outFile(QStringLiteral("broken.jpg"));
    writeFile(broken, "not a picture");
    const QString good = w.outFile(QStringLiteral("good.jpg"));
    writePicture(good, texturedPicture(20, 30, 3));
    const QString emptyTiff = w.outFile(QStringLiteral("empty.tif"));
    writeFile(emptyTiff, QByteArray());

    const struct
    {
        QStringList files;
        QString box;
    } cases[] = {
        {{w.outFile(QStringLiteral("scan.xps"))},
         QStringLiteral("warn|xps: file create in--> ") + w.outFile(QStringLiteral("scan.xps"))},
        {{w.outFile(QStringLiteral("scan.gif"))}, QStringLiteral("warn|File not supported")},
        {{w.outFile(QStringLiteral("scan.JPG"))}, QStringLiteral("warn|File not supported")},
        {{good, broken}, QStringLiteral("warn|") + broken + QStringLiteral("open fail or not support")},
        {{emptyTiff}, QStringLiteral("warn|open fail or not support")},
    };
    for (const auto &c : cases) {
        w.clearBoxes();
        // Each case's expected box doubles as its failure label. In the good-then-broken case, the
        // one bad file makes the whole load fail, and even the good page is not listed.
        EXPECT_FALSE(w.loadScan(c.files)) << c.box.toStdString();
        EXPECT_EQ(w.boxes(), QStringList{c.box});
        EXPECT_EQ(w.widget<QListWidget>("listWidgetImages")->count(), 0);
        EXPECT_TRUE(p.codeNames().isEmpty());
    }

    // No produced files: nothing but the log.
    w.clearBoxes();
    // An empty file list makes loadScan return false without raising any box.
    EXPECT_FALSE(w.loadScan({}));
    EXPECT_TRUE(w.boxes().isEmpty());
}

TEST(PageLoad, AttributeLabelsFollowTheLanguage)
{
    const struct
    {
        const char *language;
        QStringList labels;
    } cases[] = {
        {"english", {"name", "tips", "height", "width", "others"}},
        {"russian", {"Имя", "Подсказка", "Высота", "Ширина", "Прочее"}},
        {"chinese", {"名字:", "提示:", "高度:", "宽度:", "其他:"}},
    };
    for (const auto &c : cases) {
        // The language string given to the window picks the label set. Only the Chinese labels end
        // with colons.
        PageWindow w(QString::fromLatin1(c.language));
        QStringList labels;
        for (int r = 0; r < 5; ++r)
            labels << w.pages().attrModel()->item(r, 0)->text();
        EXPECT_EQ(labels, c.labels) << c.language;
    }
}

TEST(PageLoad, ClearingEmptiesTheProducedFilesOnlyWhenAPageWasShown)
{
    PageWindow w;
    auto &p = w.pages();
    const QString file = w.outFile(QStringLiteral("a.jpg"));
    writePicture(file, texturedPicture(60, 80, 3));

    // Loaded but not shown: no scene, so the produced-file list stays.
    ASSERT_TRUE(w.loadScan({file}));
    // After a load, the table has two columns: the labels and the page's values.
    EXPECT_EQ(p.attrModel()->columnCount(), 2);
    p.clearAll();
    // No page was clicked, so there is no scene, and the produced-file list keeps its one entry.
    EXPECT_EQ(p.scanFiles().size(), 1);
    EXPECT_EQ(p.attrModel()->columnCount(), 1);
    // A second clearAll changes nothing: one column and the five label rows remain.
    p.clearAll();
    EXPECT_EQ(p.attrModel()->columnCount(), 1);
    EXPECT_EQ(p.attrModel()->rowCount(), 5);

    // Shown: clearing drops the scene and the produced-file list.
    ASSERT_TRUE(w.loadScan({file}));
    // Clicking page 0 shows it, which creates the scene that the next clearAll drops.
    p.click(0);
    ASSERT_NE(p.scene(), nullptr);
    p.clearAll();
    EXPECT_EQ(p.scene(), nullptr);
    EXPECT_EQ(p.pixItem(), nullptr);
    EXPECT_TRUE(p.scanFiles().isEmpty());
    EXPECT_TRUE(p.pixmapSrc().isNull());
    EXPECT_EQ(w.widget<QListWidget>("listWidgetImages")->count(), 0);
    // The scale label goes back to its zero text.
    EXPECT_EQ(w.widget<QLabel>("labelScaling")->text(), QStringLiteral("Scale: 00.00%"));
}

TEST(PageLoad, AddingPagesByMode)
{
    PageWindow w;
    auto &p = w.pages();
    // The suffix is appended to a name without an extension, so "b" is stored as "b.jpg".
    p.suffix() = QStringLiteral("jpg");
    const cv::Mat a(2, 2, CV_8UC1, cv::Scalar(1)), b(2, 2, CV_8UC1, cv::Scalar(2)), c(2, 2, CV_8UC1, cv::Scalar(3));
    p.addPage(a, QStringLiteral("A"), QStringLiteral("a.jpg"), 0, 0);
    p.addPage(b, QStringLiteral("B"), QStringLiteral("b"), 0, -1);
    // With the arguments used here, (0, 0) and (0, -1) append, and (1, 1) inserts at index 1. That
    // makes the code names A, C, B and moves B's matrix to index 2.
    p.addPage(c, QStringLiteral("C"), QStringLiteral("c.jpg"), 1, 1);
    // With (0, -2), D is added only to curNames and showNames, not to the page lists or the
    // matrices.
    p.addPage(c, QStringLiteral("D"), QStringLiteral("d.jpg"), 0, -2);
    EXPECT_EQ(p.codeNames(), QList<QString>({"A", "C", "B"}));
    EXPECT_EQ(p.imageNames(), QList<QString>({"a.jpg", "c.jpg", "b.jpg"}));
    ASSERT_EQ(p.mats().size(), 3);
    EXPECT_EQ(p.mats().at(2).at<uchar>(0, 0), 2);
    // curNames and showNames keep the order of the calls, whatever position a page took in the
    // page lists.
    EXPECT_EQ(p.curNames(), QList<QString>({"a.jpg", "b.jpg", "c.jpg", "d.jpg"}));
    EXPECT_EQ(p.showNames(), QList<QString>({"A", "B", "C", "D"}));

    // Page 122 and later are not listed.
    p.listOne(121);
    // The box is a tip, not a warning, and the list stays empty.
    EXPECT_EQ(w.boxes(), QStringList{"tip|too many pictures, please empty them"});
    EXPECT_EQ(w.widget<QListWidget>("listWidgetImages")->count(), 0);
}

TEST(PageHelpers, MatrixAndPictureConversions)
{
    PageWindow w;
    auto &p = w.pages();
    cv::Mat grey(3, 5, CV_8UC1);
    cv::Mat colour(3, 5, CV_8UC3);
    // Each byte gets a distinct value, i * 10 for grey and i * 10 + c for colour, so a moved or
    // swapped byte would show.
    for (int i = 0; i < 15; ++i) {
        grey.data[i] = static_cast<uchar>(i * 10);
        for (int c = 0; c < 3; ++c)
            colour.data[i * 3 + c] = static_cast<uchar>(i * 10 + c);
    }
    // Only one-channel and three-channel matrices convert. Four channels, two channels and an
    // empty matrix all give a null picture.
    const struct
    {
        cv::Mat mat;
        QImage::Format format;
    } toImage[] = {{grey, QImage::Format_Grayscale8},
                   {colour, QImage::Format_RGB888},
                   {cv::Mat(3, 5, CV_8UC4, cv::Scalar::all(1)), QImage::Format_Invalid},
                   {cv::Mat(3, 5, CV_8UC2, cv::Scalar::all(1)), QImage::Format_Invalid},
                   {cv::Mat(), QImage::Format_Invalid}};
    for (const auto &c : toImage) {
        cv::Mat mat = c.mat.clone();
        const QImage image = p.matToImage(mat);
        EXPECT_EQ(image.format(), c.format) << c.mat.channels();
        if (image.isNull())
            continue;
        // This is the first byte of column 4 on row 2; a pixel takes as many bytes as the matrix
        // has channels.
        const uchar first = image.constScanLine(2)[4 * c.mat.channels()];
        mat.setTo(cv::Scalar::all(255));
        // The picture owns its pixels.
        EXPECT_EQ(image.constScanLine(2)[4 * c.mat.channels()], first);
        // The byte equals the matrix's own, so matToImage keeps the channel order of a
        // three-channel matrix unchanged.
        EXPECT_EQ(first, c.mat.ptr<uchar>(2)[4 * c.mat.channels()]);
    }

    // Width 5 pads RGB888 lines to 16 bytes: the copy follows the picture's lines.
    QImage rgb(5, 3, QImage::Format_RGB888);
    rgb.fill(QColor(10, 20, 30));
    rgb.setPixelColor(4, 2, QColor(200, 100, 50));
    QImage indexed(5, 3, QImage::Format_Indexed8);
    // A 256-entry palette is given, and every pixel is set to index 7.
    indexed.setColorCount(256);
    indexed.fill(7);
    const struct
    {
        QImage image;
        int type;
    } toMat[] = {{rgb, CV_8UC3},
                 {indexed, CV_8UC1},
                 {rgb.convertToFormat(QImage::Format_RGB32), CV_8UC4},
                 {rgb.convertToFormat(QImage::Format_ARGB32), CV_8UC4},
                 {rgb.convertToFormat(QImage::Format_ARGB32_Premultiplied), CV_8UC4}};
    for (const auto &c : toMat) {
        cv::Mat mat;
        p.imageToMat(c.image, mat);
        ASSERT_EQ(mat.type(), c.type) << c.image.format();
        EXPECT_EQ(mat.cols, 5);
        EXPECT_EQ(mat.rows, 3);
        // Only cols x channels bytes are compared, for example 15 of the 16 in an RGB888 line, so
        // the line padding is excluded.
        EXPECT_EQ(std::memcmp(mat.ptr<uchar>(2), c.image.constScanLine(2), static_cast<size_t>(mat.cols * mat.channels())), 0);
    }
    cv::Mat untouched(1, 1, CV_8UC1, cv::Scalar(9));
    // Grayscale8 is not one of the converted formats, so the output matrix keeps its 9.
    p.imageToMat(rgb.convertToFormat(QImage::Format_Grayscale8), untouched);
    EXPECT_EQ(untouched.at<uchar>(0, 0), 9);
}

TEST(PageHelpers, UnreachedHelpers)
{
    PageWindow w;
    auto &p = w.pages();
    const struct
    {
        const char *ori;
        const char *key;
        const char *num;
        const char *out;
    } names[] = {
        {"scan_1.jpg", "light", "2", "scan_1-light-2"},
        {"scan_1-light-1.jpg", "light", "2", "scan_1-light-2"},
        {"noext", "cv", "3", "noext-cv-3"},
        {"cvpage.a.b", "cv", "1", "-cv-1"},
    };
    for (const auto &c : names) {
        // localPic is set before each call because procOutName resets it to false.
        p.localPic() = true;
        // The rows show the naming rules: the extension is dropped, an existing "-light-1" ending
        // is replaced, and a name without a dot is kept whole. "cvpage.a.b" keeps nothing before
        // the key.
        EXPECT_EQ(p.procOutName(QString::fromLatin1(c.ori), QString::fromLatin1(c.key), QString::fromLatin1(c.num)),
                  QString::fromLatin1(c.out));
        EXPECT_FALSE(p.localPic());
    }

    const struct
    {
        unsigned long mask;
        char letter;
    } drives[] = {{0x1, 'A'}, {0x8, 'D'}, {0x0, '['}, {0xC, 'C'}, {1UL << 25, 'Z'}, {1UL << 26, '['}};
    // The lowest set bit picks the letter 'A' plus its index. For example, 0xC has bits 2 and 3
    // set and gives 'C'. A zero mask, or bit 26, gives '[', the character after 'Z'.
    for (const auto &c : drives)
        EXPECT_EQ(p.driveLetter(c.mask), c.letter) << c.mask;

    EXPECT_TRUE(p.unusedHelpersAnswerTrue());

    // The list-item variant turns a BGR matrix to RGB and names the item.
    auto *list = w.widget<QListWidget>("listWidgetImages");
    // In OpenCV's BGR order, (255, 0, 0) is pure blue.
    cv::Mat blue(10, 10, CV_8UC3, cv::Scalar(255, 0, 0));
    p.updateItem(blue, QStringLiteral("named"));
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("named"));
    // Channel 2 now holds 255, so the caller's matrix itself was turned to RGB in place.
    EXPECT_EQ(blue.at<cv::Vec3b>(0, 0)[2], 255);
    const QImage icon = list->item(0)->icon().pixmap(55, 70).toImage();
    // The thumbnail still shows blue, because it was drawn from the RGB data.
    EXPECT_EQ(QColor(icon.pixel(5, 5)).blue(), 255);
    // A grey matrix gets an entry without picture rather than a bad read.
    p.updateItem(cv::Mat(10, 10, CV_8UC1, cv::Scalar(1)), QStringLiteral("grey"));
    EXPECT_EQ(list->count(), 2);
}

TEST(PageHelpers, ListOnlyLoaderAndItsCompletion)
{
    PageWindow w;
    auto &p = w.pages();
    QStringList files;
    for (int i = 1; i <= 2; ++i) {
        files << w.outFile(QStringLiteral("p%1.jpg").arg(i));
        writePicture(files.last(), texturedPicture(300, 450, 3));
    }
    // The list is set directly. loadListOnly is given only the first path, yet two code names come
    // back, so it reads every entry.
    p.scanFiles() = files.toVector();
    ASSERT_TRUE(p.loadListOnly(files.first()));
    auto *list = w.widget<QListWidget>("listWidgetImages");
    // Nothing is listed until the completion runs.
    EXPECT_EQ(list->count(), 0);
    // Two 300 x 450 JPEGs at the default resolution give 15, so each page has 300 / 15 = 20
    // columns.
    EXPECT_EQ(p.picScale(), 15);
    EXPECT_EQ(p.codeNames(), QList<QString>({"原始图_1", "原始图_2"}));
    EXPECT_EQ(p.mats().first().cols, 20);

    // The completion lists the pages and frees the scan button.
    auto *scan = w.widget<QPushButton>("btnScan");
    auto *progress = w.widget<QProgressBar>("progressBarScan");
    scan->setEnabled(false);
    // The progress bar is reset to its minimum, so reaching the maximum proves the completion set
    // it.
    progress->setValue(progress->minimum());
    // The future has already returned true, so the wait ends at once and the completion runs.
    p.waitForRead(QtConcurrent::run([] { return true; }));
    EXPECT_EQ(list->count(), 2);
    EXPECT_TRUE(scan->isEnabled());
    EXPECT_EQ(scan->text(), p.texts().strScan);
    EXPECT_EQ(progress->value(), progress->maximum());

    // Its own texts for a PDF, a TIFF without pages and an XPS file.
    p.scanFiles() = {w.outFile(QStringLiteral("doc.pdf"))};
    ASSERT_TRUE(p.loadListOnly(p.scanFiles().first()));
    EXPECT_EQ(p.codeNames(), QList<QString>({"双击会用默认pdf阅读器打开"}));
    // The boxes are cleared so that the two failures below are checked alone and in order.
    w.clearBoxes();
    p.scanFiles() = {w.outFile(QStringLiteral("none.tif"))};
    // none.tif was never written, so it gives "open pic fail", while the xps file gives "File not
    // supported".
    EXPECT_FALSE(p.loadListOnly(p.scanFiles().first()));
    p.scanFiles() = {w.outFile(QStringLiteral("doc.xps"))};
    EXPECT_FALSE(p.loadListOnly(p.scanFiles().first()));
    EXPECT_EQ(w.boxes(), QStringList({"warn|open pic fail", "warn|File not supported"}));
}

// The attribute table gives a page's size in its file, which the reduced page
// listed (here by 3) cannot tell: 20000 x 15000 reads 20000 x 15000, not
// 19998 x 15000, whether scanned or opened from disk, JPEG or TIFF.
TEST(PageLoad, TheAttributeTableGivesTheSizeOfThePageInItsFile)
{
    // The originals sit outside the window's output folder, so openLocal reads them as files from
    // disk.
    QTemporaryDir disk;
    const QSize page(20000, 15000);
    const QString jpeg = disk.filePath(QStringLiteral("large.jpg"));
    const QString tiff = disk.filePath(QStringLiteral("large.tif"));
    ASSERT_TRUE(largepictures::writeColourJpeg(jpeg, page));
    ASSERT_TRUE(largepictures::writeBlankGreyStripTiff(tiff, page));
    for (const QString &file : {jpeg, tiff}) {
        SCOPED_TRACE(file.toStdString());
        PageWindow w;
        auto &p = w.pages();
        p.scanParam().OriginalSource = QStringLiteral("platen");
        // The copy keeps the original's suffix, so the JPEG and the TIFF each go through their own
        // read path.
        const QString scanned = w.outFile(QStringLiteral("scan_1.") + QFileInfo(file).suffix());
        ASSERT_TRUE(QFile::copy(file, scanned));
        ASSERT_TRUE(w.loadScan({scanned}));
        // Only a factor above 1 is required here; the exact value is not pinned.
        EXPECT_GT(p.picScale(), 1);
        EXPECT_EQ(p.attrValue(2), QStringLiteral("15000"));
        EXPECT_EQ(p.attrValue(3), QStringLiteral("20000"));

        // Opening the original from disk must report the same height and width as the scanned
        // copy.
        ASSERT_TRUE(p.openLocal(file));
        EXPECT_EQ(p.attrValue(2), QStringLiteral("15000"));
        EXPECT_EQ(p.attrValue(3), QStringLiteral("20000"));
        EXPECT_TRUE(w.boxes().isEmpty()) << w.boxes().join(QLatin1Char('\n')).toStdString();
    }
}
