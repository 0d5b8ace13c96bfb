// The OFD writer: package layout, IDs and page size, the XML texts byte for
// byte, embedded pictures, document identifiers, and the failures that leave
// no package behind.
#include "docTestUtil.h"

#include "ofd/ofdGenerator.h"
#include "ofd/uuid4.h"
#include "picConvert/jpegStructure.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSize>
#include <QTemporaryDir>

#include <opencv2/imgcodecs.hpp>

#include <gtest/gtest.h>

namespace {

// The namespace attribute that every OFD XML root carries, spliced into the expected texts below.
const QString kNs = QStringLiteral("xmlns:ofd=\"http://www.ofdspec.org/2016\"");
// The XML declaration that each entry starts with, followed directly by its root element with no
// line break between them.
const QString kDecl = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

// Writes a three-channel picture of width by height whose pattern shifts with seed, so pictures
// made with different seeds differ in bytes. The file format follows the path's extension, and the
// result is imwrite's success.
bool writePicture(const QString &path, int width, int height, int seed)
{
    cv::Mat picture(height, width, CV_8UC3);
    // Blue steps along x, green along y and red along x + y, each wrapped to 0..255. Seed 1
    // offsets blue by 40 and green by 80.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.at<cv::Vec3b>(y, x) = cv::Vec3b((x + seed * 40) % 256, (y + seed * 80) % 256, (x + y) % 256);
    // The path is encoded with the file system's encoding, so names outside ASCII reach OpenCV as
    // the system expects them.
    return cv::imwrite(QFile::encodeName(path).toStdString(), picture);
}

// Fixture that gives each test a fresh temporary folder holding the source pictures, the
// generator's work folder and the package written beside it.
class OfdTest : public ::testing::Test
{
protected:
    // If the folder could not be made, the test fails before any file is written.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString path(const QString &name) const { return dir.filePath(name); }

    // Runs a fresh generator over files, with the page count taken from the list and the work
    // folder ofd_Scan_1 inside the temporary folder.
    bool generate(const QVector<QString> &files, float width, float height)
    {
        ofdGenerator generator;
        return generator.generateOFD(files, files.size(), QFile::encodeName(workDir()).constData(), width, height);
    }

    QString workDir() const { return path(QStringLiteral("ofd_Scan_1")); }
    // Where the generator is expected to write the package: the work folder's path with .ofd
    // appended.
    QString package() const { return workDir() + QStringLiteral(".ofd"); }

    // Reads one entry of the package and decodes it as UTF-8, so the text checks compare whole
    // entries.
    QString entryText(const QString &name) const { return QString::fromUtf8(readZipEntry(package(), name)); }

    // Writes count pictures named Scan_1.jpg upwards, Scan_k with seed k. Any failed write returns
    // an empty list, which callers catch by checking the size.
    QVector<QString> scanPictures(int count, int width, int height)
    {
        QVector<QString> files;
        for (int k = 1; k <= count; ++k) {
            const QString file = path(QStringLiteral("Scan_%1.jpg").arg(k));
            if (!writePicture(file, width, height, k))
                return {};
            files << file;
        }
        return files;
    }

