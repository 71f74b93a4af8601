// zel::Mesh::ToVertexStructure and zel::Mesh::CalcIndices: the two mesh
// operations that rebuild vertex data instead of storing it. Layouts are
// walked by the sum of their attribute sizes, never by their declared
// stride (the stride may include padding the attributes do not name).
#include "Engine/core/Log.h"
#include "Engine/render/Mesh.h"
#include "Engine/render/detail/Messages.h"
#include "Engine/render/geometry/VertexMerge.h"

#include <cstring>
#include <string>

namespace zel {

namespace msg = messages::render;

namespace {

// A layout's step is the sum of its attribute sizes, independent of any stride it declares.
unsigned AttributeBytes(const VertexStructure& layout) {
  unsigned sum = 0;
  for (VertexAttribute id : layout.attributes)
    sum += VertexAttributeSize(id);
  return sum;
}

void ReportIndexPast(const char* context, uint64_t position, uint64_t value, uint64_t vertexCount) {
  PrintError(std::string(context) + msg::conversionIndexPrefix + std::to_string(position) +
             msg::indexPastVerticesMiddle + std::to_string(value) + msg::indexPastVerticesCount +
             std::to_string(vertexCount) + msg::conversionIndexSuffix);
}

// One entry per target attribute, in target order; a length of bytes is either copied from
// sourceOffset or zero-filled.
struct CopyRecord {
  int32_t sourceOffset; // -1: the source has no such attribute
  uint8_t length;
};

} // namespace

// Without data or indices the result carries a copy of the target layout and its step as stride,
// but no vertices, and stays empty.
sptr<Mesh*> Mesh::ToVertexStructure(const VertexStructure& target) const {
  PrintError(msg::toVertexStructureUnsafe);
  if (!keepData) {
    PrintError(msg::toVertexStructureWithoutData);
    return {};
  }
  const VertexStructure& source = structure != nullptr ? *structure : DefaultVertexStructure;
  const unsigned sourceStep = AttributeBytes(source);
  const unsigned targetStep = AttributeBytes(target);

  sptr<Mesh*> result(new Mesh());
  if (vertexData == nullptr || indices == nullptr || vertexCount <= 0 || indexCount == 0) {
    result->structure = new VertexStructure(target);
    result->stride = static_cast<uint16_t>(targetStep);
    return result;
  }
  // Equal layouts skip the rebuild; the assignment copies the data and applies it.
  if (source == target) {
    *result = *this;
    return result;
  }
  // The copy reads sourceStep bytes at every index; the data holds stride bytes per vertex.
  if (sourceStep > stride) {
    PrintError(msg::toVertexStructureStepPrefix + std::to_string(sourceStep) + msg::toVertexStructureStepMiddle +
               std::to_string(stride) + msg::toVertexStructureStepSuffix);
    return {};
  }
  const unsigned* list = indices.Get();
  // All indices are checked before any allocation, so a failure leaves nothing to free.
  for (unsigned k = 0; k < indexCount; ++k) {
    if (list[k] >= unsigned(vertexCount)) {
      ReportIndexPast(msg::toVertexStructureContext, k, list[k], uint64_t(vertexCount));
      return {};
    }
  }

  std::vector<CopyRecord> records;
  records.reserve(target.attributes.size());
  for (VertexAttribute id : target.attributes) {
    const int at = source.Find(id);
    if (at < 0)
      records.push_back({-1, VertexAttributeSize(id)});
    else
      records.push_back({source.OffsetOf(id), VertexAttributeSize(id)});
  }

  // The output has one vertex per index, e.g. 36 indices at a target step of 32 give 1152 bytes;
  // vertices shared by several indices are duplicated.
  auto* out = new uint8_t[size_t(indexCount) * targetStep];
  uint8_t* write = out;
  const uint8_t* data = vertexData.Get();
  for (unsigned n = 0; n < indexCount; ++n) {
    const uint8_t* vertex = data + size_t(list[n]) * sourceStep;
    for (const CopyRecord& record : records) {
      if (record.sourceOffset < 0)
        std::memset(write, 0, record.length);
      else
        std::memcpy(write, vertex + record.sourceOffset, record.length);
      write += record.length;
    }
  }
  // The identity index list keeps the unrolled vertices drawable in their original order; the mesh
  // takes over both arrays and is returned unapplied.
  auto* sequence = new unsigned int[indexCount];
  for (unsigned n = 0; n < indexCount; ++n)
    sequence[n] = n;
  result->SetIndices(sequence, indexCount);
  result->SetVertices(static_cast<void*>(out), static_cast<int>(indexCount), target);
  return result;
}

bool Mesh::CalcIndices(const void* vertices, const uint64_t& vertexCount, const uint32_t* indices,
                       const uint64_t& indexCount, const VertexStructure* structure, uint8_t*& outVertices,
                       uint64_t& outVertexCount, uint32_t*& outIndices, uint64_t& outIndexCount) {
  // A layout without POSITION_0 is treated as having its position at offset 0.
  const VertexStructure& layout = structure != nullptr ? *structure : DefaultVertexStructure;
  const unsigned stride = layout.Stride();
  const int positionAt = layout.OffsetOf(POSITION_0);
  const unsigned positionOffset = positionAt < 0 ? 0 : unsigned(positionAt);
  // The 12 bytes are the three position floats; offset 24 in stride 32 gives 36 and is refused.
  if (positionOffset + 12 > stride) {
    PrintError(msg::calcIndicesStride);
    return false;
  }
  geometry::MergedVertices merged;
  uint64_t bad = 0;
  if (!geometry::MergeEqualVertices(static_cast<const uint8_t*>(vertices), vertexCount, indices, indexCount, stride,
                                    positionOffset, merged, &bad)) {
    ReportIndexPast(msg::calcIndicesContext, bad, indices[bad], vertexCount);
    return false;
  }
  // The outputs are written only on success, and release hands the arrays to the caller, who must
  // delete[] them.
  outVertices = merged.vertices.release();
  outVertexCount = merged.vertexCount;
  outIndices = merged.indices.release();
  outIndexCount = merged.indexCount;
  return true;
}

} // namespace zel
