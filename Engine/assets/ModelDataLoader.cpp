// Model entry decoding and the model data of a pack entry (see ModelDataLoader.h).
#include "Engine/assets/ModelDataLoader.h"

#include "Engine/assets/detail/ModelEntry.h"
#include "Engine/assets/pack/Messages.h"
#include "Engine/assets/pack/Resources.h"
#include "Engine/core/Log.h"

#include <memory>

namespace zel::Resources {

namespace detail {

ModelData DecodeModelEntry(std::istream& stream, uint64_t dataOffset, uint32_t size, const std::string& name) {
  char magic[4] = {0, 0, 0, 0};
  // Only the first three bytes are probed. An entry shorter than that is probed with its own
  // length, so a 2-byte entry reads 2 bytes and the third byte of magic stays zero.
  const uint32_t probe = size < 3 ? size : 3;
  // Flags left by an earlier read on the shared stream would make seekg and read fail, so they are
  // cleared first.
  stream.clear();
  stream.seekg(std::streamoff(dataOffset));
  if (probe > 0 && !stream.read(magic, probe)) {
    PrintError(messages::pack::failedToRead);
    return {};
  }
  if (IsEngineModelData(magic, probe)) return ReadModelData(stream, dataOffset, size, name);

  // Any other entry is read whole into one block of `size` bytes and converted as FBX.
  std::unique_ptr<char[]> block(new char[size]);
  stream.seekg(std::streamoff(dataOffset));
  if (size > 0 && !stream.read(block.get(), size)) {
    PrintError(messages::pack::failedToRead);
    return {};
  }
  return ModelDataFromFbx(block.get(), size, true, name);
}

} // namespace detail

ModelData Load_ModelData(const std::filesystem::path& path) {
  OpenedEntry entry;
  if (!OpenEntry(path, entry)) return {};
  ModelData model = detail::DecodeModelEntry(entry.stream, entry.dataOffset, entry.size, entry.normalisedPath);
  entry.stream.close();
  return model;
}

} // namespace zel::Resources
