// Saving processed pages into "Scan_output_<time>", and the copy helpers.
#include "pagesFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <opencv2/imgcodecs.hpp>

namespace {

// Lists only the subfolders named Scan_output_ followed by anything, skipping "." and "..". The
// tests use it to count how many folders a save made in the chosen parent.
QStringList saveFolders(const QString &parent)
{
    return QDir(parent).entryList({QStringLiteral("Scan_output_*")}, QDir::Dirs | QDir::NoDotAndDotDot);
}


} // namespace

TEST(PageSave, NothingToSaveOrNothingChosen)
{
    PageWindow w;
    auto &p = w.pages();
    QTemporaryDir target;
    {
        // With no pages loaded, save warns "No files" before any dialog opens, so answered stays
        // false.
        FileDialogAnswer answer(target.path());
        p.save();
        EXPECT_FALSE(answer.answered);
    }
    EXPECT_EQ(w.boxes(), QStringList{"warn|No files"});

    // A PDF page set is already saved where the scan put it.
    const QString pdf = w.outFile(QStringLiteral("doc.pdf"));
    // A minimal PDF is enough to make the scan load a PDF page set.
    writeFile(pdf, "%PDF-1.4\n%%EOF\n");
    ASSERT_TRUE(w.loadScan({pdf}));
    w.clearBoxes();
    {
        FileDialogAnswer answer(target.path());
        // For a PDF page set, save returns without opening a dialog and without any message.
        p.save();
        EXPECT_FALSE(answer.answered);
    }
    EXPECT_TRUE(w.boxes().isEmpty());

    const QString jpg = w.outFile(QStringLiteral("a.jpg"));
    writePicture(jpg, texturedPicture(20, 20, 3));
    ASSERT_TRUE(w.loadScan({jpg}));
    {
        // An empty answer cancels the folder dialog. The result is a "message" box rather than a
        // warning, and no Scan_output_ folder is made.
        FileDialogAnswer cancel{QString()};
        p.save();
        EXPECT_TRUE(cancel.answered);
    }
    EXPECT_EQ(w.boxes(), QStringList{"message|save failed: no folder was chosen"});
    EXPECT_TRUE(saveFolders(target.path()).isEmpty());
}

TEST(PageSave, ScannedPagesGiveAnEmptyFolderProcessedPagesAreWritten)
{
    PageWindow w;
    auto &p = w.pages();
    QStringList files;
    // Four scanned pages of 20 x 30 with distinct names, so each one's fate in the saved folder
    // can be told apart.
    for (const char *name : {"s1.jpg", "s2.jpg", "s3.jpg", "s4.jpg"}) {
        files << w.outFile(QString::fromLatin1(name));
        writePicture(files.last(), texturedPicture(20, 30, 3));
    }
    ASSERT_TRUE(w.loadScan(files));
    QTemporaryDir target;
    {
        FileDialogAnswer answer(target.path());
        p.save();
    }
    QStringList folders = saveFolders(target.path());
    ASSERT_EQ(folders.size(), 1);
    // The folder name is Scan_output_ followed by eight digits, an underscore and six digits.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Scan_output_\\d{8}_\\d{6}$")).match(folders.first()).hasMatch());
    const QString folder = target.filePath(folders.first());
    // Pages that are only scanned are not copied, yet the save still succeeds and reports the
    // folder it made.
    EXPECT_TRUE(QDir(folder).isEmpty());
    EXPECT_EQ(w.boxes(), QStringList{QStringLiteral("message|picture saved in-->") + folder});

    // Page 1 processed grey, page 2 processed colour (OpenCV order), page 3
    // adjusted, page 4 renamed but without its adjusted picture.
    p.codeNamesRef()[0] = QStringLiteral("s1_cv");
    // The processed matrix keeps the page's 30 rows by 20 columns, but with one grey channel of
    // value 77.
    p.matsRef()[0] = cv::Mat(30, 20, CV_8UC1, cv::Scalar(77));
    p.codeNamesRef()[1] = QStringLiteral("s2_cv");
    p.matsRef()[1] = cv::Mat(30, 20, CV_8UC3, cv::Scalar(0, 0, 255));
    QImage adjusted(8, 6, QImage::Format_RGB888);
    adjusted.fill(Qt::blue);
    // An adjusted page is recognised by a changed current name together with a picture in qImages.
    p.curNames()[2] = QStringLiteral("s3-light-1.png");
    p.qImages()[2] = adjusted;
    // Page 4 gets a changed name but keeps an empty adjusted picture; the expected listing shows
    // it is then not written at all.
    p.curNames()[3] = QStringLiteral("s4-light-1.png");
    // The colour matrix is cloned here so the test can show afterwards that saving did not reorder
    // its channels in place.
    const cv::Mat colourBefore = p.mats().at(1).clone();

    QStringList written;
    // Two saves into fresh folders must give byte-identical files, proving the first save changed
    // nothing the second one reads.
    for (int round = 0; round < 2; ++round) {
        QTemporaryDir again;
        w.clearBoxes();
        {
            FileDialogAnswer answer(again.path());
            p.save();
        }
        folders = saveFolders(again.path());
        ASSERT_EQ(folders.size(), 1);
        const QDir saved(again.filePath(folders.first()));
        // Processed pages are written under their list names (s1.jpg, s2.jpg), not their _cv code
        // names. The adjusted page is written under its current name, and page 4 is absent.
        EXPECT_EQ(saved.entryList(QDir::Files), QStringList({"s1.jpg", "s2.jpg", "s3-light-1.png"}));
        const QImage grey(saved.filePath(QStringLiteral("s1.jpg")));
        // A one-channel matrix is written as an 8-bit grey picture.
        EXPECT_EQ(grey.format(), QImage::Format_Grayscale8);
        // The tolerance of 2 allows for JPEG loss around the value 77.
        EXPECT_NEAR(qGray(grey.pixel(4, 4)), 77, 2);
        const QImage colour(saved.filePath(QStringLiteral("s2.jpg")));
        // Blue, green, red (0, 0, 255) is red.
        EXPECT_GT(QColor(colour.pixel(4, 4)).red(), 240);
        // A red file from a (0, 0, 255) matrix shows that processed matrices are written in
        // OpenCV's blue-green-red order.
        EXPECT_LT(QColor(colour.pixel(4, 4)).blue(), 15);
        // PNG is lossless, so the adjusted blue comes back exactly.
        EXPECT_EQ(QImage(saved.filePath(QStringLiteral("s3-light-1.png"))).pixelColor(1, 1), QColor(Qt::blue));
        EXPECT_EQ(w.boxes(), QStringList{QStringLiteral("message|picture saved in-->") + saved.path()});
        QStringList contents;
        for (const QString &name : saved.entryList(QDir::Files))
            contents << QString::fromLatin1(readFile(saved.filePath(name)).toBase64());
        written << contents.join(QLatin1Char(','));
    }
    EXPECT_EQ(written.at(0), written.at(1));
    // The in-memory matrix is the same after both saves.
    EXPECT_EQ(cv::norm(p.mats().at(1), colourBefore, cv::NORM_INF), 0);
}

