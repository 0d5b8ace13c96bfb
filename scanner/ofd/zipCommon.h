#ifndef ZIPCOMMON_H
#define ZIPCOMMON_H

#include <functional>

// Packs a folder tree into a zip archive through minizip. Used for the log
// export and, as a base, by the OFD writer; both share this one implementation.
//
// Every entry is deflated at zlib's default level and carries no date,
// attributes or extra fields, so archives of the same tree are alike whatever
// the files' times. Names are the paths relative to the packed folder, joined
// with "/"; a folder entry ends with "/". Symbolic links are left out.
class zipCommon
{
public:
    zipCommon();
    virtual ~zipCommon();

    // A check asked between entries and between blocks of an entry: true
    // ends the packing as failed (nothing of the new archive left). The
    // check may read what other threads set.
    void setStopCheck(std::function<bool()> stopped);
    bool stopRequested() const;

    // Packs the tree under srcDir into zipPath. The archive is written under a
    // temporary name beside zipPath and renamed over it only when every entry
    // went in, so a failed run keeps an earlier archive as it was. True when
    // the new archive is in place.
    bool compressOutput(const char *srcDir, const char *zipPath);

    // Adds the entries of the folder path (depth first, a folder's own entry
    // before its contents) to the open archive; parentName is that folder's
    // entry name, or null for the packed folder itself. 1 when the folder was
    // listed and every entry below it was added, else 0.
    int collectfileInDirtoZip(void *archive, const char *path, const char *parentName);

    // Adds one entry: a folder entry when srcfile is null or empty, otherwise
    // the bytes of srcfile. 1 on success, 0 on failure.
    int addFileToZip(void *archive, const char *fileNameinZip, const char *srcfile);

    // 1 when path can be opened for reading, else 0.
    int check_exist_file(const char *path);

private:
    std::function<bool()> stopCheck;
};

#endif // ZIPCOMMON_H
