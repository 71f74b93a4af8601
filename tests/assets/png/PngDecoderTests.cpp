// The PNG decoder against libpng on generated and real images, its scanline
// filters, and its refusal of broken and unsupported files.
#include "Engine/assets/image/PngDecoder.h"
#include "tests/assets/png/PngTestFiles.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace zel::test;

namespace {

// Wraps the vector as a span; the default name "t" is the one the expected error lines below
// quote.
std::unique_ptr<zel::PixelBuffer> Decode(const std::vector<uint8_t>& bytes, const std::string& name = "t") {
  return zel::DecodePng(std::span<const uint8_t>(bytes), name);
}

// Copies all size bytes of a decoded buffer so whole images compare in one EXPECT_EQ.
std::vector<uint8_t> Pixels(const zel::PixelBuffer& b) { return {b.data, b.data + b.size}; }

// The exact line printed when a file gets past the signature check and is still refused; bad or
// missing signatures print code -1 instead.
std::string Corrupt(const std::string& name = "t") {
  return "File '" + name + "' is corrupt or not recognizable. Err Code: -2\n";
}

// Decodes with standard output captured; returns what was printed.
std::string DecodeExpectingFailure(const std::vector<uint8_t>& bytes) {
  // Capture starts before the decode so every line it prints lands in the returned string;
  // EXPECT_EQ rather than ASSERT lets the caller still compare the text.
  testing::internal::CaptureStdout();
  auto result = Decode(bytes);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(result, nullptr);
  return out;
}

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  // A path that cannot be opened yields an empty vector, which is passed on to the decoder as is.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void ExpectDecodesLikeLibpng(const std::vector<uint8_t>& bytes) {
  Picture expected = LibpngDecodeToEngineRgba(bytes);
  // Without this guard, a file libpng cannot read would give an empty expectation to compare
  // against instead of failing here.
  ASSERT_FALSE(expected.samples.empty());
  auto decoded = Decode(bytes);
  ASSERT_NE(decoded, nullptr);
  EXPECT_EQ(Pixels(*decoded), expected.samples);
}

// --- Valid images against libpng -------------------------------------------

struct Geometry {
  uint32_t width, height;
  Pattern pattern;
};

// Parameters are the channel count (1 grey, 2 grey with alpha, 3 RGB, 4 RGBA) and whether the file
// is Adam7 interlaced.
class PngAgainstLibpng : public testing::TestWithParam<std::tuple<unsigned, bool>> {};

