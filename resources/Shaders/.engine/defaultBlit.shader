// Copies a camera's rendered image to the window: pipeline "defaultBlit".
// The camera rendered into the image's corner of its own size, so the quad's
// texture coordinates are scaled down to that region.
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
#include "ZelEngine.glsl"
ZEL_DECLARE_BLIT(2)
layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 outColor;

void main() {
  vec2 region = zelBlit.cameraSize / max(zelBlit.imageSize, vec2(1.0));
  outColor = vec4(texture(ZEL_BLIT_SAMPLER, uv * region).rgb, 1.0);
}
