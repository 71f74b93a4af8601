// PNG decode and encode speed against libpng (simplified API), libspng
// (SPNG_FMT_RGBA8) and stb_image, all from memory in one process. Sets: the
// Rain World room screens (1400 x 800) and palettes (32 x 16) of shared/rwdata
// (ZEL_RWDATA overrides the folder) and generated 1400 x 800 RGBA pictures,
// gradient and noise, plain and interlaced. Every codec decodes the same
// images: one iteration is one full pass over the set, so times read as per
// set and bytes per second as decoded RGBA bytes (the output) per second.
// Each case runs five repetitions and reports their median.
//
// Allocator regime: glibc malloc with its mmap threshold fixed at its largest
// value (32 MiB) and its trim threshold at 1 GiB before anything runs, so
// every codec's image-sized blocks (4.5 MB for a screen) come from the heap
// and are reused. Under the default regime blocks past the dynamic
// mmap threshold are mapped fresh and faulted in page by page on every image,
// which alone makes stb_image look about five times slower. The run prints
// the regime in its context lines.
//
//   ./build/bench/png/png_bench --benchmark_filter=Decode/screens
#include "Engine/assets/image/PngDecoder.h"
#include "Engine/assets/image/PngEncoder.h"
#include "tests/assets/png/PngTestFiles.h"

#include <benchmark/benchmark.h>
#include <png.h>
#if ZEL_BENCH_SPNG
#include <spng.h>
#endif
#if ZEL_BENCH_STB
#include <stb_image.h>
#endif

#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>

namespace {

using Bytes = std::vector<uint8_t>;
// Every decoder makes a new RGBA block per image, as the engine's must.
using Decoder = std::function<bool(const Bytes&)>;

std::filesystem::path RainWorldData() {
  const char* env = std::getenv("ZEL_RWDATA");
  return env ? std::filesystem::path(env) : std::filesystem::path(ZEL_RWDATA_DEFAULT);
}

Bytes ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

std::map<std::string, std::vector<Bytes>> LoadSets() {
  std::map<std::string, std::vector<Bytes>> sets;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(RainWorldData(), ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (it->path().extension() != ".png") continue;
    Bytes file = ReadFile(it->path());
    if (file.size() < 24) continue;
    uint32_t w = Be32(&file[16]), h = Be32(&file[20]);
    if (w == 1400 && h == 800)
      sets["screens"].push_back(std::move(file));
    else if (w == 32 && h == 16)
      sets["palettes"].push_back(std::move(file));
  }
  using zel::test::Pattern;
  for (auto [name, pattern] : {std::pair{"gradient", Pattern::Gradient}, {"noise", Pattern::Noise}}) {
    zel::test::Picture picture = zel::test::MakePicture(1400, 800, 4, pattern, 3);
    sets[std::string(name) + "_plain"].push_back(zel::test::LibpngEncode(picture, {false, -1, 8192, -1}));
    sets[std::string(name) + "_adam7"].push_back(zel::test::LibpngEncode(picture, {true, -1, 8192, -1}));
  }
  return sets;
}

const std::map<std::string, std::vector<Bytes>>& Sets() {
  static const auto sets = LoadSets();
  return sets;
}

bool DecodeZel(const Bytes& file) {
  auto buffer = zel::DecodePng(std::span<const uint8_t>(file), "bench");
  if (!buffer) return false;
  benchmark::DoNotOptimize(buffer->data);
  return true;
}

bool DecodeLibpng(const Bytes& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return false;
  image.format = PNG_FORMAT_RGBA;
  std::unique_ptr<uint8_t[]> rgba(new uint8_t[PNG_IMAGE_SIZE(image)]);
  bool ok = png_image_finish_read(&image, nullptr, rgba.get(), 0, nullptr) != 0;
  benchmark::DoNotOptimize(rgba.get());
  png_image_free(&image);
  return ok;
}

#if ZEL_BENCH_SPNG
bool DecodeSpng(const Bytes& file) {
  spng_ctx* ctx = spng_ctx_new(0);
  size_t size = 0;
  bool ok = spng_set_png_buffer(ctx, file.data(), file.size()) == 0 &&
            spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size) == 0;
  if (ok) {
    std::unique_ptr<uint8_t[]> rgba(new uint8_t[size]);
    ok = spng_decode_image(ctx, rgba.get(), size, SPNG_FMT_RGBA8, 0) == 0;
    benchmark::DoNotOptimize(rgba.get());
  }
  spng_ctx_free(ctx);
  return ok;
}
#endif

