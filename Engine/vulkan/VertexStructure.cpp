// Attribute sizes and vertex structures.
#include "Engine/vulkan/VertexStructure.h"

#include <cstdio>

namespace zel {

// Three attributes of 12, 12 and 8 bytes sum to 32, so the stride given here equals the layout's
// packed size; OffsetOf then gives 0, 12 and 24.
VertexStructure DefaultVertexStructure(32, POSITION_0, NORMAL_0, UV_0);

uint8_t VertexAttributeSize(const VertexAttribute& id) {
  const uint8_t v = id;
  // INT, UINT and FLOAT (ids 0 to 2) are all 4 bytes.
  if (v <= FLOAT) return 4;
  if (v == DOUBLE) return 8;
  if (v == _null) return 0;
  if (v == VEC2) return 8;
  if (v == VEC3) return 12;
  if (v == VEC4) return 16;
  // These range tests rely on every id below 8 having returned above. For example, UV_3 (21) is
  // not below 18 but is below 28, so it gives 8.
  if (v < UV_0) return 12;     // POSITION_n
  if (v < NORMAL_0) return 8;  // UV_n
  if (v < COLOR_0) return 12;  // NORMAL_n
  // COLOR_0 to COLOR_9 (ids 38 to 47) are 16 bytes each.
  if (v < COLOR_0 + 10) return 16;
  std::fputs("UNSUPPORTED VERTEX STRUCTURE ATTRIBUTE\n", stdout);
  std::fflush(stdout);
  return 0;
}

VertexStructure::VertexStructure(const uint16_t& stride_, const VertexAttribute& a0, const VertexAttribute& a1,
                                 const VertexAttribute& a2, const VertexAttribute& a3, const VertexAttribute& a4,
                                 const VertexAttribute& a5, const VertexAttribute& a6, const VertexAttribute& a7,
                                 const VertexAttribute& a8, const VertexAttribute& a9, const VertexAttribute& a10,
                                 const VertexAttribute& a11, const VertexAttribute& a12, const VertexAttribute& a13,
                                 const VertexAttribute& a14) {
  attributes.push_back(a0);
  // Any _null among a1..a14 is dropped, including one in the middle. So (32, POSITION_0, _null,
  // UV_0) keeps two attributes.
  for (VertexAttribute a : {a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14})
    if (a != _null) attributes.push_back(a);
  stride = stride_;
}

bool VertexStructure::operator==(const VertexStructure& other) const {
  // Order counts: the same attributes in another order compare unequal.
  return stride == other.stride && attributes == other.attributes;
}

int VertexStructure::Find(VertexAttribute id) const {
  for (size_t i = 0; i < attributes.size(); ++i)
    if (attributes[i] == id) return static_cast<int>(i);
  return -1;
}

int VertexStructure::OffsetOf(VertexAttribute id) const {
  int offset = 0;
  for (VertexAttribute a : attributes) {
    if (a == id) return offset;
    // Offsets sum the attribute sizes and never use the stride. An unsupported attribute earlier
    // in the list adds 0 and prints its message on each call.
    offset += VertexAttributeSize(a);
  }
  return -1;
}

} // namespace zel
