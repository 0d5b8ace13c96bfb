// Hostile get-file replies, a pattern that climbs out of the folder, and
// pages that would share a name: no file of the user is renamed, replaced or
// listed, nothing is written outside the output folder, and a scan that
// stored no page does not report success. Both flows, common and R7700.
#include "scanfixture.h"

#include <QFileInfo>
#include <QSet>
#include <sys/stat.h>

using namespace kivsim;

namespace {

// Every planted user file gets these bytes, and the test compares them afterwards, so a rename,
// replacement or overwrite of that file shows as a difference.
const QByteArray kUserBytes = "a file of the user";

// One row of the hostile table: the name the device serves, the caller's pattern, an optional
// reply fault, and whether exactly one page must come out of it.
struct HostileCase {
    const char *name;
    QString servedName;                      // "FileName" the device sends
    QString pattern;                         // the caller's file-name pattern
    // Null for the rows where the reply is well formed and only the served name or the pattern is
    // hostile.
    std::function<void(SimDevice &)> fault;  // how the reply misbehaves, if it does
    // True asks for a success code, one listed path and the page's exact bytes; false asks for no
    // listed path and, if a result comes back, a nonzero code.
    bool pageStored;                         // whether a page is expected
};

// Google Test prints a parameter with this, so a failing case is reported by its row name.
void PrintTo(const HostileCase &c, std::ostream *os)
{
    *os << c.name;
}

// A get-file fault rule with times -1 and the file name a.jpg, which is also the name of one of
// the files planted in the output folder.
SimFaultRule faultRule(SimFault fault)
{
    SimFaultRule rule;
    rule.requestType = simtype::kGetFile;
    rule.fault = fault;
    rule.times = -1;
    rule.fileName = QStringLiteral("a.jpg");
    return rule;
}

const std::vector<HostileCase> &hostileCases()
{
    // Built once and returned by reference, so ValuesIn reads rows from a list that lives for the
    // whole program.
    static const std::vector<HostileCase> all{
        {"noFileBytesNamingAnExistingFile", "victim.txt", "doc",
         [](SimDevice &d) { d.addFault(faultRule(SimFault::FileWithoutBytes)); }, false},
        {"duplicateFileNameKeys", "page.jpg", "doc",
         [](SimDevice &d) { d.addFault(faultRule(SimFault::DuplicateFileName)); }, false},
        {"nameOfAUserFile", "a.jpg", "doc", nullptr, true},
        {"nameClimbingOut", "../x", "doc", nullptr, true},
        {"patternClimbingOut", "scan_1.jpg", "../escaped", nullptr, true},
        // Qt takes a path starting with ':' for a resource of its own.
        {"nameOfAQtResource", ":x.jpg", "doc", nullptr, true},
        {"patternOfAQtResource", "scan_1.jpg", ":escaped", nullptr, true},
    };
    return all;
}

// The family is passed as the client constructor's last argument and the transfer mode goes to the
// device, so each row pairs one with the other.
struct FlowCase {
    const char *name;
    int family;
    SimTransferMode transfer;
};

class HostileGetFile : public ScanFixture, public ::testing::WithParamInterface<std::tuple<HostileCase, FlowCase>>
{
protected:
    // ASSERT_TRUE inside a void helper only leaves the helper, so a failed open still lets the
    // test go on with one file fewer.
    void putUserFile(const QString &path)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kUserBytes);
        userFiles << path;
    }
    // Every planted path, each checked after the scan for unchanged bytes and absence from the
    // returned list.
    QStringList userFiles;
};

TEST_P(HostileGetFile, NoUserFileIsTouchedAndNothingLeavesTheFolder)
{
    const HostileCase &c = std::get<0>(GetParam());
    const FlowCase &flow = std::get<1>(GetParam());
    // The names match what a hostile reply could land on: victim.txt and a.jpg as served names, x
    // as the last part of "../x", doc.txt for the pattern "doc".
    for (const char *name : {"victim.txt", "a.jpg", "x", "doc.txt"})
        putUserFile(QDir(outDir).filePath(name));
    // The place a "../escaped" pattern with a .jpg suffix would reach from the output folder.
    putUserFile(parent.filePath("escaped.jpg"));

    SimScanScript s = script({SimTaskStep::of("FINISHED", 1)}, 0);
    const QByteArray page = pageBytes(1, 3000);
    // The single served file carries the row's name; the page bytes stay the same for every row,
    // so the stored copy can be compared.
    s.files = {SimServedFile::fromData(c.servedName, page)};
    s.transfer = flow.transfer;
    device.setScanScript(s);
    if (c.fault)
        c.fault(device);

    QString usb, ip = "127.0.0.1";
    KivMfpClinet scanner(usb, ip, device.port(), 0, flow.family);
    ASSERT_TRUE(scanner.ConnectDevice());
    KivMfpScanStartParam p = param(c.pattern);
    QVector<QString> files;
    // The returned result is held by a unique_ptr, which frees it at the end of the test whether
    // or not it is null.
    std::unique_ptr<KivMfpGetFileResult> result(scanner.ScanFile(&p, outDir, files));

    for (const QString &user : userFiles) {
        EXPECT_EQ(readAll(user), kUserBytes) << user.toStdString();
        EXPECT_FALSE(files.contains(user)) << user.toStdString();
    }
    // Hidden entries are listed too, so a dot file written beside the output folder also breaks
    // the expected list of exactly escaped.jpg and out.
    QStringList outside = QDir(parent.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_EQ(outside, (QStringList{"escaped.jpg", "out"}));
    // Comparing the absolute parent folder of each path with the output folder rejects both a path
    // outside it and one in a subfolder.
    for (const QString &f : files)
        EXPECT_EQ(QFileInfo(f).absolutePath(), QFileInfo(outDir).absoluteFilePath());
    for (const QString &name : outEntries())
        EXPECT_FALSE(name.startsWith('.')) << "temporary file left: " << name.toStdString();
    // Catches a page written relative to the working folder instead of under outDir.
    EXPECT_TRUE(working.entries().isEmpty()) << "written into the working folder: "
                                              << working.entries().join(' ').toStdString();

    if (c.pageStored) {
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->ErrorCode, 0);
        ASSERT_EQ(files.size(), 1);
        EXPECT_EQ(readAll(files.first()), page);
        EXPECT_EQ(result->FileName, files.first());
    } else {
        EXPECT_TRUE(files.isEmpty());
        if (result) {
            EXPECT_NE(result->ErrorCode, 0);
        }
    }
}

