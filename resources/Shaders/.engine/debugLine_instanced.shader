// Instanced debug wire cubes: pipeline ".engine/debugLine_instanced". Vertex
// layout POSITION_0 (stride 12). The instance renderer binds each draw's
// matrices as ZEL_TRANSFORM and its per-instance colours as "instance_colors",
// both indexed by the instance's position in the draw. Arrays are sized to
// 64 KiB, the largest uniform range lavapipe binds (1024 matrices, 4096 colours).
#stage vert
#version 450
#include "ZelEngine.glsl"
layout(set = 0, binding = 0) uniform ZEL_TRANSFORM {
  mat4 models[1024];
} zelTransform;
ZEL_DECLARE_CAMERA(1)
layout(set = 2, binding = 0) uniform instance_colors {
  vec4 colors[4096];
} instanceColors;
layout(location = 0) in vec3 inPosition;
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
