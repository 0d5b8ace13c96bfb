#ifndef JPEGOUTPUT_H
#define JPEGOUTPUT_H

// What a JPEG file can hold, asked by every path that writes a page as JPEG
// (a JPEG file, a PDF's DCT picture, a turned page, the ID-card join) before
// it decodes the page: libjpeg refuses a larger side only once the whole
// page has been decoded and handed to it, which for a page within the page
// cap takes most of a minute and of a gigabyte.

#include <QSize>
#include <QString>

namespace picconv {

// Why a page of this size cannot be written as JPEG ("W x H pixels; JPEG
// allows at most 65500 pixels a side"); empty when it can.
QString jpegOutputRefusal(const QSize &size);

} // namespace picconv

#endif // JPEGOUTPUT_H
