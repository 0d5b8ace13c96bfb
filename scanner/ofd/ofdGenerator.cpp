/*
 * Builds an OFD package from a list of scanned pictures. generateOFD checks its inputs, reads each
 * picture's header for a page size and for whether the picture must be turned, and makes a private
 * work folder beside the target. buildPackageTree then writes the XML files into that folder and
 * copies or re-encodes each picture. compressOutput zips the folder to "<workDir>.ofd", and the
 * work folder is removed afterwards. Every failure goes through fail, which fills lastFailure, and
 * the stop check is asked between pictures and while zipping.
 */
#include "ofdGenerator.h"

#include "common/kivFileCopy.h"
#include "common/kivLog.h"
#include "common/pictureGuard.h"
#include "ofdXml.h"
#include "picConvert/pictureReader.h"
#include "uuid4.h"

#include <QDebug>
#include <QFile>
#include <QImageWriter>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Mode for folders made by createFolder and for files created here, before the process umask is
// applied.
constexpr mode_t kMode = 0775;
// Size of the buffer that copyPicture reads and writes in one round.
constexpr size_t kCopyBlock = 64 * 1024;
// A picture written anew keeps close to the scan.
constexpr int kUprightQuality = 95;

// Closes the held descriptor when it leaves scope, so each early return of copyPicture releases
// both files; setting fd to -1 detaches it.
struct FdCloser
{
    int fd;
    ~FdCloser()
    {
        if (fd >= 0)
            close(fd);
    }
};

// Repeats write until every byte is out, because one write may take only part, for example 100000
// bytes going out as 65536 and then 34464. An interrupted call (EINTR) is retried; any other error
// returns false with errno left from write.
bool writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Creates (or replaces) path with the given text; false when it cannot be
// written completely.
bool writeTextFile(const std::string &path, const std::string &text)
{
    // O_TRUNC empties an existing file before writing; O_CLOEXEC keeps the descriptor out of child
    // processes.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kMode);
    if (fd < 0) {
        // errno is saved before logging, which may change it, and is put back for the caller.
        const int error = errno;
        KIV_LOG_ERROR("创建文件[{}]失败! {}", path, std::strerror(error));
        errno = error;
        return false;
    }
    const bool written = writeAll(fd, text.data(), text.size());
    int error = errno;
    const bool closed = close(fd) == 0;
    if (written)
        error = errno;
    if (!written || !closed) {
        KIV_LOG_ERROR("write {} failed: {}", path, std::strerror(error));
        // The caller tells the user why.
        errno = error;
        return false;
    }
    return true;
}

// Folder part of path: "scan/out" gives "scan", "out" gives "." and "/out" gives "/". The work
// folder is made there, beside the package.
std::string parentFolder(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// Extensions of the first n paths in order, got the same way buildPackageTree names the Res files,
// so DocumentRes.xml lists the files that are actually written.
std::vector<std::string> extensionsOf(const char **paths, int n)
{
    std::vector<std::string> extensions;
    for (int i = 0; i < n; ++i)
        extensions.push_back(ofdGenerator::get_extension(paths[i]));
    return extensions;
}

} // namespace

ofdGenerator::ofdGenerator(QObject *parent) : QObject(parent) {}

ofdGenerator::~ofdGenerator() = default;

namespace {
// The page size of an opened picture, as pageSizeOfPicture tells it.
bool pageSizeOfOpened(const picconv::PictureReader &picture, float *width, float *height)
{
    // As the picture is shown: a quarter turn asked for by its metadata
    // swaps the sides.
    const QSize size = picture.uprightSize(0);
    *width = static_cast<float>(static_cast<int>(size.width() / 3.8));
    *height = static_cast<float>(static_cast<int>(size.height() / 3.8));
    // Dividing by 3.8 and cutting to a whole number turns 2480 x 3508 pixels into 652 x 923. A
    // side under 3.8 pixels gives 0 and so false, and generateOFD then uses its default size.
    return *width > 0 && *height > 0;
}
} // namespace

// Opens the picture only to learn its size; a reader that refuses is logged with its reason, and
// false is returned without touching width and height.
bool ofdGenerator::pageSizeOfPicture(const QString &path, float *width, float *height)
{
    // The header tells the size; the pixels are never decoded here.
    picconv::PictureReader picture(path);
    if (!picture.open()) {
        KIV_LOG_ERROR("ofd: picture {} cannot be read: {}", path, picture.refusal());
        return false;
    }
    return pageSizeOfOpened(picture, width, height);
}

// Any existing entry at path, folder or not, gives 0 without its type being checked; otherwise the
// result is mkdir's 0, or -1 with errno set.
int ofdGenerator::createFolder(const char *path)
{
    if (access(path, F_OK) != 0)
        return mkdir(path, kMode);
    return 0;
}