    // Removed together with its contents when the test ends.
    QTemporaryDir dir;
};

TEST_F(OfdTest, ThreeA4PagesGiveTheDocumentTheReadersExpect)
{
    const QVector<QString> files = scanPictures(3, 2480, 3508);
    ASSERT_EQ(files.size(), 3);
    float width = 0, height = 0;
    // The page size comes from the first picture: 2480 / 3.8 = 652.6 and 3508 / 3.8 = 923.2, each
    // cut to the whole number below.
    ASSERT_TRUE(ofdGenerator::pageSizeOfPicture(files.first(), &width, &height));
    EXPECT_EQ(width, 652.0f);
    EXPECT_EQ(height, 923.0f);

    ASSERT_TRUE(generate(files, width, height));
    const ZipListing listing = listZip(package());
    ASSERT_TRUE(listing.ok);
    QStringList names = listing.names();
    // Sorted, because only the set of names is checked here, not their order in the archive.
    names.sort();
    // Seven fixed entries, then a folder and its Content.xml for each page, and one Res picture
    // per source. Pictures are numbered from 1 while pages are numbered from 0.
    EXPECT_EQ(names, (QStringList{"Doc_0/", "Doc_0/Document.xml", "Doc_0/DocumentRes.xml", "Doc_0/Pages/",
                                  "Doc_0/Pages/Page_0/", "Doc_0/Pages/Page_0/Content.xml", "Doc_0/Pages/Page_1/",
                                  "Doc_0/Pages/Page_1/Content.xml", "Doc_0/Pages/Page_2/",
                                  "Doc_0/Pages/Page_2/Content.xml", "Doc_0/PublicRes.xml", "Doc_0/Res/",
                                  "Doc_0/Res/Image_1.jpg", "Doc_0/Res/Image_2.jpg", "Doc_0/Res/Image_3.jpg",
                                  "OFD.xml"}));

    // Each page takes four IDs in a row: page n (counted from 0) is 4n + 1, its layer 4n + 2, its
    // image object 4n + 3 and its picture's MultiMedia 4n + 4. Three pages therefore give page IDs
    // 1, 5 and 9 and MaxUnitID 12, and each Page element ends with a line break.
    EXPECT_EQ(entryText(QStringLiteral("Doc_0/Document.xml")),
              kDecl + "<ofd:Document " + kNs
                  + "><ofd:CommonData><ofd:PageArea><ofd:PhysicalBox>0 0 652.000000 923.000000</ofd:PhysicalBox>"
                    "</ofd:PageArea><ofd:DocumentRes>DocumentRes.xml</ofd:DocumentRes><ofd:PublicRes>PublicRes.xml"
                    "</ofd:PublicRes><ofd:MaxUnitID>12</ofd:MaxUnitID></ofd:CommonData><ofd:Pages>"
                    "<ofd:Page ID=\"1\" BaseLoc=\"Pages/Page_0/Content.xml\"/>\n"
                    "<ofd:Page ID=\"5\" BaseLoc=\"Pages/Page_1/Content.xml\"/>\n"
                    "<ofd:Page ID=\"9\" BaseLoc=\"Pages/Page_2/Content.xml\"/>\n"
                    "</ofd:Pages></ofd:Document>");
    // On the last page the layer is 10, the image object 11 and the drawn resource 12. The CTM
    // scales the unit image to the full 652 by 923 box, and the boundary covers the same area.
    EXPECT_EQ(entryText(QStringLiteral("Doc_0/Pages/Page_2/Content.xml")),
              kDecl + "<ofd:Page " + kNs
                  + "><ofd:Area><ofd:PhysicalBox>0 0 652.000000 923.000000</ofd:PhysicalBox></ofd:Area>"
                    "<ofd:Content><ofd:Layer ID=\"10\" Type=\"Body\"><ofd:ImageObject ID=\"11\" "
                    "CTM=\"652.000000 0 0 923.000000 0 0\" Boundary=\"0 0 652.000000 923.000000\" "
                    "ResourceID=\"12\"></ofd:ImageObject></ofd:Layer></ofd:Content></ofd:Page>");
    // One MultiMedia per picture, with IDs 4, 8 and 12 matching the pages' ResourceID, each
    // followed by a line break.
    EXPECT_EQ(entryText(QStringLiteral("Doc_0/DocumentRes.xml")),
              kDecl + "<ofd:Res " + kNs
                  + " BaseLoc=\"Res\"><ofd:MultiMedias>"
                    "<ofd:MultiMedia ID=\"4\" Type=\"Image\"><ofd:MediaFile>Image_1.jpg</ofd:MediaFile></ofd:MultiMedia>\n"
                    "<ofd:MultiMedia ID=\"8\" Type=\"Image\"><ofd:MediaFile>Image_2.jpg</ofd:MediaFile></ofd:MultiMedia>\n"
                    "<ofd:MultiMedia ID=\"12\" Type=\"Image\"><ofd:MediaFile>Image_3.jpg</ofd:MediaFile></ofd:MultiMedia>\n"
                    "</ofd:MultiMedias></ofd:Res>");
    // Fonts and colour spaces are written empty.
    EXPECT_EQ(entryText(QStringLiteral("Doc_0/PublicRes.xml")),
              kDecl + "<ofd:Res " + kNs
                  + " BaseLoc=\"Res\"><ofd:Fonts></ofd:Fonts><ofd:ColorSpaces></ofd:ColorSpaces></ofd:Res>");

    const QString ofd = entryText(QStringLiteral("OFD.xml"));
    // The DocID and the creation time change from run to run, so OFD.xml is checked by pattern.
    // The fixed prefix is escaped, the ID is 32 lowercase hex digits, the date and time run to the
    // second with no zone, and the anchors let nothing else appear.
    const QRegularExpression ofdForm(
        QStringLiteral("^") + QRegularExpression::escape(kDecl + "<ofd:OFD " + kNs)
        + " Version=\"1\\.0\" DocType=\"OFD\"><ofd:DocBody><ofd:DocInfo><ofd:DocID>[0-9a-f]{32}</ofd:DocID>"
          "<ofd:Creator>OFD Generator Demo</ofd:Creator><ofd:CreatorVersion>1\\.0</ofd:CreatorVersion>"
          "<ofd:CreationDate>\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d</ofd:CreationDate></ofd:DocInfo>"
          "<ofd:DocRoot>Doc_0/Document\\.xml</ofd:DocRoot></ofd:DocBody></ofd:OFD>$");
    // The whole text is printed on failure to show where it differs.
    EXPECT_TRUE(ofdForm.match(ofd).hasMatch()) << ofd.toStdString();

    // Well-formed for a real XML reader; line breaks only where placed above.
    QTemporaryDir extracted;
    // Only XML entries are checked; folder entries and pictures are skipped.
    for (const QString &name : listing.names()) {
        if (!name.endsWith(QStringLiteral(".xml")))
            continue;
        // Slashes become underscores so each entry lands as one file in the flat folder, e.g.
        // Doc_0/Pages/Page_0/Content.xml gives Doc_0_Pages_Page_0_Content.xml.
        const QString file = extracted.filePath(QString(name).replace('/', '_'));
        ASSERT_TRUE(writeFileBytes(file, readZipEntry(package(), name)));
        // Starts at -1, so a run that never sets the code cannot pass as a success.
        int exitCode = -1;
        runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file}, &exitCode);
        EXPECT_EQ(exitCode, 0) << name.toStdString();
        const QString text = entryText(name);
        EXPECT_FALSE(text.endsWith('\n')) << name.toStdString();
        const int breaks = text.count('\n');
        // DocumentRes.xml does not end with Document.xml, so both names are tested. These two
        // entries carry one break per page, three here, and every other XML entry has none.
        const bool listed = name.endsWith(QStringLiteral("Document.xml")) || name.endsWith(QStringLiteral("DocumentRes.xml"));
        EXPECT_EQ(breaks, listed ? 3 : 0) << name.toStdString();
    }

    // Pictures that are already upright go in byte for byte, with Image_k holding Scan_k.
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(readZipEntry(package(), QStringLiteral("Doc_0/Res/Image_%1.jpg").arg(k)), readFileBytes(files[k - 1]))
            << k;
    // Only the sources and the package are left in the output folder.
    QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    // Sorted for comparison. Hidden entries are listed too, so a left-over hidden temporary file
    // or the work folder would show up.
    left.sort();
    // The work folder ofd_Scan_1 is gone after a good run.
    EXPECT_EQ(left, (QStringList{"Scan_1.jpg", "Scan_2.jpg", "Scan_3.jpg", "ofd_Scan_1.ofd"}));
}