// Every colour type, plain and interlaced, each filter on every row (and
// libpng's mix), and the
// IDAT stream in one chunk, in 37-byte chunks and in chunks over 16000 bytes.
TEST_P(PngAgainstLibpng, DecodesLikeLibpng) {
  auto [channels, interlaced] = GetParam();
  const Geometry sizes[] = {
      {1, 1, Pattern::Noise}, {8, 8, Pattern::Gradient}, {37, 23, Pattern::Mixed}, {200, 120, Pattern::Noise}};
  for (const Geometry& g : sizes) {
    Picture picture = MakePicture(g.width, g.height, channels, g.pattern, g.width);
    // Four sizes, six filter choices and three IDAT sizes make 72 encodes and decodes for each
    // parameter pair.
    for (int filter = -1; filter <= 4; ++filter) { // -1: libpng picks per row
      for (size_t idatSize : {size_t(1) << 20, size_t(37), size_t(16001)}) {
        SCOPED_TRACE(testing::Message() << g.width << "x" << g.height << " filter " << filter << " idat " << idatSize);
        std::vector<uint8_t> file = LibpngEncode(picture, {interlaced, filter, idatSize});
        Picture expected = LibpngDecodeToEngineRgba(file);
        ASSERT_FALSE(expected.samples.empty());
        auto decoded = Decode(file);
        ASSERT_NE(decoded, nullptr);
        EXPECT_EQ(decoded->width, int32_t(g.width));
        EXPECT_EQ(decoded->height, int32_t(g.height));
        // Whatever the colour type, output is RGBA with hasAlpha set; only sourceHadAlpha records
        // whether the file carried alpha.
        EXPECT_EQ(decoded->channels, 4);
        EXPECT_TRUE(decoded->hasAlpha);
        EXPECT_EQ(decoded->sourceHadAlpha, channels == 2 || channels == 4);
        EXPECT_EQ(Pixels(*decoded), expected.samples);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ColourTypes, PngAgainstLibpng,
                         testing::Combine(testing::Values(1u, 2u, 3u, 4u), testing::Bool()), [](const auto& param) {
                           return "channels" + std::to_string(std::get<0>(param.param)) +
                                  (std::get<1>(param.param) ? "_adam7" : "_plain");
                         });

// Grey goes into red with green and blue zero, and types without alpha get 255: grey 200 becomes
// {200, 0, 0, 255}, while grey 200 with alpha 17 keeps the 17.
TEST(PngDecoder, ExpandsEachColourTypeToRgba) {
  struct Case {
    unsigned channels;
    std::vector<uint8_t> sample;
    std::vector<uint8_t> rgba;
  } cases[] = {{1, {200}, {200, 0, 0, 255}},
               {2, {200, 17}, {200, 0, 0, 17}},
               {3, {1, 2, 3}, {1, 2, 3, 255}},
               {4, {1, 2, 3, 4}, {1, 2, 3, 4}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channels);
    // SimplePng wraps a 1 x 1 picture of the given channel count and sample bytes into a complete
    // file.
    auto decoded = Decode(SimplePng({1, 1, c.channels, c.sample}));
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(Pixels(*decoded), c.rgba);
  }
}

TEST(PngDecoder, EmptyIdatChunksAndTrailingChunksAreHarmless) {
  Picture picture = MakePicture(5, 4, 3, Pattern::Noise);
  std::vector<uint8_t> stream = Deflate(FilterNoneRows(picture));
  // Around one valid stream the file has a tEXt chunk, an IDAT with no data on each side of the
  // real data, and three stray bytes after IEND; colour type 2 is the 3-channel truecolour of the
  // picture.
  std::vector<uint8_t> file = PngBuilder()
                                  .Signature()
                                  .Ihdr(5, 4, 2)
                                  .Chunk("tEXt", {'a', 0, 'b'})
                                  .Chunk("IDAT", {})
                                  .Idat(stream, 3)
                                  .Chunk("IDAT", {})
                                  .Iend()
                                  .Raw({1, 2, 3})
                                  .Bytes();
  auto decoded = Decode(file);
  ASSERT_NE(decoded, nullptr);
  // The reference is a plain file of the same picture, so the extra chunks and bytes must not
  // change a single output byte.
  EXPECT_EQ(Pixels(*decoded), LibpngDecodeToEngineRgba(SimplePng(picture)).samples);
  EXPECT_FALSE(decoded->sourceHadAlpha);
}

// The PNG standard lets a truecolour image suggest a palette (PLTE in colour
// type 2 or 6); the image decodes as if the chunk were not there.
TEST(PngDecoder, TruecolourImagesWithASuggestedPaletteDecode) {
  for (unsigned channels : {3u, 4u}) {
    SCOPED_TRACE(channels);
    Picture picture = MakePicture(4, 3, channels, Pattern::Noise);
    std::vector<uint8_t> file = PngBuilder()
                                    .Signature()
                                    .Ihdr(4, 3, channels == 3 ? 2 : 6)
                                    .Chunk("PLTE", {10, 20, 30, 40, 50, 60})
                                    .Idat(Deflate(FilterNoneRows(picture)))
                                    .Iend()
                                    .Bytes();
    testing::internal::CaptureStdout();
    auto decoded = Decode(file);
    // Nothing is printed: here the palette is passed over, unlike the paletted-image refusal
    // tested further down.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(Pixels(*decoded), LibpngDecodeToEngineRgba(SimplePng(picture)).samples);
  }
}

// --- Scanline filters ---------------------------------------------------------

TEST(PngUnfilter, PaethTiesAndFirstRowFilters) {
  // One grey channel, two pixels per row. Rows: filtered bytes with the filter first.
  struct Case {
    const char* what;
    std::vector<uint8_t> block; // rows * (1 + 2)
    std::vector<uint8_t> grey;  // expected samples
  } cases[] = {
      // Row 1, second pixel: left 80, above 110, upper-left 100: |p-a| = |p-c| = 10, a wins.
      {"Paeth a before c", {0, 100, 110, 4, 236, 5}, {100, 110, 80, 85}},
      // Left 110, above 80, upper-left 100: |p-b| = |p-c| = 10 < |p-a|, b wins.
      {"Paeth b before c", {0, 100, 80, 4, 10, 5}, {100, 80, 110, 85}},
      {"Up on the first row", {2, 7, 9}, {7, 9}},
      {"Average on the first row adds half the left byte", {3, 7, 9}, {7, 12}},
      {"Average rounds down, without overflow", {0, 255, 255, 3, 0, 1}, {255, 255, 127, 192}},
  };
  // In the last case the second row uses Average: its first byte is 0 + (0 + 255) / 2 = 127, its
  // second 1 + (127 + 255) / 2 = 192. The sum 382 needs more than 8 bits; wrapped to 126 it would
  // give 64. On a first row, missing bytes above count as 0, so Average gives 9 + 7 / 2 = 12.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> block = c.block;
    // Two samples per row, so the row count is half the expected sample count.
    int32_t rows = int32_t(c.grey.size() / 2);
    // The block holds 2 pixels per row of one channel and is rewritten in place.
    ASSERT_TRUE(zel::Unfilter(block, 2, rows, 1));
    // On success the block grows to 4 bytes per sample, expanded to RGBA, so each grey value is
    // read from every fourth byte.
    ASSERT_EQ(block.size(), c.grey.size() * 4);
    for (size_t i = 0; i < c.grey.size(); ++i)
      EXPECT_EQ(block[i * 4], c.grey[i]) << "sample " << i;
  }
}

TEST(PngUnfilter, RefusesBadFilterBytesAndShortBlocks) {
  std::vector<uint8_t> badFilter = {5, 1, 2};
  // 5 lies past the filter types 0 to 4; a refused block keeps its length of 3.
  EXPECT_FALSE(zel::Unfilter(badFilter, 2, 1, 1));
  EXPECT_EQ(badFilter.size(), 3u);
  std::vector<uint8_t> shortBlock = {0, 1, 2, 0, 1};
  // Two rows of one filter byte and two samples need 6 bytes; five are given.
  EXPECT_FALSE(zel::Unfilter(shortBlock, 2, 2, 1));
}

// --- Broken and unsupported files ---------------------------------------------

std::vector<uint8_t> ValidStream(const Picture& p) { return Deflate(FilterNoneRows(p)); }

TEST(PngDecoder, RefusesBrokenFilesWithTheirCode) {
  const Picture rgba = MakePicture(6, 5, 4, Pattern::Noise);
  const std::vector<uint8_t> stream = ValidStream(rgba);
  // A 6 x 5 RGBA file: 8 signature bytes, then a 25-byte IHDR chunk, so the IDAT chunk's 4-byte
  // length field starts at byte 33, which the offsets below rely on.
  const std::vector<uint8_t> valid = SimplePng(rgba);
  auto withIhdr = [&](uint32_t w, uint32_t h, uint8_t colour, uint8_t depth, uint8_t interlace,
                      const std::vector<uint8_t>& idat) {
    return PngBuilder().Signature().Ihdr(w, h, colour, depth, interlace).Idat(idat).Iend().Bytes();
  };
  // Each row is one filter byte plus 6 * 4 samples: 25 bytes, 125 for the five rows.
  std::vector<uint8_t> rows = FilterNoneRows(rgba);

  std::vector<uint8_t> truncatedStream(stream.begin(), stream.begin() + ptrdiff_t(stream.size() / 2));
  std::vector<uint8_t> trailing = stream;
  trailing.insert(trailing.end(), {0, 0, 0});
  std::vector<uint8_t> extraRow = rows;
  // Appending the first 25 bytes adds a sixth row to an image whose header says five.
  extraRow.insert(extraRow.end(), rows.begin(), rows.begin() + 25);
  std::vector<uint8_t> badFilter = rows;
  // Byte 25 begins the second 25-byte row.
  badFilter[25] = 5; // second row's filter byte
  std::vector<uint8_t> wrappedLength = valid;
  wrappedLength[33] = 0xff; // the IDAT length field, now far above 2^31
  std::vector<uint8_t> pastEnd = valid;
  pastEnd[35] = 0xff; // IDAT length now past the end of the file
  // The first 37 bytes stop right after the IDAT length field, before its type.
  std::vector<uint8_t> cutHeader(valid.begin(), valid.begin() + 37);
  // IEND is the last 12 bytes, so dropping 14 also cuts the last two bytes of the IDAT CRC.
  std::vector<uint8_t> cutCrc(valid.begin(), valid.end() - 14);
  std::vector<uint8_t> garbage(40, 0x55);
  // Interlaced 9 x 9 grey needs 100 bytes over its seven passes; give it 95.
  const std::vector<uint8_t> shortInterlaced(95, 0);

  // Only a wrong or empty signature gets code -1; every other refusal ends with the corrupt line
  // and code -2, some after a line naming the reason. PLTE in colour type 0 or 3 is refused,
  // unlike a suggested palette in types 2 and 6.
  struct Case {
    const char* what;
    // The 16-bit case uses width 3 so each row, 1 + 3 * 4 * 2 = 25 bytes, matches the stream and
    // only the depth is at fault. 30000 x 30000 passes the size check that stops 65536 x 65536,
    // but the small stream cannot fill it. The 95 interlaced bytes fall short of 6 + 4 + 4 + 9 +
    // 12 + 25 + 40 = 100 over the seven passes.
    std::vector<uint8_t> file;
    // Everything printed to standard output during the decode, compared exactly.
    std::string printed;
  } cases[] = {
      {"bad signature", {137, 80, 78, 71, 13, 10, 26, 11}, "File 't' is not a recognized type. Err Code: -1\n"},
      {"empty file", {}, "File 't' is not a recognized type. Err Code: -1\n"},
      {"signature only", {137, 80, 78, 71, 13, 10, 26, 10}, Corrupt()},
      {"palette", PngBuilder().Signature().Ihdr(6, 5, 3).Chunk("PLTE", {0, 0, 0}).Idat(stream).Iend().Bytes(),
       "Paletted PNG not supported yet.\n" + Corrupt()},
      {"palette in a grey image", PngBuilder().Signature().Ihdr(6, 5, 0).Chunk("PLTE", {0, 0, 0}).Idat(stream).Iend().Bytes(),
       "Paletted PNG not supported yet.\n" + Corrupt()},
      {"colour type 3 without PLTE", withIhdr(6, 5, 3, 8, 0, stream), "Unsupported PNG colour type 3\n" + Corrupt()},
      {"colour type 5", withIhdr(6, 5, 5, 8, 0, stream), "Unsupported PNG colour type 5\n" + Corrupt()},
      {"16-bit", withIhdr(3, 5, 6, 16, 0, stream), "Only 8-bit PNG supported, this one has bit depth 16\n" + Corrupt()},
      {"no IDAT", PngBuilder().Signature().Ihdr(6, 5, 6).Iend().Bytes(), Corrupt()},
      {"no IHDR", PngBuilder().Signature().Idat(stream).Iend().Bytes(), Corrupt()},
      {"IHDR of 12 bytes", PngBuilder().Signature().Chunk("IHDR", std::vector<uint8_t>(12, 1)).Idat(stream).Bytes(),
       Corrupt()},
      {"zero width", withIhdr(0, 5, 6, 8, 0, stream), Corrupt()},
      {"huge dimensions", withIhdr(65536, 65536, 6, 8, 0, stream),
       "PNG dimensions too large: 65536 x 65536\n" + Corrupt()},
      {"more pixels than the data can hold", withIhdr(30000, 30000, 6, 8, 0, stream), Corrupt()},
      {"truncated IDAT", withIhdr(6, 5, 6, 8, 0, truncatedStream), Corrupt()},
      {"bytes after the zlib stream", withIhdr(6, 5, 6, 8, 0, trailing), Corrupt()},
      {"more image data than the header asks", withIhdr(6, 5, 6, 8, 0, Deflate(extraRow)), Corrupt()},
      {"filter byte 5", withIhdr(6, 5, 6, 8, 0, Deflate(badFilter)), Corrupt()},
      {"not zlib", withIhdr(6, 5, 6, 8, 0, garbage), Corrupt()},
      {"chunk length wraps", wrappedLength, Corrupt()},
      {"chunk longer than the file", pastEnd, Corrupt()},
      {"file ends inside a chunk header", cutHeader, Corrupt()},
      {"file ends inside a CRC", cutCrc, Corrupt()},
      {"short interlaced data", withIhdr(9, 9, 0, 8, 1, Deflate(shortInterlaced)), Corrupt()},
  };
  // Each case must return null and print exactly its text, nothing more.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DecodeExpectingFailure(c.file), c.printed);
  }
}

// --- Entry points -------------------------------------------------------------

TEST(PngDecoder, ReadsARangeOfAStream) {
  const std::vector<uint8_t> png = SimplePng(MakePicture(3, 2, 4, Pattern::Noise));
  std::string packed = "HEADER" + std::string(png.begin(), png.end()) + "TAIL";
  std::istringstream stream(packed);
  // Reads png.size() bytes from offset 6, skipping the "HEADER" prefix and stopping before "TAIL".
  auto decoded = zel::DecodePng(stream, int32_t(png.size()), 6, "entry");
  ASSERT_NE(decoded, nullptr);
  EXPECT_EQ(decoded->width, 3);

  // Refused ranges: a length 10 bytes too long, which runs 6 past the end of the stream;
  // INT32_MAX; a negative length; and an offset at the very end. Each gives null and only the
  // corrupt line under the name passed.
  struct Case {
    int32_t length;
    uint64_t offset;
  } broken[] = {{int32_t(png.size()) + 10, 6}, {INT32_MAX, 6}, {-1, 0}, {int32_t(png.size()), uint64_t(packed.size())}};
  for (const Case& c : broken) {
    SCOPED_TRACE(c.length);
    std::istringstream again(packed);
    testing::internal::CaptureStdout();
    EXPECT_EQ(zel::DecodePng(again, c.length, c.offset, "entry"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), Corrupt("entry"));
  }
}

// One block through images of changing size: each decode leaves exactly its
// own pixels, a larger one after a smaller included; a failure says so.
TEST(PngDecoder, DecodesIntoAKeptBlock) {
  // Reused across decodes; after each one it must hold exactly that image's RGBA bytes, so nothing
  // may remain past the end from a larger earlier image.
  std::vector<uint8_t> block;
  // 140 x 80 RGBA fills 44800 bytes, then 7 x 5 needs only 140, so the block must shrink; the
  // third image grows it again, and the last mixes interlacing with a new shape.
  const struct {
    uint32_t width, height;
    unsigned channels;
    bool interlaced;
  } images[] = {{140, 80, 4, false}, {7, 5, 3, true}, {140, 80, 3, false}, {33, 90, 4, true}};
  for (const auto& image : images) {
    SCOPED_TRACE(std::to_string(image.width) + "x" + std::to_string(image.height));
    const std::vector<uint8_t> png =
        LibpngEncode(MakePicture(image.width, image.height, image.channels, Pattern::Mixed, image.width),
                     {image.interlaced});
    // On success returns the header, whose width and height are checked, while the pixels go into
    // block.
    const auto header = zel::DecodePngInto(std::span<const uint8_t>(png), "t", block);
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(header->width, image.width);
    EXPECT_EQ(header->height, image.height);
    EXPECT_EQ(block, LibpngDecodeToEngineRgba(png).samples);
  }
  std::vector<uint8_t> truncated = SimplePng(MakePicture(4, 3, 4, Pattern::Noise));
  // Dropping 20 bytes removes the 12-byte IEND and the last 8 bytes of the IDAT chunk.
  truncated.resize(truncated.size() - 20);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(zel::DecodePngInto(std::span<const uint8_t>(truncated), "t", block).has_value());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), Corrupt());
}