// lstat does not follow links, so a link is unlinked instead of the tree it points to being
// walked.
int ofdGenerator::remove_dir(const char *path)
{
    struct stat info;
    if (lstat(path, &info) != 0)
        return errno == ENOENT ? 0 : -1;
    if (!S_ISDIR(info.st_mode))
        return unlink(path) == 0 ? 0 : -1;
    int result = 0;
    // A failed child is recorded but the walk goes on, so as much as possible is removed; rmdir is
    // tried even when the folder could not be listed.
    if (DIR *dir = opendir(path)) {
        while (const dirent *entry = readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
                continue;
            if (remove_dir((std::string(path) + "/" + entry->d_name).c_str()) != 0)
                result = -1;
        }
        closedir(dir);
    } else {
        result = -1;
    }
    if (rmdir(path) != 0)
        result = -1;
    return result;
}

// Only a dot inside the last path component counts. "a/b.jpg" gives "jpg"; "a.b/c" and ".hidden"
// give empty because the dot is not after the name's first character; "x." gives empty because
// nothing follows the dot. A null path gives empty.
std::string ofdGenerator::get_extension(const char *path)
{
    const std::string text(path ? path : "");
    const size_t slash = text.find_last_of('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = text.find_last_of('.');
    if (dot == std::string::npos || dot <= nameStart || dot + 1 >= text.size())
        return std::string();
    return text.substr(dot + 1);
}

bool ofdGenerator::generateOFDxmlFile(const char *dir)
{
    // The generator is seeded again on each call; the 32 digits plus the terminating zero fill
    // docId's 33 bytes.
    uuid4_init();
    char docId[33];
    uuid4_generate(docId);
    return writeTextFile(std::string(dir) + "/OFD.xml", ofdxml::ofdXml(docId, ofdxml::creationDateNow()));
}

bool ofdGenerator::generateDocumentxmlFile(const char *docDir, float width, float height, int n)
{
    return writeTextFile(std::string(docDir) + "/Document.xml", ofdxml::documentXml(width, height, n));
}

bool ofdGenerator::generateDocumentResxmlFile(const char *docDir, const char **paths, int n)
{
    return writeTextFile(std::string(docDir) + "/DocumentRes.xml",
                         ofdxml::documentResXml(extensionsOf(paths, n)));
}

bool ofdGenerator::generatePublicResxmlFile(const char *docDir)
{
    return writeTextFile(std::string(docDir) + "/PublicRes.xml", ofdxml::publicResXml());
}

// base is 4 times the page index; contentXml derives the page's layer, image and resource
// identifiers from it.
bool ofdGenerator::generateContentxmlFile(const char *pageDir, float width, float height, int base)
{
    return writeTextFile(std::string(pageDir) + "/Content.xml", ofdxml::contentXml(width, height, base));
}

bool ofdGenerator::copyFileToPath(QString src, QString dst, bool cover)
{
    return kivfiles::copyFileToPath(src, dst, cover);
}

// Copies source byte for byte in kCopyBlock pieces. A source that cannot be opened or read is
// reported under the picture's name; a target that cannot be created or written is reported under
// the package's name with the system's reason.
bool ofdGenerator::copyPicture(const std::string &source, const std::string &target)
{
    const QString sourceName = QFile::decodeName(QByteArray::fromStdString(source));
    FdCloser in{open(source.c_str(), O_RDONLY | O_CLOEXEC)};
    if (in.fd < 0) {
        const int error = errno;
        KIV_LOG_ERROR("打开文件[{}]失败! {}", source, std::strerror(error));
        return fail(Failure::PictureUnreadable, sourceName);
    }
    FdCloser out{open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kMode)};
    if (out.fd < 0) {
        const int error = errno;
        KIV_LOG_ERROR("创建文件[{}]失败! {}", target, std::strerror(error));
        return fail(Failure::NotWritten, packagePath, error);
    }
    std::unique_ptr<char[]> block(new char[kCopyBlock]);
    for (;;) {
        const ssize_t count = read(in.fd, block.get(), kCopyBlock);
        if (count == 0)
            break;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            KIV_LOG_ERROR("read {} failed: {}", source, std::strerror(errno));
            return fail(Failure::PictureUnreadable, sourceName);
        }
        if (!writeAll(out.fd, block.get(), static_cast<size_t>(count))) {
            const int error = errno;
            KIV_LOG_ERROR("write {} failed: {}", target, std::strerror(error));
            return fail(Failure::NotWritten, packagePath, error);
        }
    }
    // The descriptor is taken out of its guard before closing, so an error from close (which can
    // report a delayed write failure) is caught here and the destructor does not close it a second
    // time.
    const int fd = out.fd;
    out.fd = -1;
    if (close(fd) != 0) {
        const int error = errno;
        KIV_LOG_ERROR("write {} failed: {}", target, std::strerror(error));
        return fail(Failure::NotWritten, packagePath, error);
    }
    return true;
}