#if ZEL_BENCH_STB
bool DecodeStb(const Bytes& file) {
  int w = 0, h = 0, n = 0;
  stbi_uc* pixels = stbi_load_from_memory(file.data(), int(file.size()), &w, &h, &n, 4);
  if (!pixels) return false;
  benchmark::DoNotOptimize(pixels);
  stbi_image_free(pixels);
  return true;
}
#endif

// Decoded RGBA bytes of one pass over the set.
int64_t OutputBytes(const std::vector<Bytes>& files) {
  int64_t total = 0;
  for (const Bytes& file : files) total += int64_t(Be32(&file[16])) * Be32(&file[20]) * 4;
  return total;
}

void RunDecode(benchmark::State& state, const std::vector<Bytes>* files, Decoder decode) {
  for (auto _ : state) {
    for (const Bytes& file : *files) {
      if (!decode(file)) {
        state.SkipWithError("decode failed");
        return;
      }
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * OutputBytes(*files));
  state.counters["images_per_pass"] = double(files->size());
}

enum class Encoder { Zel, LibpngFilter0, LibpngDefault };

// One pass encodes every image of the set. Zel and "libpng_filter0" share the
// engine's settings (filter 0 on every row, zlib's default level);
// "libpng_default" is libpng with its own defaults (adaptive filters).
// Bytes per second count the RGBA bytes encoded.
void RunEncode(benchmark::State& state, const std::vector<Bytes>* files, Encoder encoder) {
  std::vector<std::unique_ptr<zel::PixelBuffer>> buffers;
  std::vector<zel::test::Picture> pictures;
  for (const Bytes& file : *files) {
    buffers.push_back(zel::DecodePng(std::span<const uint8_t>(file), "bench"));
    pictures.push_back({uint32_t(buffers.back()->width), uint32_t(buffers.back()->height), 4,
                        Bytes(buffers.back()->data, buffers.back()->data + buffers.back()->size)});
  }
  auto encode = [&](size_t k) {
    switch (encoder) {
    case Encoder::LibpngFilter0: return zel::test::LibpngEncode(pictures[k], {false, 0, 8192, -1});
    case Encoder::LibpngDefault: return zel::test::LibpngEncode(pictures[k]);
    case Encoder::Zel: break;
    }
    return zel::EncodePng(buffers[k].get(), true);
  };
  for (auto _ : state) {
    for (size_t k = 0; k < files->size(); ++k) {
      Bytes out = encode(k);
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * OutputBytes(*files));
  // Output size over the whole set (after the timed loop), the same for every run.
  size_t total = 0;
  for (size_t k = 0; k < files->size(); ++k) total += encode(k).size();
  state.counters["out_kB_per_image"] = double(total) / double(files->size()) / 1000.0;
}

} // namespace

int main(int argc, char** argv) {
  const bool regimeSet = mallopt(M_MMAP_THRESHOLD, 32 << 20) == 1 && mallopt(M_TRIM_THRESHOLD, 1 << 30) == 1;
  benchmark::AddCustomContext("allocator", regimeSet ? "glibc malloc, M_MMAP_THRESHOLD 32 MiB, M_TRIM_THRESHOLD 1 GiB"
                                                     : "glibc malloc defaults (setting the thresholds failed)");
  benchmark::AddCustomContext("iteration", "one pass over the set; bytes/s are RGBA bytes");
  std::vector<std::pair<std::string, Decoder>> decoders = {{"zel", DecodeZel}, {"libpng", DecodeLibpng}};
#if ZEL_BENCH_SPNG
  decoders.emplace_back("spng", DecodeSpng);
#endif
#if ZEL_BENCH_STB
  decoders.emplace_back("stb", DecodeStb);
#endif
  if (!Sets().count("screens"))
    std::cout << "Rain World data not found at " << RainWorldData() << ": generated images only.\n";
  for (const auto& [set, files] : Sets()) {
    for (const auto& [name, decode] : decoders) {
      benchmark::RegisterBenchmark(("Decode/" + set + "/" + name).c_str(), RunDecode, &files, decode)
          ->Unit(benchmark::kMillisecond)
          ->Repetitions(5)
          ->ReportAggregatesOnly(true);
    }
  }
  if (Sets().count("screens")) {
    for (auto [name, encoder] : {std::pair{"zel", Encoder::Zel},
                                 {"libpng_filter0", Encoder::LibpngFilter0},
                                 {"libpng_default", Encoder::LibpngDefault}}) {
      benchmark::RegisterBenchmark((std::string("Encode/screens/") + name).c_str(), RunEncode,
                                   &Sets().at("screens"), encoder)
          ->Unit(benchmark::kMillisecond)
          ->Repetitions(5)
          ->ReportAggregatesOnly(true);
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
