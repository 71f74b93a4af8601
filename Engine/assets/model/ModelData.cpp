// The in-memory model and the "Z3D" writer and bounded reader (see ModelData.h).
#include "Engine/assets/model/ModelData.h"

#include "Engine/assets/model/Messages.h"
#include "Engine/core/ByteWriter.h"
#include "Engine/core/Log.h"

#include <cstring>
#include <memory>
#include <utility>

namespace zel {

namespace msg = messages::model;

namespace {

constexpr uint64_t headerBytes = 8;    // "Z3D", fill byte, unused uint32
constexpr uint64_t emptyRecordBytes = 5; // wideIndices byte and indexCount
constexpr uint32_t widestNarrowCount = 65535;

void PutLE32(BinaryWriter& writer, uint32_t value) {
  const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
  writer.Write(bytes, 4);
}

uint32_t GetLE32(const uint8_t* bytes) {
  return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// Reads from the stream within the data's size; every read is checked
// against what is left before anything is allocated for it.
class BoundedReader {
public:
  BoundedReader(std::istream& stream_, uint64_t size_) : stream(stream_), left(size_) {}

  uint64_t Left() const { return left; }
  bool Read(void* out, uint64_t count) {
    if (count > left) return false;
    if (count > 0 && !stream.read(static_cast<char*>(out), std::streamsize(count))) {
      streamFailed = true;
      return false;
    }
    left -= count;
    return true;
  }
  bool Read32(uint32_t& value) {
    uint8_t bytes[4];
    if (!Read(bytes, 4)) return false;
    value = GetLE32(bytes);
    return true;
  }
  bool StreamFailed() const { return streamFailed; }

private:
  std::istream& stream;
  uint64_t left;
  bool streamFailed = false;
};

ModelData Refuse(const std::string& name, const char* reason) {
  PrintError(msg::corruptPrefix + name + msg::corruptMiddle + reason);
  return {};
}

} // namespace

ModelMeshData::~ModelMeshData() {
  if (!verticesTaken) delete[] vertices;
  if (!indicesTaken) delete[] indices;
}

uint8_t* ModelMeshData::TakeVertices() {
  verticesTaken = true;
  return vertices;
}

uint32_t* ModelMeshData::TakeIndices() {
  indicesTaken = true;
  return indices;
}

ModelData::ModelData(ModelData&& other) noexcept
    : meshCount(std::exchange(other.meshCount, 0)), meshes(std::exchange(other.meshes, nullptr)) {}

ModelData& ModelData::operator=(ModelData&& other) noexcept {
  if (this == &other) return *this;
  delete[] meshes;
  meshCount = std::exchange(other.meshCount, 0);
  meshes = std::exchange(other.meshes, nullptr);
  return *this;
}

ModelData::~ModelData() { delete[] meshes; }

void ModelData::Allocate(uint32_t count) {
  delete[] meshes;
  meshes = count > 0 ? new ModelMeshData[count] : nullptr;
  meshCount = count;
}

bool IsEngineModelData(const void* firstBytes, uint64_t size) {
  return size >= 3 && std::memcmp(firstBytes, "Z3D", 3) == 0;
}

void WriteModelData(BinaryWriter& writer, const ModelData& model, const uint64_t& position) {
  if (position != modelSeekNone) writer.Seek(position);
  const uint8_t header[headerBytes] = {'Z', '3', 'D', 0, 0, 0, 0, 0};
  writer.Write(header, headerBytes);
  PutLE32(writer, model.meshCount);
  for (uint32_t m = 0; m < model.meshCount; ++m) {
    const ModelMeshData& mesh = model.meshes[m];
    if (mesh.vertices == nullptr || mesh.indices == nullptr) {
      const uint8_t empty[emptyRecordBytes] = {0, 0, 0, 0, 0};
      writer.Write(empty, emptyRecordBytes);
      continue;
    }
    // 16-bit storage when the count allows it; an index value past 16 bits
    // (never made by the converter, whose indices stay below the count) would
    // be cut, so such a mesh is stored wide.
    bool wide = mesh.indexCount > widestNarrowCount;
    for (uint32_t i = 0; i < mesh.indexCount && !wide; ++i)
      wide = mesh.indices[i] > widestNarrowCount;
    const uint8_t wideByte = wide ? 1 : 0;
    writer.Write(&wideByte, 1);
    PutLE32(writer, mesh.indexCount);
    if (mesh.indexCount == 0) continue;
    PutLE32(writer, mesh.vertexCount);
    if (wide) {
      std::unique_ptr<uint8_t[]> bytes(new uint8_t[uint64_t(mesh.indexCount) * 4]);
      for (uint32_t i = 0; i < mesh.indexCount; ++i) {
        const uint32_t v = mesh.indices[i];
        uint8_t* at = bytes.get() + uint64_t(i) * 4;
        at[0] = uint8_t(v), at[1] = uint8_t(v >> 8), at[2] = uint8_t(v >> 16), at[3] = uint8_t(v >> 24);
      }
      writer.Write(bytes.get(), uint64_t(mesh.indexCount) * 4);
    } else {
      std::unique_ptr<uint8_t[]> bytes(new uint8_t[uint64_t(mesh.indexCount) * 2]);
      for (uint32_t i = 0; i < mesh.indexCount; ++i) {
        const uint32_t v = mesh.indices[i];
        bytes[uint64_t(i) * 2] = uint8_t(v);
        bytes[uint64_t(i) * 2 + 1] = uint8_t(v >> 8);
      }
      writer.Write(bytes.get(), uint64_t(mesh.indexCount) * 2);
    }
    writer.Write(mesh.vertices, uint64_t(mesh.vertexCount) * modelVertexBytes);
  }
}

ModelData ReadModelData(std::istream& stream, const uint64_t& position, const uint64_t& size,
                        const std::string& name) {
  if (position != modelSeekNone) {
    stream.clear();
    stream.seekg(std::streamoff(position));
  }
  BoundedReader in(stream, size);
  uint8_t header[headerBytes];
  uint32_t meshCount = 0;
  if (!in.Read(header, headerBytes) || !in.Read32(meshCount))
    return Refuse(name, in.StreamFailed() ? msg::streamFailed : msg::truncatedHeader);
  if (meshCount > in.Left() / emptyRecordBytes) return Refuse(name, msg::meshCountTooLarge);

  ModelData model;
  model.Allocate(meshCount);
  for (uint32_t m = 0; m < meshCount; ++m) {
    ModelMeshData& mesh = model.meshes[m];
    uint8_t wideByte = 0;
    uint32_t indexCount = 0;
    if (!in.Read(&wideByte, 1) || !in.Read32(indexCount))
      return Refuse(name, in.StreamFailed() ? msg::streamFailed : msg::recordPastEnd);
    if (indexCount == 0) continue;
    uint32_t vertexCount = 0;
    if (!in.Read32(vertexCount)) return Refuse(name, in.StreamFailed() ? msg::streamFailed : msg::recordPastEnd);
    const uint64_t indexWidth = (wideByte & 1) != 0 ? 4 : 2;
    const uint64_t indexBytes = uint64_t(indexCount) * indexWidth;
    const uint64_t vertexBytes = uint64_t(vertexCount) * modelVertexBytes;
    if (indexBytes > in.Left() || vertexBytes > in.Left() - indexBytes) return Refuse(name, msg::recordPastEnd);

    std::unique_ptr<uint8_t[]> raw(new uint8_t[indexBytes]);
    if (!in.Read(raw.get(), indexBytes)) return Refuse(name, msg::streamFailed);
    std::unique_ptr<uint32_t[]> indices(new uint32_t[indexCount]);
    for (uint32_t i = 0; i < indexCount; ++i) {
      const uint8_t* at = raw.get() + uint64_t(i) * indexWidth;
      indices[i] = indexWidth == 4 ? GetLE32(at) : uint32_t(at[0]) | uint32_t(at[1]) << 8;
      if (indices[i] >= vertexCount) return Refuse(name, msg::indexPastVertices);
    }
    std::unique_ptr<uint8_t[]> vertices(new uint8_t[vertexBytes]);
    if (!in.Read(vertices.get(), vertexBytes)) return Refuse(name, msg::streamFailed);
    mesh.indices = indices.release();
    mesh.indexCount = indexCount;
    mesh.vertices = vertices.release();
    mesh.vertexCount = vertexCount;
  }
  return model;
}

} // namespace zel