// Decodes the first image of source and re-encodes it as JPEG at quality kUprightQuality into
// target. A null image, whether from a failed open or a failed decode, is reported as an
// unreadable picture.
bool ofdGenerator::writeUprightPicture(const std::string &source, const std::string &target)
{
    const QString sourceName = QFile::decodeName(QByteArray::fromStdString(source));
    picconv::PictureReader reader(sourceName);
    const QImage page = reader.open() ? reader.readImage(0) : QImage();
    if (page.isNull()) {
        KIV_LOG_ERROR("ofd: {} does not read: {}", source, reader.refusal());
        return fail(Failure::PictureUnreadable, sourceName);
    }
    QFile out(QFile::decodeName(QByteArray::fromStdString(target)));
    if (!out.open(QIODevice::WriteOnly)) {
        const int error = errno;
        KIV_LOG_ERROR("创建文件[{}]失败! {}", target, out.errorString());
        return fail(Failure::NotWritten, packagePath, error);
    }
    QImageWriter writer(&out, "jpeg");
    writer.setQuality(kUprightQuality);
    // flush pushes Qt's buffered bytes to the file, so a write error shows up here rather than
    // later, unreported, when out closes in its destructor.
    if (!writer.write(page) || !out.flush() || out.error() != QFileDevice::NoError) {
        const int error = errno;
        KIV_LOG_ERROR("write {} failed: {} {}", target, writer.errorString(), out.errorString());
        return fail(Failure::NotWritten, packagePath, error);
    }
    return true;
}

// Each call overwrites the previous record; cause is the system's text for errorCode, or empty for
// 0. Returning false lets callers write return fail(...).
bool ofdGenerator::fail(Failure::Kind kind, const QString &path, int errorCode)
{
    lastFailure.kind = kind;
    lastFailure.path = path;
    lastFailure.cause = errorCode != 0 ? QString::fromLocal8Bit(std::strerror(errorCode)) : QString();
    return false;
}

bool ofdGenerator::buildPackageTree(const std::string &root, const std::vector<std::string> &paths,
                                    const std::vector<PageSize> &pageSizes, const std::vector<bool> &turned,
                                    PageSize documentSize)
{
    const int n = static_cast<int>(paths.size());
    std::vector<const char *> pathTexts;
    for (const std::string &path : paths)
        pathTexts.push_back(path.c_str());

    // Every step below keeps errno of its failure: the package is named as
    // the file that could not be written, with the system's reason.
    const auto notWritten = [this] { return fail(Failure::NotWritten, packagePath, errno); };
    // notWritten reads errno when it is called, so it must follow the failed step directly, with
    // nothing in between that could change errno.
    if (!generateOFDxmlFile(root.c_str()))
        return notWritten();
    const std::string docDir = root + "/Doc_0";
    if (createFolder(docDir.c_str()) != 0
        || !generateDocumentxmlFile(docDir.c_str(), documentSize.width, documentSize.height, n)
        || !generateDocumentResxmlFile(docDir.c_str(), pathTexts.data(), n)
        || !generatePublicResxmlFile(docDir.c_str()))
        return notWritten();

    const std::string resDir = docDir + "/Res";
    if (createFolder(resDir.c_str()) != 0)
        return notWritten();
    // Resources count from 1 while pages count from 0: paths[k-1] becomes Image_k, the name and
    // MultiMedia ID 4k that DocumentRes.xml gives it.
    for (int k = 1; k <= n; ++k) {
        if (stopRequested())
            return fail(Failure::Stopped, packagePath);
        const std::string &source = paths[k - 1];
        const std::string target = resDir + "/Image_" + std::to_string(k) + "." + get_extension(source.c_str());
        // Pictures marked as turned are decoded and written anew, and the others are copied. Both
        // record their own failure, so false is returned without another fail.
        const bool placed = turned[static_cast<size_t>(k - 1)] ? writeUprightPicture(source, target)
                                                               : copyPicture(source, target);
        if (!placed)
            return false;
    }

    const std::string pagesDir = docDir + "/Pages";
    if (createFolder(pagesDir.c_str()) != 0)
        return notWritten();
    // Page i gets its own picture's size. With n = 2, page 1 gets base 4 and so IDs 5 to 8, and
    // its image refers to resource 8, which is Image_2.
    for (int i = 0; i < n; ++i) {
        const std::string pageDir = pagesDir + "/Page_" + std::to_string(i);
        const PageSize &size = pageSizes[static_cast<size_t>(i)];
        if (createFolder(pageDir.c_str()) != 0
            || !generateContentxmlFile(pageDir.c_str(), size.width, size.height, 4 * i))
            return notWritten();
    }
    return true;
}

