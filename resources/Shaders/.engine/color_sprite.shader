// Flat-coloured 2D quad: the default material's pipeline ".engine/color_sprite".
// Sets the push constant "color" (linear RGBA).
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
layout(push_constant) uniform Constants {
  vec4 color;
} constants;
layout(location = 0) out vec4 outColor;

void main() {
  outColor = constants.color;
}
