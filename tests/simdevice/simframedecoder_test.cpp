// The simulated device's own frame code: golden bytes, reassembly from any
// segmentation, noise, broken frames.
#include "simframe.h"
#include "simframedecoder.h"

#include <gtest/gtest.h>

using kivsim::SimFrameDecoder;
using kivsim::SimReceivedFrame;
namespace simframe = kivsim::simframe;

namespace {

// The state request's exact frame bytes, which encode(0x0006, 0, "{}") must reproduce. The literal
// is split in two only in the source text.
const QByteArray kStateRequest = QByteArray::fromHex("aa551000000006000000020" "07b7d55aa");

} // namespace

TEST(SimFrame, EncodesTheStateRequestGoldenBytes)
{
    // Each case fixes the exact output, so any change to the header layout or to how JSON is
    // encoded fails here.
    EXPECT_EQ(simframe::encode(0x0006, 0, "{}"), kStateRequest);
    EXPECT_EQ(simframe::encode(0x0006, 1, "{}"), QByteArray::fromHex("aa551000000006000100020084" "8255aa"));
    EXPECT_EQ(simframe::encode(0x0010, 0, QByteArray()), QByteArray::fromHex("aa550e0000001000000000" "0055aa"));
}

TEST(SimFrame, RefusesJsonTooLongForItsLengthField)
{
    // The refusal comes back as an empty array, never a shortened frame.
    EXPECT_TRUE(simframe::encode(0x0006, 0, QByteArray(70000, 'x')).isEmpty());
}

TEST(SimFrameDecoder, ReassemblesFramesFedByteByByte)
{
    const QByteArray file(3000, '\x5a');
    const QByteArray stream = kStateRequest + simframe::encode(0x0200, 1, "{\"Copies\":1}", file);
    // Feeding one byte per call splits every field and frame boundary across calls, so the decoder
    // has to carry its partial state from one feed to the next.
    SimFrameDecoder decoder;
    for (char c : stream)
        decoder.feed(&c, 1);

    ASSERT_TRUE(decoder.hasFrame());
    const SimReceivedFrame state = decoder.takeFrame();
    EXPECT_TRUE(state.isValid());
    EXPECT_EQ(state.type, 0x0006);
    EXPECT_EQ(state.json, QByteArray("{}"));
    ASSERT_TRUE(decoder.hasFrame());
    const SimReceivedFrame print = decoder.takeFrame();
    EXPECT_TRUE(print.isValid());
    EXPECT_EQ(print.encoding, 1);
    // The frame was encoded with encoding 1, and json must come back as the original text.
    EXPECT_EQ(print.json, QByteArray("{\"Copies\":1}")); // decoded
    EXPECT_EQ(print.fileSize, 3000);
    EXPECT_EQ(print.fileBytes, file); // request file bytes are never complemented
    // fileSha256 holds the digest as hex text, hence the toHex.
    EXPECT_EQ(print.fileSha256, QCryptographicHash::hash(file, QCryptographicHash::Sha256).toHex());
    EXPECT_FALSE(decoder.hasFrame());
    EXPECT_TRUE(decoder.isIdle());
}

TEST(SimFrameDecoder, DecodesTwoFramesInOneBuffer)
{
    SimFrameDecoder decoder;
    decoder.feed(kStateRequest + simframe::encode(0x0004, 0, "{\"Keywords\":\"GetConfig\"}"));
    ASSERT_TRUE(decoder.hasFrame());
    EXPECT_EQ(decoder.takeFrame().type, 0x0006);
    ASSERT_TRUE(decoder.hasFrame());
    EXPECT_EQ(decoder.takeFrame().json, QByteArray("{\"Keywords\":\"GetConfig\"}"));
}

TEST(SimFrameDecoder, SkipsNoiseIncludingAStrayMagicByte)
{
    SimFrameDecoder decoder;
    // The noise holds 0xaa bytes, so the decoder must discard a false start and scan again; all
    // five bytes count as noise before the real frame.
    decoder.feed(QByteArray::fromHex("12aa00aaaa") + kStateRequest);
    ASSERT_TRUE(decoder.hasFrame());
    const SimReceivedFrame f = decoder.takeFrame();
    EXPECT_TRUE(f.isValid());
    EXPECT_EQ(f.noiseBytesBefore, 5);
}

TEST(SimFrameDecoder, ReportsBrokenFramesAndRecovers)
{
    QByteArray badTrailer = kStateRequest;
    // Changing only the last byte leaves the header valid and breaks the trailer alone.
    badTrailer[badTrailer.size() - 1] = '\x55';
    QByteArray shortTotal = kStateRequest;
    shortTotal[2] = '\x0f'; // 15 < 14 + J

    SimFrameDecoder decoder;
    // The three frames come in one buffer. Each broken one must be reported as a frame carrying an
    // error, and the good frame after them must still be found.
    decoder.feed(badTrailer + shortTotal + kStateRequest);
    ASSERT_TRUE(decoder.hasFrame());
    EXPECT_EQ(decoder.takeFrame().error, QStringLiteral("wrong trailer"));
    ASSERT_TRUE(decoder.hasFrame());
    EXPECT_FALSE(decoder.takeFrame().isValid());
    // The loop takes however many frames the broken total yields and keeps only the last.
    SimReceivedFrame last;
    while (decoder.hasFrame())
        last = decoder.takeFrame();
    EXPECT_TRUE(last.isValid());
    EXPECT_EQ(last.type, 0x0006);
}

TEST(SimFrameDecoder, AnOversizedFrameIsFatalWithoutBuffering)
{
    // The header declares 0xC0000000 bytes, far beyond the 1024 passed in, and only 102 bytes
    // follow. The decoder must turn fatal from the header alone and produce no frame.
    SimFrameDecoder decoder(1024);
    decoder.feed(simframe::header(0xC0000000u, 0x0200, 0, 2) + "{}" + QByteArray(100, '\0'));
    EXPECT_TRUE(decoder.isFatal());
    EXPECT_FALSE(decoder.hasFrame());
}
