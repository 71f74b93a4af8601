// Instanced per-instance colours: pipeline "instanced colors". Each instance
// takes its matrix from ZEL_TRANSFORM and its colour (linear RGBA) from the
// instanced array buffer "instance_colors", both indexed by the instance's
// position in its draw (one vec4 per matrix).
#stage vert
#version 450
#include "ZelEngine.glsl"
ZEL_DECLARE_INSTANCE_TRANSFORMS
ZEL_DECLARE_CAMERA(1)
layout(set = 2, binding = 0) uniform instance_colors {
  vec4 colors[ZEL_INSTANCE_CAPACITY];
} instanceColors;
ZEL_DECLARE_DEFAULT_VERTEX
layout(location = 0) out vec4 color;

void main() {
  color = instanceColors.colors[gl_InstanceIndex];
  gl_Position = zelCamera.viewProjection * zelTransform.models[gl_InstanceIndex] * vec4(inPosition, 1.0);
}

#stage frag
#version 450
layout(location = 0) in vec4 color;
layout(location = 0) out vec4 outColor;

void main() {
  outColor = color;
}
