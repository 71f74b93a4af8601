// The voxel sample's screen-space test material: pipeline "view_uv". Shows
// the texture "mainTex" looked up by the fragment's position on the screen
// rather than by the mesh's uv, blended with the mesh's own uv colouring by
// the push constant "factor" (0: screen uv, 1: mesh uv).
#stage vert
#version 450
#include "ZelEngine.glsl"
ZEL_DECLARE_TRANSFORM
ZEL_DECLARE_CAMERA(1)
ZEL_DECLARE_DEFAULT_VERTEX
layout(location = 0) out vec2 uv;
layout(location = 1) out vec4 clip;

void main() {
  uv = inUV;
  clip = zelCamera.viewProjection * zelTransform.model * vec4(inPosition, 1.0);
  gl_Position = clip;
}

#stage frag
#version 450
layout(set = 2, binding = 0) uniform sampler2D mainTex;
layout(push_constant) uniform Constants {
  float factor;
} constants;
layout(location = 0) in vec2 uv;
layout(location = 1) in vec4 clip;
layout(location = 0) out vec4 outColor;

void main() {
  // Screen y grows downwards in Vulkan's clip space, like an image's rows;
  // mesh UVs put v = 1 at an image's top edge.
  vec2 screenUv = clip.xy / max(abs(clip.w), 1e-5) * 0.5 + 0.5;
  vec2 lookup = mix(screenUv, vec2(uv.x, 1.0 - uv.y), clamp(constants.factor, 0.0, 1.0));
  outColor = texture(mainTex, lookup);
}