TEST(PngDecoder, LoadsFilesFromDisk) {
  TempFolder folder;
  const std::string good = (folder.Path() / "good.png").string();
  const std::string bad = (folder.Path() / "bad.png").string();
  const std::vector<uint8_t> png = SimplePng(MakePicture(4, 3, 3, Pattern::Gradient));
  std::ofstream(good, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  // Only the first 40 bytes: the signature, the 25-byte IHDR and 7 bytes into the IDAT chunk.
  std::ofstream(bad, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), 40);

  auto decoded = zel::LoadPngFile(good);
  ASSERT_NE(decoded, nullptr);
  EXPECT_EQ(decoded->height, 3);

  testing::internal::CaptureStdout();
  EXPECT_EQ(zel::LoadPngFile(bad), nullptr);
  EXPECT_EQ(zel::LoadPngFile(folder.Path().string() + "/missing.png"), nullptr);
  // LoadPngFile reports under the name 'Generic Image', quotes included, so Corrupt wraps it in a
  // second pair; a missing file prints only the open failure.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            Corrupt("'Generic Image'") + "Could not open '" + folder.Path().string() + "/missing.png'\n");
}

TEST(PngInflate, WholeStreamsOnly) {
  std::vector<uint8_t> raw(100000);
  for (size_t i = 0; i < raw.size(); ++i)
    raw[i] = uint8_t(i * i >> 3);
  std::vector<uint8_t> stream = Deflate(raw);
  auto whole = zel::InflateBuffer(stream.data(), int32_t(stream.size()));
  ASSERT_TRUE(whole.has_value());
  EXPECT_EQ(*whole, raw);

  // Five bytes short, or one extra byte after the end, both fail: only a complete stream with
  // nothing after it is accepted.
  EXPECT_FALSE(zel::InflateBuffer(stream.data(), int32_t(stream.size() - 5)).has_value());
  stream.push_back(0);
  EXPECT_FALSE(zel::InflateBuffer(stream.data(), int32_t(stream.size())).has_value());

  // IDAT pieces out of order in the file, and one outside it.
  std::vector<uint8_t> file = {9, 9};
  // Drops the extra 0 pushed above, restoring the valid stream.
  stream.pop_back();
  // The file is two filler bytes, then the stream from byte 10 on, then its first 10 bytes.
  file.insert(file.end(), stream.begin() + 10, stream.end());
  file.insert(file.end(), stream.begin(), stream.begin() + 10);
  const uint32_t tail = uint32_t(stream.size() - 10);
  // Each piece is {offset, length} into the file; list order, not file order, sets the joined
  // order, so the head at offset 2 + tail comes first.
  std::vector<zel::PngIdatChunk> idats = {{2 + tail, 10}, {2, tail}};
  auto joined = zel::InflateIdat(idats, file.data(), int32_t(file.size()));
  ASSERT_TRUE(joined.has_value());
  EXPECT_EQ(*joined, raw);
  // A piece starting on the last byte and claiming two runs one past the file, which fails the
  // whole join.
  idats.push_back({uint32_t(file.size()) - 1, 2});
  EXPECT_FALSE(zel::InflateIdat(idats, file.data(), int32_t(file.size())).has_value());
  // An empty list gives an engaged, empty result rather than a failure.
  EXPECT_TRUE(zel::InflateIdat({}, file.data(), int32_t(file.size()))->empty());
}

TEST(PngDecoder, FixturesDecodeLikeLibpng) {
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(DataFolder() / "png")) {
    if (entry.path().extension() != ".png") continue;
    SCOPED_TRACE(entry.path().string());
    ExpectDecodesLikeLibpng(ReadBytes(entry.path()));
    ++files;
  }
  // The fixture folder must hold exactly six .png files; other extensions are skipped.
  EXPECT_EQ(files, 6);
}

// --- Real data ------------------------------------------------------------------

TEST(PngDecoder, RainWorldImagesDecodeLikeLibpng) {
  // Without the real image set the test is skipped, but when the CI variable is set it fails, so
  // such a run cannot pass without the data.
  if (RainWorldData().empty()) {
    if (std::getenv("CI") != nullptr) FAIL() << "Rain World data not found (shared/rwdata)";
    GTEST_SKIP() << "Rain World data not found (shared/rwdata)";
  }
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(RainWorldData())) {
    if (entry.path().extension() != ".png") continue;
    SCOPED_TRACE(entry.path().string());
    ExpectDecodesLikeLibpng(ReadBytes(entry.path()));
    ++files;
  }
  // At least one file must be found, so an empty folder does not pass.
  EXPECT_GT(files, 0);
}

} // namespace