// Each page takes its own picture's size: a page turned to landscape among
// portrait pages gets a landscape box, its picture drawn at its own shape;
// a picture too small to give a size keeps the document's (the first
// picture's). The document's default page stays the first page's.
TEST_F(OfdTest, EachPageTakesItsOwnPicturesSize)
{
    // Portrait, landscape, portrait and a 3 by 3 picture. 827 / 3.8 = 217.6 and 1169 / 3.8 = 307.6
    // give 217 and 307, while 3 / 3.8 = 0.8 cuts to 0, so that page falls back to the first
    // picture's 217 by 307.
    const struct
    {
        QSize pixels;
        const char *box; // the page's box in document units, pixels / 3.8 cut to whole
    } pages[] = {
        {{827, 1169}, "217.000000 307.000000"},
        {{1169, 827}, "307.000000 217.000000"},
        {{827, 1169}, "217.000000 307.000000"},
        {{3, 3}, "217.000000 307.000000"},
    };
    QVector<QString> files;
    for (const auto &page : pages) {
        // The name is numbered before the append and the seed after it, so Scan_k is written with
        // seed k.
        files << path(QStringLiteral("Scan_%1.jpg").arg(files.size() + 1));
        ASSERT_TRUE(writePicture(files.last(), page.pixels.width(), page.pixels.height(), files.size()));
    }
    float width = 0, height = 0;
    // The document size passed in is the first picture's, 217 by 307.
    ASSERT_TRUE(ofdGenerator::pageSizeOfPicture(files.first(), &width, &height));
    ASSERT_TRUE(generate(files, width, height));

    EXPECT_TRUE(entryText(QStringLiteral("Doc_0/Document.xml"))
                    .contains(QStringLiteral("<ofd:PageArea><ofd:PhysicalBox>0 0 217.000000 307.000000</ofd:PhysicalBox>")));
    // Content.xml has no line breaks, so .* spans from the page box to the image object. The
    // groups capture the box, the CTM's x and y scales, and the boundary.
    const QRegularExpression layout(QStringLiteral(
        "<ofd:PhysicalBox>0 0 ([0-9.]+ [0-9.]+)</ofd:PhysicalBox>.*CTM=\"([0-9.]+) 0 0 ([0-9.]+) 0 0\" "
        "Boundary=\"0 0 ([0-9.]+ [0-9.]+)\""));
    for (int i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(i);
        const QRegularExpressionMatch page =
            layout.match(entryText(QStringLiteral("Doc_0/Pages/Page_%1/Content.xml").arg(i)));
        ASSERT_TRUE(page.hasMatch());
        EXPECT_EQ(page.captured(1), QString::fromLatin1(pages[i].box));
        // The CTM scales equal the box, so each picture fills its own page.
        EXPECT_EQ(page.captured(2) + QLatin1Char(' ') + page.captured(3), QString::fromLatin1(pages[i].box));
        EXPECT_EQ(page.captured(4), QString::fromLatin1(pages[i].box));
    }
    // The turned page's picture is drawn at its own shape, within the cut
    // to whole units.
    const QRegularExpressionMatch turned = layout.match(entryText(QStringLiteral("Doc_0/Pages/Page_1/Content.xml")));
    // 1169 / 827 = 1.414 and 307 / 217 = 1.415, so the cut to whole units stays well within 0.01.
    EXPECT_NEAR(turned.captured(2).toDouble() / turned.captured(3).toDouble(), 1169.0 / 827.0, 0.01);
}

