/*
 * Compresses 8-bit rows into JPEG data with libjpeg as they arrive and passes the compressed bytes
 * on to the next qpdf stage in 64 KB chunks. The constructor wires libjpeg's destination callbacks
 * to Impl through client_data. Compression starts on the first write, and finish ends it. A
 * libjpeg error jumps back into whichever of write or finish is running; that call marks the stage
 * failed and throws. From then on, every later write or finish throws as well.
 */
#include "dctRowPipeline.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <stdexcept>
#include <vector>

namespace picconv {

namespace {
// Size of each block given to next. A full chunk goes on whole, and at the end only the used part
// goes.
constexpr size_t kOutputChunk = 1 << 16;

// libjpeg reports a fatal error by calling error_exit, which must not return.
struct JumpingErrors
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Keeps libjpeg's text so the throw in write or finish can carry it. The cast holds because
// manager is JumpingErrors' first member and info->err points at it.
void jumpOnError(j_common_ptr info)
{
    auto *errors = reinterpret_cast<JumpingErrors *>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}
} // namespace

struct DctRowPipeline::Impl
{
    jpeg_compress_struct info{};
    JumpingErrors errors{};
    jpeg_destination_mgr destination{};
    std::vector<JOCTET> chunk = std::vector<JOCTET>(kOutputChunk);
    Pipeline *next = nullptr;
    size_t rowBytes = 0;
    int quality = 0;
    bool started = false;
    bool failed = false;

    static Impl *of(j_compress_ptr info) { return static_cast<Impl *>(info->client_data); }

    static void startDestination(j_compress_ptr info)
    {
        Impl *self = of(info);
        info->dest->next_output_byte = self->chunk.data();
        info->dest->free_in_buffer = self->chunk.size();
    }

    // Called when the chunk is full. It hands all 65536 bytes to next and resets the buffer, and
    // returning TRUE tells libjpeg there is room again.
    static boolean emptyDestination(j_compress_ptr info)
    {
        Impl *self = of(info);
        self->next->write(self->chunk.data(), self->chunk.size());
        startDestination(info);
        return TRUE;
    }

    static void endDestination(j_compress_ptr info)
    {
        Impl *self = of(info);
        // Counts only the filled bytes. For example, with 1000 bytes still free, 64536 bytes are
        // written.
        const size_t used = self->chunk.size() - info->dest->free_in_buffer;
        if (used > 0)
            self->next->write(self->chunk.data(), used);
    }
};

DctRowPipeline::DctRowPipeline(Pipeline *next, int width, int height, int components, int quality)
    : Pipeline("dct rows", next), d(std::make_unique<Impl>())
{
    d->next = next;
    d->quality = quality;
    // Bytes per row. For example, 2000 pixels of RGB gives 6000, and write checks each len against
    // it.
    d->rowBytes = static_cast<size_t>(width) * static_cast<size_t>(components);
    d->info.err = jpeg_std_error(&d->errors.manager);
    d->errors.manager.error_exit = jumpOnError;
    jpeg_create_compress(&d->info);
    d->info.client_data = d.get();
    d->destination.init_destination = Impl::startDestination;
    d->destination.empty_output_buffer = Impl::emptyDestination;
    d->destination.term_destination = Impl::endDestination;
    d->info.dest = &d->destination;
    d->info.image_width = static_cast<JDIMENSION>(width);
    d->info.image_height = static_cast<JDIMENSION>(height);
    d->info.input_components = components;
    // Any count other than 1 is taken as RGB.
    d->info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
}

DctRowPipeline::~DctRowPipeline()
{
    jpeg_destroy_compress(&d->info);
}

void DctRowPipeline::write(unsigned char const *data, size_t len)
{
    if (d->failed || d->rowBytes == 0 || len % d->rowBytes != 0)
        throw std::runtime_error("dct rows: not whole rows");
    Impl *self = d.get();
    // Nothing with a destructor lives in this frame between setjmp and a jump.
    if (setjmp(self->errors.jump)) {
        self->failed = true;
        throw std::runtime_error(std::string("dct rows: ") + self->errors.message);
    }
    // Defaults are set here rather than in the constructor, and quality comes after them because
    // jpeg_set_defaults resets it.
    if (!self->started) {
        jpeg_set_defaults(&self->info);
        jpeg_set_quality(&self->info, self->quality, TRUE);
        jpeg_start_compress(&self->info, TRUE);
        self->started = true;
    }
    for (size_t at = 0; at < len; at += self->rowBytes) {
        JSAMPROW row = const_cast<JSAMPROW>(data + at);
        jpeg_write_scanlines(&self->info, &row, 1);
    }
}

void DctRowPipeline::finish()
{
    Impl *self = d.get();
    // A finish with no write before it has no picture to close.
    if (self->failed || !self->started)
        throw std::runtime_error("dct rows: incomplete picture");
    if (setjmp(self->errors.jump)) {
        self->failed = true;
        throw std::runtime_error(std::string("dct rows: ") + self->errors.message);
    }
    jpeg_finish_compress(&self->info);
    // next is finished only after jpeg_finish_compress has flushed the last partial chunk through
    // endDestination.
    self->next->finish();
}

} // namespace picconv
