#ifndef OFDGENERATOR_H
#define OFDGENERATOR_H

#include "zipCommon.h"

#include <QObject>
#include <QString>
#include <QVector>

#include <string>
#include <vector>

// Writes scanned pictures as one OFD document (GB/T 33190): a zip package of
// XML files in which every picture is embedded as an image resource drawn over
// a whole page, as it is, but for a JPEG that its metadata asks to be turned:
// that one goes in upright, re-encoded. One object serves one command; it
// keeps no state.
class ofdGenerator : public QObject, public zipCommon
{
    Q_OBJECT
public:
    // Why the last generateOFD made no package.
    struct Failure
    {
        enum Kind { None, NoPictures, PictureUnreadable, NotWritten, Stopped };
        Kind kind = None;
        // The picture that could not be read, or the package that could not
        // be written.
        QString path;
        // The system's words for a file that could not be written; may be
        // empty.
        QString cause;
    };

    explicit ofdGenerator(QObject *parent = nullptr);
    ~ofdGenerator() override;

    // Builds the package "<workDir>.ofd" from the first n files. Each page
    // takes its own picture's size (pageSizeOfPicture); width x height
    // document units is the document's default page and the size of a page
    // whose picture's size cannot be told. The tree is built in a fresh private
    // folder beside the package and removed afterwards; a folder named workDir
    // is never touched. True when the complete package is in place; on any
    // failure (no pictures, no page size, a picture that cannot be read or
    // copied, a JPEG the JPEG gate refuses, a file that cannot be written,
    // the stop check set with setStopCheck answering true between two steps)
    // there is no new package and an earlier one of that name is kept as it
    // was.
    bool generateOFD(QVector<QString> files, int n, const char *workDir, float width, float height);
    // What went wrong in the last generateOFD; kind None after a package was made.
    const Failure &failure() const { return lastFailure; }

    // The page size in document units for a picture, from the pixel size its
    // header gives (pixels / 3.8, cut to a whole number), turned as the
    // picture is shown. False when the header cannot be read, or the picture
    // is beyond the page cap or refused by the JPEG gate.
    static bool pageSizeOfPicture(const QString &path, float *width, float *height);

    // 0 when path exists or was made (mode 0775), else mkdir's result.
    int createFolder(const char *path);
    // Removes a file, a link (not what it points to) or a folder tree.
    // 0 on success or when path does not exist, -1 on failure.
    int remove_dir(const char *path);
    // The text after the last '.' of the file name, or empty when the name has
    // no dot inside it.
    static std::string get_extension(const char *path);

    bool generateOFDxmlFile(const char *dir);
    bool generateDocumentxmlFile(const char *docDir, float width, float height, int n);
    bool generateDocumentResxmlFile(const char *docDir, const char **paths, int n);
    bool generatePublicResxmlFile(const char *docDir);
    bool generateContentxmlFile(const char *pageDir, float width, float height, int base);

    // Places a file in the output folder (see kivfiles::copyFileToPath).
    bool copyFileToPath(QString src, QString dst, bool cover);

private:
    // A page's size in document units.
    struct PageSize
    {
        float width;
        float height;
    };
    // `turned`: a picture whose file asks to be turned (a JPEG's Exif
    // orientation) goes in upright.
    bool buildPackageTree(const std::string &root, const std::vector<std::string> &paths,
                          const std::vector<PageSize> &pageSizes, const std::vector<bool> &turned,
                          PageSize documentSize);
    bool copyPicture(const std::string &source, const std::string &target);
    // The picture decoded upright and written anew as a JPEG with no
    // orientation left to apply: OFD readers differ in whether they turn
    // an embedded picture as its metadata asks.
    bool writeUprightPicture(const std::string &source, const std::string &target);
    // Records why no package is made; always false.
    bool fail(Failure::Kind kind, const QString &path, int errorCode = 0);

    Failure lastFailure;
    // The package being made, for failures to name.
    QString packagePath;
};

#endif // OFDGENERATOR_H
