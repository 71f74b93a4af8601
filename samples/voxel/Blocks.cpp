// Block table construction and lookup.
#include "samples/voxel/Blocks.h"

#include "Engine/core/Log.h"
#include "samples/voxel/Messages.h"

#include <algorithm>

namespace quarnite {

// Replaced wholesale by BuildBlockTable; null and blockCount 0 until the first build.
Block* blockTable = nullptr;
uint16_t blockCount = 0;

void BuildBlockTable(const std::vector<Block>& definitions) {
  uint16_t largest = 0;
  for (const Block& b : definitions)
    largest = std::max(largest, b.id);
  // Ids need not be contiguous: ids 0 and 5 give 6 entries, with 1 to 4 default-constructed, and
  // no definitions give 0.
  const uint16_t count = definitions.empty() ? 0 : static_cast<uint16_t>(largest + 1);
  Block* table = new Block[count];
  for (uint16_t j = 0; j < count; ++j) {
    // The first match wins, so a duplicate id keeps its earliest definition.
    const auto found = std::find_if(definitions.begin(), definitions.end(), [j](const Block& b) { return b.id == j; });
    if (found != definitions.end()) table[j] = *found;
  }
  blockTable = table;
  blockCount = count;
}

void RegisterBlocks() { BuildBlockTable({Block(0, BlockModel::None, "air"), Block(1, BlockModel::Block, "stone")}); }

const Block* GetBlock(uint16_t id) {
  if (id >= blockCount) {
    static const Block air(0, BlockModel::None, "air");
    zel::PrintError(messages::blockOutOfRange);
    // Entry 0 answers for any out-of-range id, whatever id 0 was defined as.
    return blockCount > 0 ? &blockTable[0] : &air;
  }
  return &blockTable[id];
}

} // namespace quarnite
