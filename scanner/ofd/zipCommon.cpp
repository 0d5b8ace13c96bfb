/*
 * Zips a folder tree into one archive through minizip. compressOutput reserves a temporary name
 * beside the target. collectfileInDirtoZip walks the folder recursively, and addFileToZip stores
 * each file deflated. The temporary replaces the target only when every entry was written and the
 * archive closed. The stop check set with setStopCheck is asked before each directory entry and
 * each read block, and a stop makes the whole zip fail.
 */
#include "zipCommon.h"

#include "common/kivLog.h"

#include <minizip/zip.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kReadBlock = 102400;

struct DirCloser
{
    void operator()(DIR *dir) const { closedir(dir); }
};

struct FileCloser
{
    void operator()(FILE *file) const { std::fclose(file); }
};

enum class EntryKind { File, Folder, Link, Other };

// The directory entry's own type where the file system gives one; otherwise
// the entry itself is asked (without following a link).
EntryKind kindOf(const dirent *entry, const std::string &fullPath)
{
    // d_type from readdir saves a stat per entry; DT_UNKNOWN, from file systems that leave it
    // unset, falls back to lstat, which does not follow links.
    switch (entry->d_type) {
    case DT_REG:
        return EntryKind::File;
    case DT_DIR:
        return EntryKind::Folder;
    case DT_LNK:
        return EntryKind::Link;
    case DT_UNKNOWN:
        break;
    default:
        return EntryKind::Other;
    }
    struct stat info;
    if (lstat(fullPath.c_str(), &info) != 0)
        return EntryKind::Other;
    if (S_ISREG(info.st_mode))
        return EntryKind::File;
    if (S_ISDIR(info.st_mode))
        return EntryKind::Folder;
    if (S_ISLNK(info.st_mode))
        return EntryKind::Link;
    return EntryKind::Other;
}

// A name beside zipPath that no other file has: created empty here (so no
// other writer can take it) and overwritten by minizip.
std::string reserveTemporaryName(const std::string &zipPath)
{
    // The counter differs per call and the pid per process; O_EXCL makes a taken name fail with
    // EEXIST. Only that error leads to another try, up to 100 in all. Any other ends with an empty
    // name and errno of the last open.
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = zipPath + ".tmp" + std::to_string(getpid()) + "-"
                                 + std::to_string(counter.fetch_add(1));
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            close(fd);
            return name;
        }
        if (errno != EEXIST)
            break;
    }
    return std::string();
}

} // namespace

zipCommon::zipCommon() = default;

zipCommon::~zipCommon() = default;

void zipCommon::setStopCheck(std::function<bool()> stopped)
{
    // stopRequested asks this callable; an empty one means the work is never stopped.
    stopCheck = std::move(stopped);
}

bool zipCommon::stopRequested() const
{
    return stopCheck && stopCheck();
}

// 1 when path opens for reading, else 0, so a file that exists but cannot be read also gives 0.
int zipCommon::check_exist_file(const char *path)
{
    if (!path)
        return 0;
    FILE *file = std::fopen(path, "rb");
    if (!file)
        return 0;
    std::fclose(file);
    return 1;
}

bool zipCommon::compressOutput(const char *srcDir, const char *zipPath)
{
    if (!srcDir || !zipPath || !*srcDir || !*zipPath)
        return false;
    // The archive is written under another name first, so an earlier file at zipPath stays as it
    // was until the new one is complete.
    const std::string temporary = reserveTemporaryName(zipPath);
    if (temporary.empty()) {
        const int error = errno;
        KIV_LOG_ERROR("create zip file failed. {}: {}", zipPath, std::strerror(error));
        errno = error;
        return false;
    }
    zipFile archive = zipOpen(temporary.c_str(), APPEND_STATUS_CREATE);
    if (!archive) {
        const int error = errno;
        KIV_LOG_ERROR("create zip file failed. {}", temporary);
        unlink(temporary.c_str());
        errno = error;
        return false;
    }
    const bool complete = collectfileInDirtoZip(archive, srcDir, nullptr) == 1;
    // The archive is closed even after an incomplete walk, so its handle is released before the
    // temporary is removed.
    const bool closed = zipClose(archive, nullptr) == ZIP_OK;
    // errno of the failed write is left for the caller to name.
    if (!complete || !closed) {
        const int error = errno;
        KIV_LOG_ERROR("zip of {} failed, {} kept as it was", srcDir, zipPath);
        unlink(temporary.c_str());
        errno = error;
        return false;
    }
    // rename replaces zipPath in one step, so readers see either the old file or the whole new
    // one; both names lie in the same folder.
    if (std::rename(temporary.c_str(), zipPath) != 0) {
        const int error = errno;
        KIV_LOG_ERROR("zip {} not placed: {}", zipPath, std::strerror(error));
        unlink(temporary.c_str());
        errno = error;
        return false;
    }
    return true;
}

