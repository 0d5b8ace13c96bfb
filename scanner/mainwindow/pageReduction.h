#ifndef PAGEREDUCTION_H
#define PAGEREDUCTION_H

#include <QImage>
#include <QSize>
#include <QString>
#include <QVector>

namespace kivpages {

// Most pages a page set holds and shows.
inline constexpr int kMaxShownPages = 121;

// How far the page matrices of a scan are reduced against the scanned files
// (per side), from the file kind, the page count and the scan's resolution,
// colour mode and source; 0 for kinds that are not reduced (a PDF), where
// the factor in use stays.
int reductionFactor(const QString &suffix, int pageCount, int resolution, const QString &colorMode,
                    const QString &source);

// The same for the list-only loader, which keeps pictures smaller.
int listOnlyReductionFactor(const QString &suffix, int pageCount, int resolution);

// What the page list's matrices may take in all: a scan of many large pages
// (or a small file claiming them) is listed further reduced. Listing and
// opening any picture stay under 600 MB (572 MiB) with it: a picture opened
// from disk is decoded while the pages listed before are still held (so a
// failed open leaves them), as a matrix within this bound and as the
// viewer's picture of at most kMaxShownPixels at four bytes a pixel (a PNG
// with transparency, a JPEG as Qt decodes it). The worst is a page of 72
// Mpixel opened over a full list: 128 MiB listed + 51.5 MiB of its matrix
// (reduced by 2) + 274.7 MiB of its picture = 454 MiB, besides the
// program's own 90-100 MiB. A scan's page list holds the pages and the page
// shown, 128 + 274.7 MiB. At 160 MiB, a 53-Mpixel PNG listed whole cost 627
// MB to open.
inline constexpr qint64 kMaxListedBytes = qint64(128) << 20;
inline constexpr int kMaxListedReduction = 64;

// The factor, raised where the listed pages of these stored sizes would take
// more than kMaxListedBytes in matrices of 8-bit grey or BGR (colour).
int listedReduction(int factor, const QVector<QSize> &pages, bool colour);

// The most pixels the viewer shows of a page: a larger page is shown (and
// adjusted) reduced. A3 and legal pages at 600 dpi are shown whole, A4 at
// 1200 dpi at half its size.
inline constexpr qint64 kMaxShownPixels = 72000000;

// Page `index` of the file as the viewer shows it: reduced by the smallest
// whole factor that brings it within kMaxShownPixels. Null when the file
// cannot be read, is refused or memory runs out.
QImage readShownPage(const QString &path, int index);

bool isPictureKind(const QString &suffix);
bool isTiffKind(const QString &suffix);
// "jpg" or "jpeg", as a suffix is written (case-sensitive).
bool isJpegKind(const QString &suffix);
// Kinds whose pages the rotation buttons turn.
bool isRotatableKind(const QString &suffix);

} // namespace kivpages

#endif // PAGEREDUCTION_H