bool ofdGenerator::generateOFD(QVector<QString> files, int n, const char *workDir, float width, float height)
{
    qDebug() << "generateOFD......";
    // Clears the previous outcome, so that failure() reports kind None after a success.
    lastFailure = Failure();
    packagePath.clear();
    if (!workDir || !*workDir)
        return fail(Failure::NotWritten, QString(), ENOENT);
    // packagePath is set before the checks, so that later failures can name it.
    packagePath = QFile::decodeName(workDir) + QStringLiteral(".ofd");
    // Clamps n to the range 0 to files.size(): n = 5 with 3 files gives 3, and a negative n gives
    // 0.
    n = std::max(0, std::min(n, static_cast<int>(files.size())));
    KIV_LOG_INFO("total {} input images", n);
    // A document without pages is of no use to anyone, and would replace a
    // good package of the same name.
    if (n == 0) {
        KIV_LOG_ERROR("ofd: no pictures, no package");
        return fail(Failure::NoPictures, QString());
    }
    // The negated comparisons also reject NaN, for which every comparison is false.
    if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height)) {
        KIV_LOG_ERROR("ofd: no page size ({} x {}), no package", width, height);
        return fail(Failure::PictureUnreadable, files.at(0));
    }

    std::vector<std::string> paths;
    std::vector<PageSize> pageSizes;
    std::vector<bool> turned;
    // Every picture is opened before anything is written, so an unreadable picture ends the run
    // with nothing on disk.
    for (int i = 0; i < n; ++i) {
        if (stopRequested())
            return fail(Failure::Stopped, packagePath);
        // encodeName gives the file system's byte form of the name, which the POSIX calls further
        // on use.
        paths.push_back(QFile::encodeName(files.at(i)).toStdString());
        KIV_LOG_DEBUG("->File {}: {}", i, paths.back());
        // Only the headers are read: a file that is no picture at all, or
        // one that no viewer should decode, would give a page that no reader
        // can show. Each page takes its picture's size, so that a page
        // turned among others is not stretched into their shape.
        picconv::PictureReader picture(files.at(i));
        if (!picture.open()) {
            KIV_LOG_ERROR("ofd: {} is not a readable picture, no package", paths.back());
            return fail(Failure::PictureUnreadable, files.at(i));
        }
        PageSize size{width, height};
        // When the header's size gives no usable page, the document size given by the caller is
        // used.
        if (!pageSizeOfOpened(picture, &size.width, &size.height))
            size = {width, height};
        pageSizes.push_back(size);
        // Exif orientation 1 means the picture is stored upright, so any other value sends it
        // through writeUprightPicture.
        turned.push_back(picture.orientation() != 1);
    }

    // The tree is built in a private folder of its own, so nothing of the
    // user's (a folder named like the package included) is read or removed.
    const std::string package = std::string(workDir) + ".ofd";
    // mkdtemp replaces the trailing XXXXXX with unique characters and creates the folder, so each
    // run gets a folder of its own beside the package.
    std::string root = parentFolder(workDir) + "/.ofd_work_XXXXXX";
    if (!mkdtemp(root.data())) {
        const int error = errno;
        KIV_LOG_ERROR("ofd: work folder beside {} not made: {}", workDir, std::strerror(error));
        return fail(Failure::NotWritten, packagePath, error);
    }
    KIV_LOG_DEBUG("generate root working folder: {}", root);
    // The work folder goes whatever happens while the package is made
    // (memory that ran out included).
    bool built = false;
    bool packed = false;
    int error = 0;
    bool noMemory = false;
    // When guarded answers false, the run counts as built but not packed, so a failure is still
    // recorded below, as ENOMEM when noMemory was set.
    if (!kivguard::guarded("ofd package", [&] {
            built = buildPackageTree(root, paths, pageSizes, turned, {width, height});
            // errno is cleared so that the code read after compressOutput belongs to the zip step
            // and not to anything earlier.
            errno = 0;
            packed = built && compressOutput(root.c_str(), package.c_str());
            error = errno;
            return true;
        }, &noMemory)) {
        built = true;
        packed = false;
        error = noMemory ? ENOMEM : 0;
    }
    // If built is false, buildPackageTree has already recorded the cause. Otherwise a zip failure
    // counts as Stopped when the stop check now answers true, and as NotWritten otherwise.
    if (built && !packed)
        fail(stopRequested() ? Failure::Stopped : Failure::NotWritten, packagePath, error);
    // Runs once the folder exists, after success and failure alike; its result is not checked.
    remove_dir(root.c_str());
    if (packed)
        KIV_LOG_INFO("ofd package {} written", package);
    else
        KIV_LOG_ERROR("ofd package {} not written", package);
    return packed;
}
