// Instanced unlit colour: pipeline "instanced color". One draw places each
// instance by its own matrix; the push constant "color" (linear RGBA) colours
// them all.
#stage vert
#version 450
#include "ZelEngine.glsl"
ZEL_DECLARE_INSTANCE_TRANSFORMS
ZEL_DECLARE_CAMERA(1)
ZEL_DECLARE_DEFAULT_VERTEX

void main() {
  gl_Position = zelCamera.viewProjection * zelTransform.models[gl_InstanceIndex] * vec4(inPosition, 1.0);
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
