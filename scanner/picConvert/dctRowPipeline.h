#ifndef DCTROWPIPELINE_H
#define DCTROWPIPELINE_H

// A qpdf pipeline stage that compresses picture rows into DCT (JPEG) data as
// they arrive, so a page is never held a second time as raw rows.

// qpdf: the smart-pointer interface of current releases only.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Pipeline.hh>

#include <memory>

namespace picconv {

class DctRowPipeline : public Pipeline
{
public:
    // components: 1 (grey) or 3 (RGB), 8 bits each.
    DctRowPipeline(Pipeline *next, int width, int height, int components, int quality);
    ~DctRowPipeline() override;

    // Takes whole rows only.
    void write(unsigned char const *data, size_t len) override;
    void finish() override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace picconv

#endif // DCTROWPIPELINE_H
