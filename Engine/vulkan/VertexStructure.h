// Vertex layouts: the attribute ids and their sizes, `zel::VertexStructure`
// (attribute ids in vertex order plus a stride given by its builder), and the
// engine's default 32-byte vertex `zel::Vertex` with its process-wide layout
// object `zel::DefaultVertexStructure`.
//
// Limits: the stride is never derived from or checked against the attributes;
// unsupported ids (48 and above) count as zero bytes and say so on every query.
#pragma once

#include "Engine/core/Vector.h"

#include <cstdint>
#include <vector>

namespace zel {

enum VertexAttribute : uint8_t {
  INT = 0,
  UINT = 1,
  FLOAT = 2,
  DOUBLE = 3,
  _null = 4,
  VEC2 = 5,
  VEC3 = 6,
  VEC4 = 7,
  POSITION_0 = 8, POSITION_1, POSITION_2, POSITION_3, POSITION_4,
  POSITION_5, POSITION_6, POSITION_7, POSITION_8, POSITION_9,
  UV_0 = 18, UV_1, UV_2, UV_3, UV_4, UV_5, UV_6, UV_7, UV_8, UV_9,
  NORMAL_0 = 28, NORMAL_1, NORMAL_2, NORMAL_3, NORMAL_4,
  NORMAL_5, NORMAL_6, NORMAL_7, NORMAL_8, NORMAL_9,
  COLOR_0 = 38, COLOR_1, COLOR_2, COLOR_3, COLOR_4, COLOR_5, COLOR_6, COLOR_7, COLOR_8, COLOR_9,
};

// Byte size of an attribute; ids 48 and above print
// "UNSUPPORTED VERTEX STRUCTURE ATTRIBUTE" to standard output and give 0.
uint8_t VertexAttributeSize(const VertexAttribute& id);

struct VertexStructure {
  std::vector<VertexAttribute> attributes;
  uint16_t stride = 0;

  // a0 is always kept, even when it is _null; a1..a14 only when they are not.
  VertexStructure(const uint16_t& stride, const VertexAttribute& a0, const VertexAttribute& a1 = _null,
                  const VertexAttribute& a2 = _null, const VertexAttribute& a3 = _null,
                  const VertexAttribute& a4 = _null, const VertexAttribute& a5 = _null,
                  const VertexAttribute& a6 = _null, const VertexAttribute& a7 = _null,
                  const VertexAttribute& a8 = _null, const VertexAttribute& a9 = _null,
                  const VertexAttribute& a10 = _null, const VertexAttribute& a11 = _null,
                  const VertexAttribute& a12 = _null, const VertexAttribute& a13 = _null,
                  const VertexAttribute& a14 = _null);
  VertexStructure(const VertexStructure&) = default;
  VertexStructure& operator=(const VertexStructure&) = default;

  unsigned Stride() const { return stride; }
  bool operator==(const VertexStructure& other) const;
  // Position of the first attribute equal to id in the attribute list, or -1.
  int Find(VertexAttribute id) const;
  // Byte offset of the first attribute equal to id (the sum of the sizes
  // before it), or -1 when absent.
  int OffsetOf(VertexAttribute id) const;
};

// The default layout's vertex: position, normal, uv (offsets 0, 12, 24).
struct Vertex {
  Vector3 position;
  Vector3 normal;
  Vector2 uv;

  Vertex() = default;
  // Note the argument order: position, uv, normal.
  Vertex(const Vector3& position_, const Vector2& uv_, const Vector3& normal_)
      : position(position_), normal(normal_), uv(uv_) {}
};
static_assert(sizeof(Vertex) == 32, "the default vertex layout is 32 bytes");

// POSITION_0, NORMAL_0, UV_0 with stride 32. Meshes compare their layout
// pointer with this object's address to know they use the default layout.
extern VertexStructure DefaultVertexStructure;

} // namespace zel