// A picture its Exif turns a quarter gives an upright page: its page takes
// the shown shape and its picture goes in upright, with no orientation left
// to apply, whatever a reader makes of Exif; an upright one goes in as it is.
TEST_F(OfdTest, AnExifTurnedPictureGoesInUpright)
{
    const QString turned = path(QStringLiteral("turned.jpg"));
    const QString upright = path(QStringLiteral("upright.jpg"));
    // The test picture is copied so the generator reads a file in the temporary folder.
    ASSERT_TRUE(QFile::copy(QStringLiteral(KIV_TEST_DATA "/exif6_text_page.jpg"), turned));
    ASSERT_TRUE(writePicture(upright, 64, 48, 1));
    const QVector<QString> files{turned, upright};
    float width = 0, height = 0;
    // The size follows the turned, shown shape, and each figure is cut to a whole number.
    ASSERT_TRUE(ofdGenerator::pageSizeOfPicture(turned, &width, &height));
    EXPECT_EQ(width, 168.0f); // 640 / 3.8
    EXPECT_EQ(height, 42.0f); // 160 / 3.8
    ASSERT_TRUE(generate(files, width, height));

    const QString embedded = path(QStringLiteral("embedded.jpg"));
    // The embedded picture is written out so it can be inspected and decoded as a file.
    ASSERT_TRUE(writeFileBytes(embedded, readZipEntry(package(), QStringLiteral("Doc_0/Res/Image_1.jpg"))));
    // Exif orientation 1 means no turn, so a reader that applies Exif leaves the picture as
    // stored.
    EXPECT_EQ(picconv::inspectJpeg(embedded).orientation, 1);
    // IMREAD_COLOR applies the file's Exif orientation and gives the picture as shown.
    // IMREAD_UNCHANGED decodes the stored pixels without turning them, so equal sizes mean the
    // stored pixels are already upright.
    const cv::Mat shown = cv::imread(QFile::encodeName(turned).toStdString(), cv::IMREAD_COLOR);
    const cv::Mat stored = cv::imread(QFile::encodeName(embedded).toStdString(), cv::IMREAD_UNCHANGED);
    ASSERT_EQ(stored.size(), shown.size());
    // A mean absolute difference per channel below 2 allows for the loss from encoding the turned
    // picture again.
    EXPECT_LT(cv::norm(stored, shown, cv::NORM_L1) / double(shown.total() * 3), 2.0);
    // The upright picture is embedded unchanged.
    EXPECT_EQ(readZipEntry(package(), QStringLiteral("Doc_0/Res/Image_2.jpg")), readFileBytes(upright));
}

