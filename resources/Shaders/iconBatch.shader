// The viewer's icon sprites drawn together: pipeline "iconBatch", the
// instanced form of "icon" (see icon.shader for the layers). Each instance
// takes its matrix from ZEL_TRANSFORM and its values from the instanced array
// buffers, indexed by its position in the draw: "iconCells" the cell's UVs
// (left, bottom, right, top), "iconColours0" to "iconColours3" the layers'
// colours, "iconOffsets01" and "iconOffsets23" their offsets (two per vec4).
// The quad's vertices take the cell's corners, as a sprite's own quad has
// them; every layer is mixed as the sprite's draw mixes it.
#stage vert
#version 450
#include "ZelEngine.glsl"
ZEL_DECLARE_INSTANCE_TRANSFORMS
ZEL_DECLARE_CAMERA(1)
layout(set = 3, binding = 0) uniform iconCells { vec4 cells[ZEL_INSTANCE_CAPACITY]; } iconCellsBlock;
layout(set = 3, binding = 1) uniform iconColours0 { vec4 values[ZEL_INSTANCE_CAPACITY]; } colours0;
layout(set = 3, binding = 2) uniform iconColours1 { vec4 values[ZEL_INSTANCE_CAPACITY]; } colours1;
layout(set = 3, binding = 3) uniform iconColours2 { vec4 values[ZEL_INSTANCE_CAPACITY]; } colours2;
layout(set = 3, binding = 4) uniform iconColours3 { vec4 values[ZEL_INSTANCE_CAPACITY]; } colours3;
layout(set = 3, binding = 5) uniform iconOffsets01 { vec4 values[ZEL_INSTANCE_CAPACITY]; } offsets01;
layout(set = 3, binding = 6) uniform iconOffsets23 { vec4 values[ZEL_INSTANCE_CAPACITY]; } offsets23;
ZEL_DECLARE_DEFAULT_VERTEX
layout(location = 0) out vec2 uv;
layout(location = 1) flat out vec4 colour[4];
layout(location = 5) flat out vec4 offsets[2];

void main() {
  const int i = gl_InstanceIndex;
  const vec4 cell = iconCellsBlock.cells[i];
  // The unit quad's UVs are 0 or 1: each picks one edge of the cell.
  uv = vec2(inUV.x > 0.5 ? cell.z : cell.x, inUV.y > 0.5 ? cell.w : cell.y);
  colour[0] = colours0.values[i];
  colour[1] = colours1.values[i];
  colour[2] = colours2.values[i];
  colour[3] = colours3.values[i];
  offsets[0] = offsets01.values[i];
  offsets[1] = offsets23.values[i];
  gl_Position = zelCamera.viewProjection * zelTransform.models[i] * vec4(inPosition, 1.0);
}

#stage frag
#version 450
layout(set = 2, binding = 0) uniform sampler2D mainTex;
layout(location = 0) in vec2 uv;
layout(location = 1) flat in vec4 colour[4];
layout(location = 5) flat in vec4 offsets[2];
layout(location = 0) out vec4 outColor;

// Lays one layer over the premultiplied colour below it. A layer whose
// colour has zero alpha adds nothing and leaves the colour below exactly as
// it is: its texel is not read (a sprite's layers are the same for all its
// pixels, so the whole sprite skips it).
vec4 Over(vec4 below, vec4 layerColour, vec2 offset) {
  if (layerColour.a == 0.0) return below;
  vec2 at = uv + offset;
  vec4 layer = layerColour * texture(mainTex, vec2(at.x, 1.0 - at.y));
  return vec4(layer.rgb * layer.a, layer.a) + below * (1.0 - layer.a);
}

void main() {
  vec4 sum = vec4(0.0);
  sum = Over(sum, colour[0], offsets[0].xy);
  sum = Over(sum, colour[1], offsets[0].zw);
  sum = Over(sum, colour[2], offsets[1].xy);
  sum = Over(sum, colour[3], offsets[1].zw);
  if (sum.a <= 0.0) discard;
  outColor = vec4(sum.rgb / sum.a, sum.a);
}
