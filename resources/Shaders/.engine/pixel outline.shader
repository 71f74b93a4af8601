// Pixel-art logo with an outline: pipeline ".engine/pixel outline" (the
// splash screen). Samples "mainTex" with point filtering and reads the push
// constants "color" (outline colour, linear RGBA), "texDimensions" (texture
// size in pixels) and "thickness" (outline width in texture pixels, 0 for
// none). A transparent texel within "thickness" texels of an opaque one, in
// a square neighbourhood, takes the outline colour. Images lie in memory top
// row first, so the quad's v runs the other way.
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
  vec2 texDimensions;
  int thickness;
} constants;
layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 outColor;

const int maxThickness = 16;

void main() {
  vec2 at = vec2(uv.x, 1.0 - uv.y);
  vec4 texel = texture(mainTex, at);
  if (texel.a > 0.5 || constants.thickness <= 0) {
    outColor = texel;
    return;
  }
  vec2 step = 1.0 / max(constants.texDimensions, vec2(1.0));
  int reach = min(constants.thickness, maxThickness);
  for (int y = -reach; y <= reach; ++y) {
    for (int x = -reach; x <= reach; ++x) {
      if (texture(mainTex, at + vec2(x, y) * step).a > 0.5) {
        outColor = constants.color;
        return;
      }
    }
  }
  outColor = texel;
}