TEST_F(OfdTest, DocumentIdentifiersAreFreshVersionFourUuids)
{
    const QVector<QString> files = scanPictures(1, 64, 64);
    ASSERT_EQ(files.size(), 1);
    // 32 lowercase hex digits, with 4 as the thirteenth (the version) and one of 8, 9, a or b as
    // the seventeenth (the variant): the form of a random version 4 UUID without dashes.
    const QRegularExpression uuid(QStringLiteral("^[0-9a-f]{12}4[0-9a-f]{3}[89ab][0-9a-f]{15}$"));
    const QRegularExpression docId(QStringLiteral("<ofd:DocID>([^<]*)</ofd:DocID>"));
    QStringList seen;
    // Two runs over the same picture must give different IDs.
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(generate(files, 16, 16));
        const QString id = docId.match(entryText(QStringLiteral("OFD.xml"))).captured(1);
        EXPECT_TRUE(uuid.match(id).hasMatch()) << id.toStdString();
        seen << id;
    }
    EXPECT_NE(seen[0], seen[1]);

    // 32 characters plus the terminating null.
    char text[33];
    // Two hundred direct calls check the form only; uniqueness is checked only across the two runs
    // above.
    for (int i = 0; i < 200; ++i) {
        uuid4_generate(text);
        ASSERT_TRUE(uuid.match(QString::fromLatin1(text)).hasMatch()) << text;
    }
}

