// The viewer's icon sprites: pipeline "icon". "mainTex" is the icon atlas;
// up to four layers are drawn over each other, layer k the atlas texel at the
// sprite's UVs plus "offset<k>" (texture units) times the colour "color",
// "color1", "color2" or "color3" (linear; alpha included). Layer 0 lies at the
// bottom. A layer whose colour was never set is transparent black and draws
// nothing. 96 bytes of push constants.
//
// UVs and offsets count v = 1 at the top edge of the atlas image, as the
// atlas gives them; images lie in memory top row first, so the texel of
// (u, v) is sampled at (u, 1 - v).
#stage vert
#version 450
#include "ZelEngine.glsl"
ZEL_DECLARE_TRANSFORM
ZEL_DECLARE_CAMERA(1)
ZEL_DECLARE_DEFAULT_VERTEX
layout(location = 0) out vec2 uv;

void main() {
  uv = inUV;
  gl_Position = zelCamera.viewProjection * zelTransform.model * vec4(inPosition, 1.0);
}

#stage frag
#version 450
layout(set = 2, binding = 0) uniform sampler2D mainTex;
layout(push_constant) uniform Constants {
  vec4 color;
  vec4 color1;
  vec4 color2;
  vec4 color3;
  vec2 offset0;
  vec2 offset1;
  vec2 offset2;
  vec2 offset3;
} constants;
layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 outColor;

// Lays one layer over the premultiplied colour below it.
vec4 Over(vec4 below, vec4 colour, vec2 offset) {
  vec2 at = uv + offset;
  vec4 layer = colour * texture(mainTex, vec2(at.x, 1.0 - at.y));
  return vec4(layer.rgb * layer.a, layer.a) + below * (1.0 - layer.a);
}

void main() {
  vec4 sum = vec4(0.0);
  sum = Over(sum, constants.color, constants.offset0);
  sum = Over(sum, constants.color1, constants.offset1);
  sum = Over(sum, constants.color2, constants.offset2);
  sum = Over(sum, constants.color3, constants.offset3);
  if (sum.a <= 0.0) discard;
  outColor = vec4(sum.rgb / sum.a, sum.a);
}
