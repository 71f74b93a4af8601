// Textured quad: pipelines "sprite" (2D, alpha blended) and "sprite3d".
// Sets "mainTex".
//
// Meshes put v = 1 at the top edge of an image; images lie in GPU memory top
// row first (decoded files as read, render textures as rendered), so the
// texel of (u, v) is sampled at (u, 1 - v).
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
  outColor = texture(mainTex, vec2(uv.x, 1.0 - uv.y));
}