TEST_F(OfdTest, FortyPagesMakeACompletePackage)
{
    // One 40 by 60 picture is copied to forty names, so every page holds the same picture.
    ASSERT_TRUE(writePicture(path(QStringLiteral("page.jpg")), 40, 60, 3));
    QVector<QString> files;
    for (int k = 1; k <= 40; ++k) {
        const QString file = path(QStringLiteral("Scan_%1.jpg").arg(k));
        ASSERT_TRUE(QFile::copy(path(QStringLiteral("page.jpg")), file));
        files << file;
    }
    // Any size works here, since only the layout and the IDs are checked.
    ASSERT_TRUE(generate(files, 10, 15));
    const ZipListing listing = listZip(package());
    ASSERT_TRUE(listing.ok);
    // 7 fixed entries, 40 pictures, and a folder plus a Content.xml for each page: 127 entries.
    EXPECT_EQ(listing.entries.size(), 7 + 40 + 2 * 40);
    const QString document = entryText(QStringLiteral("Doc_0/Document.xml"));
    // Four IDs per page give 40 * 4 = 160 as the highest, and the last page, Page_39, gets 39 * 4
    // + 1 = 157.
    EXPECT_TRUE(document.contains(QStringLiteral("<ofd:MaxUnitID>160</ofd:MaxUnitID>")));
    EXPECT_TRUE(document.contains(QStringLiteral("<ofd:Page ID=\"157\" BaseLoc=\"Pages/Page_39/Content.xml\"/>\n</ofd:Pages>")));
    EXPECT_TRUE(entryText(QStringLiteral("Doc_0/DocumentRes.xml"))
                    .contains(QStringLiteral("<ofd:MultiMedia ID=\"160\" Type=\"Image\"><ofd:MediaFile>Image_40.jpg")));
    // The fortieth picture is stored complete.
    EXPECT_EQ(readZipEntry(package(), QStringLiteral("Doc_0/Res/Image_40.jpg")), readFileBytes(files.last()));
}

// A document without pages is not written: it would replace a good package
// of the same name (the scan list is empty after a picture is opened from disk).
TEST_F(OfdTest, NoPagesWriteNothingAndKeepAnOlderPackage)
{
    // An empty list makes no package at all.
    EXPECT_FALSE(generate({}, 652, 923));
    EXPECT_FALSE(QFile::exists(package()));
    // A package already in place must survive a failed run unchanged.
    ASSERT_TRUE(writeFileBytes(package(), "an earlier package"));
    EXPECT_FALSE(generate({}, 652, 923));
    EXPECT_EQ(readFileBytes(package()), QByteArray("an earlier package"));
}

TEST_F(OfdTest, AUsersFolderOfThePackagesNameIsLeftAlone)
{
    const QVector<QString> files = scanPictures(1, 64, 64);
    // The work folder has the package's name without .ofd; here the user has already made a folder
    // of that name, with content of their own.
    ASSERT_TRUE(QDir().mkpath(workDir() + QStringLiteral("/mine")));
    ASSERT_TRUE(writeFileBytes(workDir() + QStringLiteral("/mine/keep.txt"), "mine"));

    ASSERT_TRUE(generate(files, 16, 16));
    EXPECT_EQ(readFileBytes(workDir() + QStringLiteral("/mine/keep.txt")), QByteArray("mine"));
    const ZipListing listing = listZip(package());
    ASSERT_TRUE(listing.ok);
    // No entry from the user's folder goes into the archive.
    for (const QString &name : listing.names())
        EXPECT_FALSE(name.contains(QStringLiteral("mine"))) << name.toStdString();
}

