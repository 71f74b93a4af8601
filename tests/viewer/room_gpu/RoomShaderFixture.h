// The synthetic images of the room-shader pixel test, shared by the test
// application (which uploads them) and the test (which colours them on the
// CPU): a 32 x 16 palette and a fade palette, a 42 x 4 effect-colour image and
// a 1400 x 800 screen of 7 x 4 blocks of 200 pixels, each block one code.
// Rows are given from the top of each image, as files store them.
#pragma once

#include <array>
#include <cstdint>

namespace rain::test {

struct Rgb8 {
  int r = 0, g = 0, b = 0;
};

inline Rgb8 PaletteTexel(int x, int row) {
  if (row == 0 && (x == 4 || x == 5)) return {40, 90, 150}; // deep water, one colour near and far
  return {(x * 7 + row * 29) % 256, (x * 13 + 60 + row * 11) % 256, (200 + 256 - x * 5 + row * 17) % 256};
}
inline Rgb8 FadePaletteTexel(int x, int row) {
  return {(x * 3 + row * 41 + 100) % 256, (x * 19 + row * 5) % 256, (x * 11 + row * 23 + 30) % 256};
}
inline Rgb8 EffectTexel(int x, int row) {
  return {(x * 37 + row * 91) % 256, (x * 11 + row * 53 + 40) % 256, (x * 23 + row * 7 + 90) % 256};
}
// The decal colours of the screen's top row, column x.
inline Rgb8 DecalTexel(int x) { return {(x * 3) % 256, 255 - x, x}; }

constexpr int screenWidth = 1400, screenHeight = 800, blockSize = 200;
constexpr int blockColumns = 7, blockRows = 4;

// The code of block (column, row), row 0 at the top.
inline Rgb8 BlockCode(int column, int row) {
  constexpr std::array<std::array<Rgb8, blockColumns>, blockRows> codes = {{
      // sky; shade facing the viewer at depth 0; sunlit highlight at depth 5; shade facing down at depth 20;
      // effect A half over shade at depth 10; effect B fully over sun at depth 3; a decal of column 3 at depth 12
      {{{255, 255, 255}, {31, 0, 0}, {156, 0, 0}, {21, 0, 0}, {41, 1, 128}, {94, 2, 255}, {73, 8, 252}}},
      // a platform at depth 7; a grime marker at depth 19; the farthest layer; a platform at depth 12;
      // a sunlit platform decal; effect B a fifth over shade at depth 25; a swarm marker
      {{{38, 16, 0}, {50, 4, 0}, {90, 0, 0}, {43, 16, 0}, {161, 24, 250}, {86, 2, 51}, {35, 3, 200}}},
      {{{31, 0, 0}, {31, 0, 0}, {31, 0, 0}, {31, 0, 0}, {31, 0, 0}, {31, 0, 0}, {31, 0, 0}}},
      // under the water
      {{{31, 0, 0}, {150, 0, 0}, {31, 0, 0}, {31, 0, 0}, {31, 0, 0}, {31, 0, 0}, {31, 0, 0}}},
  }};
  return codes[row][column];
}

// The byte-value case: a screen of 10 x 10 blocks (140 x 80 pixels) where
// block k < 90 holds shaded code k + 1, so it shows the palette's shaded row
// 7 - k / 30 at column k % 30; the palette's texel k of those rows holds
// (3k + channel) % 256, so the blocks show every byte value. Without fog
// (column 9 of row 0 is white) a block's colour is its texel's stored value.
constexpr int byteBlocks = 10, byteBlockCodes = 90;
inline Rgb8 ByteTexel(int k) { return {(3 * k) % 256, (3 * k + 1) % 256, (3 * k + 2) % 256}; }
inline Rgb8 BytePaletteTexel(int x, int row) {
  if (row == 0 && x == 9) return {255, 255, 255};
  if (row >= 5 && row <= 7 && x < 30) return ByteTexel((7 - row) * 30 + x);
  return PaletteTexel(x, row);
}
inline Rgb8 ByteScreenTexel(int x, int row) {
  const int k = (row / (screenHeight / byteBlocks)) * byteBlocks + x / (screenWidth / byteBlocks);
  return k < byteBlockCodes ? Rgb8{k + 1, 0, 0} : Rgb8{255, 255, 255};
}

// The uniform values the application sets.
constexpr float fadeFactor = 0.25f;
constexpr int effectA = 3, effectB = 7;
constexpr float waterLevel = 0.3f; // 240 pixels above the bottom edge: the lowest block row is under water

// The real-screen case: the material's values and where it probes.
constexpr float realFadeFactor = 0.3f;
constexpr int realEffectA = 2, realEffectB = 13;
struct RealProbe {
  const char* name;
  float fx, fy;
};
constexpr int realProbeCount = 15;
inline RealProbe RealProbeAt(int i) {
  static const char* names[realProbeCount] = {"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7",
                                              "r8", "r9", "r10", "r11", "r12", "r13", "r14"};
  return {names[i], 0.1f + 0.2f * float(i % 5), 0.2f + 0.3f * float(i / 5)};
}

} // namespace rain::test