// Seven rows times two flows gives fourteen tests, named like nameOfAUserFile_R7700.
INSTANTIATE_TEST_SUITE_P(
    Table, HostileGetFile,
    ::testing::Combine(::testing::ValuesIn(hostileCases()),
                       ::testing::Values(FlowCase{"Common", 0, SimTransferMode::Common},
                                         FlowCase{"R7700", 2, SimTransferMode::R7700})),
    [](const auto &info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

// Parameters are the page count and the flow; the pattern "doc" carries no page number, so names
// must differ some other way.
class PagesWithoutNumber : public ScanFixture, public ::testing::WithParamInterface<std::tuple<int, FlowCase>>
{
};

TEST_P(PagesWithoutNumber, EveryPageKeepsItsOwnNameAndIsListedOnce)
{
    const int pages = std::get<0>(GetParam());
    const FlowCase &flow = std::get<1>(GetParam());
    // A file already under the first page's name, which the first page is expected to replace.
    QFile before(QDir(outDir).filePath("doc.jpg"));
    ASSERT_TRUE(before.open(QIODevice::WriteOnly));
    before.write("from an earlier scan");
    before.close();

    SimScanScript s = script({SimTaskStep::of("FINISHED", pages)}, pages);
    s.transfer = flow.transfer;
    device.setScanScript(s);
    QString usb, ip = "127.0.0.1";
    KivMfpClinet scanner(usb, ip, device.port(), 0, flow.family);
    ASSERT_TRUE(scanner.ConnectDevice());
    KivMfpScanStartParam p = param("doc");
    QVector<QString> files;
    std::unique_ptr<KivMfpGetFileResult> result(scanner.ScanFile(&p, outDir, files));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->ErrorCode, 0);
    ASSERT_EQ(files.size(), pages);
    // Building a set from the list catches two pages given the same path, which the size check
    // alone would miss.
    EXPECT_EQ(QSet<QString>(files.begin(), files.end()).size(), pages);
    // The file that was there before the scan is replaced by the first page, as a pattern asks.
    EXPECT_EQ(files.first(), QDir(outDir).filePath("doc.jpg"));
    // The list must follow page order; for page 2 the expected bytes are pageBytes(2, 2034), since
    // 1000 + 2 * 517 = 2034.
    for (int i = 0; i < pages; ++i)
        EXPECT_EQ(readAll(files.at(i)), pageBytes(i + 1, 1000 + (i + 1) * 517)) << i;
}

// Two page counts times three flows gives six tests, named like 3_R7700Multi.
INSTANTIATE_TEST_SUITE_P(Pages, PagesWithoutNumber,
                         ::testing::Combine(::testing::Values(2, 3),
                                            ::testing::Values(FlowCase{"Common", 0, SimTransferMode::Common},
                                                              FlowCase{"R7700", 2, SimTransferMode::R7700},
                                                              FlowCase{"R7700Multi", 4, SimTransferMode::R7700Multi})),
                         [](const auto &info) {
                             return std::to_string(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

// With umask 022 a file created with mode 0666 ends as 0644, so a page created with owner-only
// permissions fails.
TEST_F(ScanFixture, PagesHaveTheUsualMode)
{
    device.setScanScript(script({SimTaskStep::of("FINISHED", 2)}, 2));
    const mode_t old = ::umask(022);
    KivMfpScanStartParam p = param("page_number");
    QVector<QString> files;
    std::unique_ptr<KivMfpGetFileResult> result(client->ScanFile(&p, outDir, files));
    ::umask(old);
    ASSERT_EQ(files.size(), 2);
    for (const QString &f : files) {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(f).constData(), &st), 0);
        // Masking with 0777 drops the file-type bits before the compare.
        EXPECT_EQ(st.st_mode & 0777, 0644u) << f.toStdString();
    }
}

} // namespace