TEST_F(OfdTest, MissingOrCorruptPicturesGiveNoPackage)
{
    const QVector<QString> good = scanPictures(2, 64, 64);
    ASSERT_EQ(good.size(), 2);
    const QString corrupt = path(QStringLiteral("corrupt.jpg"));
    ASSERT_TRUE(writeFileBytes(corrupt, QByteArray("this is not a picture at all")));
    // Never created, so it stands for a picture that is gone.
    const QString missing = path(QStringLiteral("missing.jpg"));

    struct Case
    {
        const char *what;
        QVector<QString> files;
        float width;
        float height;
    };
    float corruptWidth = 1, corruptHeight = 1;
    // A corrupt picture gives no page size, which is why the third case passes 0 by 0.
    EXPECT_FALSE(ofdGenerator::pageSizeOfPicture(corrupt, &corruptWidth, &corruptHeight));
    // A bad picture after a good one must fail the whole run, as must a list whose first picture
    // gives no size.
    const Case cases[] = {
        {"missing later picture", {good[0], missing}, 16, 16},
        {"corrupt later picture", {good[0], corrupt}, 16, 16},
        {"unreadable first picture: no page size", {corrupt, good[1]}, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(generate(c.files, c.width, c.height));
        EXPECT_FALSE(QFile::exists(package()));
        QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        left.sort();
        // Only the sources remain: no package, work folder or temporary file, and missing.jpg was
        // never made.
        EXPECT_EQ(left, (QStringList{"Scan_1.jpg", "Scan_2.jpg", "corrupt.jpg"}));
    }
}

TEST(OfdHelpers, ExtensionComesFromTheFileNameOnly)
{
    // The extension is whatever follows the last dot of the last path part. A dot only in a folder
    // name, a trailing dot, a name whose only dot comes first, and an empty path all give an empty
    // string.
    const struct
    {
        const char *path;
        const char *extension;
    } cases[] = {
        {"/home/u/scan/Scan_1.jpg", "jpg"}, {"/a/b.tar.gz", "gz"},     {"/a.dir/scan", ""},
        {"/a/scan.", ""},                   {"/a/.hidden", ""},        {"Scan_2.tiff", "tiff"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ofdGenerator::get_extension(c.path), c.extension) << c.path;
}

TEST(OfdHelpers, RemovingATreeRemovesLinksButNotWhatTheyPointTo)
{
    QTemporaryDir dir;
    const QString outside = dir.filePath(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(outside));
    ASSERT_TRUE(writeFileBytes(outside + QStringLiteral("/keep.txt"), "keep"));
    const QString tree = dir.filePath(QStringLiteral("tree"));
    ASSERT_TRUE(QDir().mkpath(tree + QStringLiteral("/a/b")));
    ASSERT_TRUE(writeFileBytes(tree + QStringLiteral("/a/b/file.txt"), "x"));
    // The link inside the tree points at a folder outside it.
    ASSERT_TRUE(QFile::link(outside, tree + QStringLiteral("/a/link")));

    ofdGenerator generator;
    // 0 reports success. The link is removed as a link, so the file it points to stays.
    EXPECT_EQ(generator.remove_dir(QFile::encodeName(tree).constData()), 0);
    EXPECT_FALSE(QFileInfo::exists(tree));
    EXPECT_EQ(readFileBytes(outside + QStringLiteral("/keep.txt")), QByteArray("keep"));
    // Removing a tree that is already gone also returns 0.
    EXPECT_EQ(generator.remove_dir(QFile::encodeName(tree).constData()), 0);
}

TEST(OfdHelpers, PackageCopyFollowsTheOutputFileRules)
{
    QTemporaryDir dir;
    const QString package = dir.filePath(QStringLiteral("x.ofd"));
    ASSERT_TRUE(writeFileBytes(package, "package"));
    const QString other = dir.filePath(QStringLiteral("other"));
    ASSERT_TRUE(QDir().mkpath(other));
    ASSERT_TRUE(writeFileBytes(other + QStringLiteral("/x.ofd"), "stale"));

    ofdGenerator generator;
    // The same file by another spelling is left as it is.
    EXPECT_TRUE(generator.copyFileToPath(dir.path() + QStringLiteral("/./x.ofd"), dir.path(), true));
    EXPECT_EQ(readFileBytes(package), QByteArray("package"));
    // A folder holding the name gets it replaced, cover or not.
    EXPECT_TRUE(generator.copyFileToPath(package, other, false));
    EXPECT_EQ(readFileBytes(other + QStringLiteral("/x.ofd")), QByteArray("package"));
    // A destination folder that does not exist fails.
    EXPECT_FALSE(generator.copyFileToPath(package, dir.filePath(QStringLiteral("none/here")), true));
    // A source that does not exist fails.
    EXPECT_FALSE(generator.copyFileToPath(dir.filePath(QStringLiteral("none.ofd")), other, true));
}

} // namespace
