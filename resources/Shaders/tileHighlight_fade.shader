// The glow over a selected floor tile: pipeline "tileHighlightFade" (default
// vertex layout, alpha blended, no depth write, both faces). "mainTex" holds
// the glow's fall-off; "color" tints it and "cameraAngle" (1 looking straight
// down, 0 looking level) strengthens it the steeper the view, since its walls
// then show edge-on.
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
  float cameraAngle;
} pc;
layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 outColor;

void main() {
  vec4 c = texture(mainTex, vec2(uv.x, 1.0 - uv.y)) * pc.color;
  c.a *= mix(0.6, 1.0, clamp(pc.cameraAngle, 0.0, 1.0));
  outColor = c;
}
