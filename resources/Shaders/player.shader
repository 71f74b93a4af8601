// The tile sample's player sprite: pipeline "player" (default vertex layout,
// alpha blended). Sets "mainTex"; texels under half opacity are dropped so
// the sprite's outline writes depth cleanly. Images lie top row first and
// meshes put v = 1 at the top, so the texel of (u, v) is at (u, 1 - v).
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
layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 outColor;

void main() {
  vec4 c = texture(mainTex, vec2(uv.x, 1.0 - uv.y));
  if (c.a < 0.5) discard;
  outColor = c;
}
