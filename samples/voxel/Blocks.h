// The voxel sample's block registry: which block id means what. Ids are
// 16-bit; the table is built once at set-up (before any task starts) and only
// read afterwards, so it takes no lock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quarnite {

// How a block is drawn: 0 nothing (air), 1 a unit cube (the only solid model);
// other values have no meaning and the mesher reports them.
enum class BlockModel : uint8_t { None = 0, Block = 1 };

struct Block {
  BlockModel model = BlockModel::Block;
  uint16_t id = 0;
  std::string name;

  Block() = default;
  Block(uint16_t id_, BlockModel model_, std::string name_) : model(model_), id(id_), name(std::move(name_)) {}
};

// The table: blockTable[id] for every id below blockCount.
extern Block* blockTable;
extern uint16_t blockCount;

// Builds the sample's table: (0, None, "air"), (1, Block, "stone").
void RegisterBlocks();
// Builds a table from definitions: count = largest id + 1; an id without a
// definition keeps (model 1, id 0, empty name). The previous table stays
// allocated (readers on other threads may still hold its entries).
void BuildBlockTable(const std::vector<Block>& definitions);

// The entry for the id; an id not below the count logs
// "Requested block out of range! returning air instead." and gives entry 0
// (a built-in air entry while no table exists).
const Block* GetBlock(uint16_t id);
inline bool IsSolid(const Block* block) { return block->model == BlockModel::Block; }

} // namespace quarnite