// Returns 1 only when every entry below path was stored. Names are relative to the first call's
// folder: with parentName null, "Doc_0", then "Doc_0/Res/Image_1.jpg". A failed entry does not end
// the walk, so each one is logged, but a stop request returns 0 at once.
int zipCommon::collectfileInDirtoZip(void *archive, const char *path, const char *parentName)
{
    if (!archive || !path || !*path)
        return 0;
    KIV_LOG_DEBUG("collectfileInDirtoZip in dir:{}, [{}]", path, parentName ? parentName : "");
    std::unique_ptr<DIR, DirCloser> dir(opendir(path));
    if (!dir) {
        KIV_LOG_ERROR("open directory failed {}: {}", path, std::strerror(errno));
        return 0;
    }
    bool complete = true;
    while (const dirent *entry = readdir(dir.get())) {
        if (stopRequested())
            return 0;
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        const std::string entryName = parentName ? std::string(parentName) + "/" + name : std::string(name);
        const std::string sourcePath = std::string(path) + "/" + name;
        switch (kindOf(entry, sourcePath)) {
        case EntryKind::File:
            KIV_LOG_DEBUG("-- Add File {}({}) to zip file", sourcePath, entryName);
            if (addFileToZip(archive, entryName.c_str(), sourcePath.c_str()) != 1)
                complete = false;
            break;
        case EntryKind::Folder:
            KIV_LOG_DEBUG("-- Add Dir {}({}) to zip file", path, entryName);
            if (addFileToZip(archive, entryName.c_str(), "") != 1)
                complete = false;
            if (collectfileInDirtoZip(archive, sourcePath.c_str(), entryName.c_str()) != 1)
                complete = false;
            break;
        // Links and entries of other kinds are left out of the archive.
        case EntryKind::Link:
            KIV_LOG_DEBUG("Found link file: {}", sourcePath);
            break;
        case EntryKind::Other:
            break;
        }
    }
    return complete ? 1 : 0;
}

// Stores srcfile under fileNameinZip, or a folder entry with a trailing '/' when srcfile is null
// or empty; 1 on success, else 0.
int zipCommon::addFileToZip(void *archive, const char *fileNameinZip, const char *srcfile)
{
    if (!archive || !fileNameinZip || !*fileNameinZip) {
        KIV_LOG_ERROR("=> fileNameinZip is null or zfile is null");
        return 0;
    }
    const bool isFolder = !srcfile || !*srcfile;
    std::string name(fileNameinZip);
    if (isFolder)
        name += '/';

    // The source is opened first, so a file that cannot be read leaves no
    // empty entry behind.
    std::unique_ptr<FILE, FileCloser> source;
    if (!isFolder) {
        source.reset(std::fopen(srcfile, "rb"));
        if (!source) {
            KIV_LOG_ERROR("Open source file failed. {}: {}", srcfile, std::strerror(errno));
            return 0;
        }
    }

    zip_fileinfo info;
    std::memset(&info, 0, sizeof info);
    // The zeroed info leaves the entry's date and attributes at zero; the data is deflated at the
    // default level.
    const int opened = zipOpenNewFileInZip(archive, name.c_str(), &info, nullptr, 0, nullptr, 0,
                                           nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION);
    if (opened != ZIP_OK) {
        KIV_LOG_ERROR("zipOpenNewFileInZip failed[{}]! {}", opened, name);
        return 0;
    }

    bool written = true;
    if (source) {
        std::vector<char> buffer(kReadBlock);
        for (;;) {
            if (stopRequested()) {
                KIV_LOG_INFO("zip of {} stopped", srcfile);
                written = false;
                break;
            }
            const size_t count = std::fread(buffer.data(), 1, buffer.size(), source.get());
            if (count > 0 && zipWriteInFileInZip(archive, buffer.data(), static_cast<unsigned>(count)) != ZIP_OK) {
                KIV_LOG_ERROR("zip write of {} failed", srcfile);
                written = false;
                break;
            }
            // A short count means end of file or an error, and ferror tells which, so a file of
            // exactly one block ends after one more read that returns 0.
            if (count < buffer.size()) {
                if (std::ferror(source.get())) {
                    KIV_LOG_ERROR("=> ferror! {}", srcfile);
                    written = false;
                }
                break;
            }
        }
    }
    // Once the entry is open it is closed on every path, so the next entry or zipClose does not
    // find it open; a failed write still gives 0.
    const bool closed = zipCloseFileInZip(archive) == ZIP_OK;
    return written && closed ? 1 : 0;
}
