// Stand-in for pipelines whose shader is missing: a magenta and black checker
// that scrolls with the application time (ZEL_MISC), so it is never mistaken
// for a real material.
#stage vert
#version 450
#include "ZelEngine.glsl"
ZEL_DECLARE_TRANSFORM
ZEL_DECLARE_CAMERA(1)
ZEL_DECLARE_DEFAULT_VERTEX

void main() {
  gl_Position = zelCamera.viewProjection * zelTransform.model * vec4(inPosition, 1.0);
}

#stage frag
#version 450
#include "ZelEngine.glsl"
ZEL_DECLARE_MISC(2, 0)
layout(location = 0) out vec4 outColor;

void main() {
  vec2 cell = floor(gl_FragCoord.xy / 16.0 + vec2(zelMisc.time * 2.0, 0.0));
  float checker = mod(cell.x + cell.y, 2.0);
  outColor = vec4(checker, 0.0, checker, 1.0);
}
