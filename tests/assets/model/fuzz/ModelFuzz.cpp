// libFuzzer entry for the engine model data reader: any bytes must give a
// model or an empty one, never a crash, a hang or an out-of-bounds access.
// A model that is read must hold only indices below its vertex counts, and
// writing it and reading it back must give the same model.
#include "Engine/assets/model/ModelData.h"
#include "Engine/core/ByteWriter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

namespace {
[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "model_fuzzer: %s\n", what);
  std::abort();
}

bool SameMesh(const zel::ModelMeshData& a, const zel::ModelMeshData& b) {
  if (a.indexCount != b.indexCount || a.vertexCount != b.vertexCount) return false;
  if (a.indexCount == 0) return true;
  return std::memcmp(a.indices, b.indices, uint64_t(a.indexCount) * 4) == 0 &&
         std::memcmp(a.vertices, b.vertices, uint64_t(a.vertexCount) * zel::modelVertexBytes) == 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Trailing bytes stand for the pack's next entry: the reader must stop at the size.
  std::istringstream stream(std::string(reinterpret_cast<const char*>(data), size) + "NEXT");
  const zel::ModelData model = zel::ReadModelData(stream, zel::modelSeekNone, size, "fuzz");
  for (uint32_t m = 0; m < model.meshCount; ++m) {
    const zel::ModelMeshData& mesh = model.meshes[m];
    for (uint32_t i = 0; i < mesh.indexCount; ++i)
      if (mesh.indices[i] >= mesh.vertexCount) Fail("an index past the vertices was accepted");
  }
  if (model.meshCount == 0) return 0;

  zel::BinaryWriter writer(uint64_t(256));
  zel::WriteModelData(writer, model, zel::modelSeekNone);
  std::istringstream again(std::string(reinterpret_cast<const char*>(writer.Data()), writer.Size()));
  const zel::ModelData back = zel::ReadModelData(again, zel::modelSeekNone, writer.Size(), "fuzz round trip");
  if (back.meshCount != model.meshCount) Fail("round trip changed the mesh count");
  for (uint32_t m = 0; m < model.meshCount; ++m)
    if (!SameMesh(model.meshes[m], back.meshes[m])) Fail("round trip changed a mesh");
  return 0;
}
