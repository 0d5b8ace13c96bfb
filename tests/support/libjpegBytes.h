#ifndef LIBJPEGBYTES_H
#define LIBJPEGBYTES_H

// A JPEG written by libjpeg in memory, in layouts Qt's and OpenCV's writers
// do not make (CMYK, 4:4:4, arithmetic coding, restart markers). Encoding
// rows held in memory does not fail: libjpeg's own error handler (which
// ends the process) is enough here.
#include <QByteArray>
#include <QSize>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <jpeglib.h>

// Rows of `components` samples a pixel in `space`, given by `row(y)`;
// `adjust` changes libjpeg's defaults (quality 90) before it starts.
inline QByteArray libjpegBytes(QSize size, int components, J_COLOR_SPACE space,
                               const std::function<const JSAMPLE *(int y)> &row,
                               const std::function<void(jpeg_compress_struct &)> &adjust = {})
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    unsigned char *out = nullptr;
    unsigned long bytes = 0;
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &out, &bytes);
    info.image_width = JDIMENSION(size.width());
    info.image_height = JDIMENSION(size.height());
    info.input_components = components;
    info.in_color_space = space;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    if (adjust)
        adjust(info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW line = const_cast<JSAMPROW>(row(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    const QByteArray jpeg(reinterpret_cast<const char *>(out), int(bytes));
    std::free(out);
    return jpeg;
}

#endif // LIBJPEGBYTES_H
