// Debug lines: pipeline ".engine/debugLine". Vertex layout POSITION_0,
// COLOR_0 (stride 28); lines are given in the renderer's object space.
#stage vert
#version 450
#include "ZelEngine.glsl"
ZEL_DECLARE_TRANSFORM
ZEL_DECLARE_CAMERA(1)
layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec4 inColor;
layout(location = 0) out vec4 color;

void main() {
  color = inColor;
  gl_Position = zelCamera.viewProjection * zelTransform.model * vec4(inPosition, 1.0);
}

#stage frag
#version 450
layout(location = 0) in vec4 color;
layout(location = 0) out vec4 outColor;

void main() {
  outColor = color;
}