TEST(PageSave, FailuresAreReported)
{
    PageWindow w;
    auto &p = w.pages();
    const QString jpg = w.outFile(QStringLiteral("a.jpg"));
    writePicture(jpg, texturedPicture(20, 20, 3));
    ASSERT_TRUE(w.loadScan({jpg}));

    // The chosen folder is gone before the save folder is made in it.
    {
        QTemporaryDir vanishing;
        const QString chosen = vanishing.path();
        FileDialogAnswer answer(chosen);
        // afterAccept runs once the dialog has accepted, removing the chosen folder. Making
        // Scan_output_ inside it then fails with ENOENT.
        answer.afterAccept = [chosen] { QDir(chosen).removeRecursively(); };
        p.save();
        // The folder that could not be made, and why.
        ASSERT_EQ(w.boxes().size(), 1);
        // The message must name the full folder path and the system's reason in brackets. The path
        // and the reason text are escaped so they match literally.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^message\\|save failed: this folder could not be made:\n")
                                       + QRegularExpression::escape(chosen + QStringLiteral("/Scan_output_"))
                                       + QStringLiteral("\\d{8}_\\d{6}\n\\(")
                                       + QRegularExpression::escape(QString::fromLocal8Bit(std::strerror(ENOENT)))
                                       + QStringLiteral("\\)$"))
                        .match(w.boxes().first())
                        .hasMatch())
            << w.boxes().first().toStdString();
    }

    // A processed page whose name no picture format matches.
    w.clearBoxes();
    p.codeNamesRef()[0] = QStringLiteral("a_cv");
    p.matsRef()[0] = cv::Mat(10, 10, CV_8UC3, cv::Scalar::all(5));
    QTemporaryDir target;
    {
        FileDialogAnswer answer(target.path());
        // The name comes from the page list, here one without a picture suffix.
        p.imageNamesRef()[0] = QStringLiteral("a.unknownformat");
        p.save();
    }
    const QStringList folders = saveFolders(target.path());
    ASSERT_EQ(folders.size(), 1);
    // The failure message gives the full file path and the writer's own reason, e.g. "Unsupported
    // image format".
    EXPECT_EQ(w.boxes(), QStringList{QStringLiteral("message|save failed: this file could not be written:\n%1/%2/"
                                                    "a.unknownformat\n(Unsupported image format)")
                                         .arg(target.path(), folders.first())});
    // No partial page is left in the folder.
    EXPECT_TRUE(QDir(target.filePath(folders.first())).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                    .isEmpty());
}

