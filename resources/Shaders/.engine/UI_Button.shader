// Nine-slice UI button with rounded corners: pipeline "Zelmora/UI_Button".
// Sets the push constants "color" (linear RGBA), "edgeThickness", "hover"
// (0 to 1) and "posOffset", and the uniform block "ButtonUBO" (144 bytes,
// std140: slice borders along x, the aspect value, slice borders along y).
#stage vert
#version 450
#include "ZelEngine.glsl"
ZEL_DECLARE_TRANSFORM
ZEL_DECLARE_CAMERA(1)
ZEL_DECLARE_DEFAULT_VERTEX
layout(push_constant) uniform Constants {
  vec4 color;
  vec2 posOffset;
  float edgeThickness;
  float hover;
} constants;
layout(location = 0) out vec2 uv;

void main() {
  vec4 world = zelTransform.model * vec4(inPosition, 1.0);
  world.xy += constants.posOffset;
  uv = inUV;
  gl_Position = zelCamera.viewProjection * world;
}

#stage frag
#version 450
layout(set = 2, binding = 0) uniform ButtonUBO {
  float xSlices[4];
  float aspect;
  float ySlices[4];
} slices;
layout(push_constant) uniform Constants {
  vec4 color;
  vec2 posOffset;
  float edgeThickness;
  float hover;
} constants;
layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 outColor;

// Distance into a border cell, 0 at its inner edge and 1 at the quad's edge.
float IntoBorder(float t, float low, float high) {
  if (t < low) return (low - t) / max(low, 1e-5);
  if (t > high) return (t - high) / max(1.0 - high, 1e-5);
  return 0.0;
}

void main() {
  vec2 d = vec2(IntoBorder(uv.x, slices.xSlices[1], slices.xSlices[2]),
                IntoBorder(uv.y, slices.ySlices[1], slices.ySlices[2]));
  float r = length(d);
  if (r > 1.0) discard;
  float edge = step(1.0 - constants.edgeThickness, r);
  vec3 fill = constants.color.rgb * (0.35 + 0.3 * constants.hover);
  outColor = vec4(mix(fill, constants.color.rgb, edge), constants.color.a);
}
