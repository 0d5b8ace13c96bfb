#ifndef KIVMFPCOMM_INTERNAL_KIVSCANPAGES_H
#define KIVMFPCOMM_INTERNAL_KIVSCANPAGES_H

#include <QSet>
#include <QString>
#include <QVector>

class KivMfpGetFileResult;

// The pages of one scan call, for the common and the R7700 flows alike. A
// page is the file an exchange stored; it is moved to its name from the
// caller's pattern and listed once. A name that would leave the save folder
// is not used (the page keeps its stored name); a name that a page of this
// call already has gets a numeric suffix, so no page replaces another. A file
// that was in the folder before the scan is replaced by the page named so.
class KivScanPages
{
public:
    KivScanPages(const QString &saveDir, QVector<QString> &files);

    // `stored`: the path the exchange committed (empty: nothing came).
    // Returns the listed path, or an empty text when no page was added.
    QString add(const QString &stored, const QString &targetName);
    int count() const { return added_; }
    // Deletes this call's pages from disk; their paths stay listed.
    void removeAll();

private:
    QString freeTarget(const QString &name) const;

    QString saveDir_;
    QVector<QString> &files_;
    int firstIndex_;
    int added_ = 0;
    QSet<QString> written_;
};

// Results the flows make themselves.
namespace KivScanResult {
KivMfpGetFileResult *make(int code, const QString &description, const QString &details);
// The get-file or query limit was reached: code 6 "scan no file" on `last`
// (a new result when there is none).
KivMfpGetFileResult *limitReached(KivMfpGetFileResult *last);
} // namespace KivScanResult

#endif // KIVMFPCOMM_INTERNAL_KIVSCANPAGES_H