// copyFile takes a source, a destination that may be a folder or a file, and a cover flag saying
// whether an existing file may be replaced.
TEST(PageCopy, CopyFileToPath)
{
    PageWindow w;
    auto &p = w.pages();
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("x.ofd"));
    writeFile(src, "package");

    // The source itself under another spelling: nothing to do, source intact.
    EXPECT_TRUE(p.copyFile(dir.path() + QStringLiteral("/./x.ofd"), dir.path(), true));
    // A trailing "//" still names the source's own folder. Even without cover this counts as
    // success, because there is nothing to copy.
    EXPECT_TRUE(p.copyFile(dir.path() + QStringLiteral("/./x.ofd"), dir.path() + QStringLiteral("//"), false));
    // Going up with ".." and back down into the same folder also resolves to the source itself.
    EXPECT_TRUE(p.copyFile(src, dir.path() + QStringLiteral("/../") + QFileInfo(dir.path()).fileName() +
                                    QStringLiteral("/x.ofd"),
                           true));
    EXPECT_EQ(readFile(src), QByteArray("package"));

    QTemporaryDir other;
    const QString target = other.filePath(QStringLiteral("x.ofd"));
    writeFile(target, "old");
    // A folder holding the name: replaced even without cover.
    EXPECT_TRUE(p.copyFile(src, other.path(), false));
    EXPECT_EQ(readFile(target), QByteArray("package"));
    // A file target: only with cover.
    writeFile(target, "old");
    // Without cover, an existing file target makes the copy fail and keeps the old content.
    EXPECT_FALSE(p.copyFile(src, target, false));
    EXPECT_EQ(readFile(target), QByteArray("old"));
    EXPECT_TRUE(p.copyFile(src, target, true));
    EXPECT_EQ(readFile(target), QByteArray("package"));
    // Missing destination or source.
    EXPECT_FALSE(p.copyFile(src, other.filePath(QStringLiteral("missing/")), true));
    // A missing destination folder is not created by a failed copy.
    EXPECT_FALSE(QFileInfo::exists(other.filePath(QStringLiteral("missing"))));
    // A missing source fails even with cover.
    EXPECT_FALSE(p.copyFile(dir.filePath(QStringLiteral("none.ofd")), other.path(), true));
}

TEST(PageCopy, CopyDirectoryFiles)
{
    PageWindow w;
    auto &p = w.pages();
    QTemporaryDir from;
    QDir(from.path()).mkpath(QStringLiteral("sub/deeper"));
    writeFile(from.filePath(QStringLiteral("a.txt")), "a");
    writeFile(from.filePath(QStringLiteral("sub/b.txt")), "b");
    writeFile(from.filePath(QStringLiteral("sub/deeper/c.txt")), "c");
    // Qt takes a path starting with ':' for a resource of its own.
    QDir().mkpath(from.path() + QStringLiteral("/:res"));
    // A folder named ":res" checks that files are copied by their real paths rather than taken for
    // Qt resources.
    writeFile(from.path() + QStringLiteral("/:res/d.txt"), "d");
    QTemporaryDir parent;
    const QString to = parent.filePath(QStringLiteral("copy"));

    // The target "copy" does not yet exist but its parent does; copyDir makes it and copies every
    // level below it.
    EXPECT_TRUE(p.copyDir(from.path(), to, false));
    EXPECT_EQ(readFile(to + QStringLiteral("/a.txt")), QByteArray("a"));
    EXPECT_EQ(readFile(to + QStringLiteral("/sub/deeper/c.txt")), QByteArray("c"));
    EXPECT_EQ(readFile(to + QStringLiteral("/:res/d.txt")), QByteArray("d"));

    writeFile(from.filePath(QStringLiteral("sub/b.txt")), "b2");
    // Without cover, one file that already exists in the target makes copyDir return false and
    // leaves that file as it was.
    EXPECT_FALSE(p.copyDir(from.path(), to, false));
    EXPECT_EQ(readFile(to + QStringLiteral("/sub/b.txt")), QByteArray("b"));
    // With cover, the same copy succeeds and replaces the changed file.
    EXPECT_TRUE(p.copyDir(from.path(), to, true));
    EXPECT_EQ(readFile(to + QStringLiteral("/sub/b.txt")), QByteArray("b2"));

    // A target two levels down is not made.
    EXPECT_FALSE(p.copyDir(from.path(), parent.filePath(QStringLiteral("x/y")), true));
}
