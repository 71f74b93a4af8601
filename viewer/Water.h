// rain::Water: the water of the shown room. One height and one vertical speed
// per water column (ten room pixels wide, two per tile), a damped spring step
// at the viewer's fixed update rate, and the GPU uniform block "waterBuffer"
// that the room material reads: the level and the 140 columns of the screen
// shown.
//
// The block (std140, little-endian, 2260 bytes): level, flag (1.0 or 0.0),
// wave and extra (floats at 0, 4, 8, 12); 140 column entries of 16 bytes from
// offset 16 whose first float is 0.01 x the height of column columnOffset + k;
// a float tail at 2256 that stays 0.
//
// Column indices count from the room's first camera (screen 0), as the
// shown window's offset and the pointer's column do; a room with screens left
// of its first camera starts its columns at a negative index (`firstColumn`),
// so those screens ripple like the others. A window reaching past the last
// column is reported once per update ("index out of bounds in waterlevel
// buffer.") and the entries keep their values; a window starting before the
// first column reads height 0 there, so the surface lies flat.
//
// Known limits: main thread only (the buffer calls are the engine's).
#pragma once

#include "Engine/core/Vector.h"
#include "Engine/vulkan/Buffer.h"

#include <cstdint>
#include <memory>

namespace rain {

struct WaterColumn {
  float height = 0;
  float velocity = 0;
};

class Water {
public:
  static constexpr int shownColumns = 140;
  static constexpr uint32_t blockBytes = 2260;

  struct Block {
    float level = 0;
    float flag = 0;
    float wave = 0;
    float extra = 0;
    struct Entry {
      float height = 0;
      float unused[3] = {};
    } entries[shownColumns];
    float tail = 0;
  };
  static_assert(sizeof(Block) == blockBytes, "the water block is the shader's std140 layout");

  // A zeroed block, uploaded at once.
  Water();
  ~Water();
  Water(const Water&) = delete;
  Water& operator=(const Water&) = delete;

  // The buffer handle, as zel::Material::SetBuffer takes it ("waterBuffer").
  vk::Buffer* GetBuffer() { return &buffer; }
  // Creates the buffer when it has none, then writes the whole block.
  void Upload();
  // Replaces the columns by n at rest, indexed from firstColumn (0 or
  // negative); n <= 0 leaves none (and keeps `sized`).
  void SetColumnCount(int n, int firstColumn = 0);
  void SetParams(float level, float extra, float wave, bool flag, int columnOffset);
  // Adds dv to the velocity of column index; ignored outside the columns.
  void AddImpulse(int index, float dv);
  // Simulate and Upload, when enabled and sized.
  void Update();
  // One spring step over the columns in index order, then the block's entries.
  void Simulate();
  // The surface's height at x (0 to 1 across the screen): the level, moved by
  // the wave parameter over time.
  double Surface(float x) const;
  bool IsBelowSurface(const zel::Vector2& p) const;
  // Whether p lies within `below` under and `above` over the surface, over a
  // column of the array.
  bool IsNearSurface(const zel::Vector2& p, float below, float above) const;

  const Block& GetBlock() const { return block; }
  int GetColumnCount() const { return columnCount; }
  int GetColumnOffset() const { return columnOffset; }
  int GetFirstColumn() const { return firstColumn; }
  // The columns from the first (index firstColumn) on; null while unsized.
  WaterColumn* GetColumns() { return columns.get(); }

  bool enabled = true;
  bool sized = false;

private:
  void FillEntries();

  Block block;
  vk::Buffer buffer;
  int columnOffset = 0;
  int columnCount = 0;
  int firstColumn = 0;
  std::unique_ptr<WaterColumn[]> columns;
};

} // namespace rain
