// The error material's pipeline "errorMat": solid magenta, unmistakable.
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
layout(location = 0) out vec4 outColor;

void main() {
  outColor = vec4(1.0, 0.0, 1.0, 1.0);
}
