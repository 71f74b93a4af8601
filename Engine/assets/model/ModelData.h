// Engine model data: the in-memory model (zel::ModelData, one
// zel::ModelMeshData per mesh, 32-byte default-layout vertices and 32-bit
// indices), the conversion of FBX file bytes into it, and the "Z3D" format
// the pack builder stores models in. All integers little-endian:
//
//   "Z3D", a fill byte, uint32 (unused), uint32 meshCount, then per mesh:
//   uint8 wideIndices (1: uint32 indices, 0: uint16), uint32 indexCount, and
//   when indexCount is not 0: uint32 vertexCount, the indices, vertexCount x 32
//   vertex bytes. A record with indexCount 0 is an empty mesh (5 bytes).
//
// The writer stores 16-bit indices whenever indexCount is below 65536 and no
// index value needs more (the converter's indices are always below the vertex
// count, which never exceeds the index count, so for its models the count
// alone decides). The reader checks every count against the data's size and
// every index against its mesh's vertex count, and gives an empty model after
// one error line on any violation: a pack entry is untrusted input.
//
// Arrays come from new[]; a mesh frees those it still holds when destroyed,
// unless they were handed over with TakeVertices / TakeIndices.
// Everything here runs on any thread and shares no state.
#pragma once

#include <cstdint>
#include <istream>
#include <string>

namespace zel {

class BinaryWriter;

inline constexpr uint32_t modelVertexBytes = 32;
inline constexpr uint64_t modelSeekNone = ~uint64_t(0);

struct ModelMeshData {
  bool verticesTaken = false;
  bool indicesTaken = false;
  uint8_t* vertices = nullptr; // vertexCount x 32 bytes
  uint32_t* indices = nullptr; // indexCount values
  uint32_t vertexCount = 0;
  uint32_t indexCount = 0;

  ModelMeshData() = default;
  ModelMeshData(const ModelMeshData&) = delete;
  ModelMeshData& operator=(const ModelMeshData&) = delete;
  ~ModelMeshData();

  // Hands the array over: the mesh no longer frees it.
  uint8_t* TakeVertices();
  uint32_t* TakeIndices();
};

struct ModelData {
  uint32_t meshCount = 0;
  ModelMeshData* meshes = nullptr; // meshCount entries (new[]), or null

  ModelData() = default;
  ModelData(const ModelData&) = delete;
  ModelData& operator=(const ModelData&) = delete;
  ModelData(ModelData&& other) noexcept;
  ModelData& operator=(ModelData&& other) noexcept;
  ~ModelData();

  // Replaces the meshes with `count` empty ones.
  void Allocate(uint32_t count);
};

// Converts FBX file bytes (polygons triangulated first; lines and points are
// dropped). Each mesh of the scene, in the scene's order, becomes one model
// mesh of unrolled corners: position, normal (zero when the file has none)
// and first texture coordinate set (zero when none). deduplicate merges
// byte-equal vertices. Bytes that are not a readable FBX file give an empty
// model after an error line naming `name`.
ModelData ModelDataFromFbx(const void* data, const uint32_t& size, const bool& deduplicate,
                           const std::string& name = "");

// Writes the model at the writer's position, or at `position` unless it is
// modelSeekNone.
void WriteModelData(BinaryWriter& writer, const ModelData& model, const uint64_t& position);

// Reads one model from the stream at its position, or at `position` unless
// it is modelSeekNone. `size` is the number of bytes the data may occupy
// (the pack entry's size); `name` is used in the error line.
ModelData ReadModelData(std::istream& stream, const uint64_t& position, const uint64_t& size,
                        const std::string& name = "");

// True when the data starts with the text "Z3D" (engine model data).
bool IsEngineModelData(const void* firstBytes, uint64_t size);

} // namespace zel
