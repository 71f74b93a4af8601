// The tile sample's hover and selection marks: pipeline "tileHighlight"
// (default vertex layout, alpha blended, no depth write). "mainTex" is a row
// of frames frameWidth x frameHeight pixels; frame frameX is shown. Push
// constants "color" (tint), "texResX", "texResY" (the texture's size),
// "frameWidth", "frameHeight" and "frameX", all but the colour integers.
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
  int texResX;
  int texResY;
  int frameWidth;
  int frameHeight;
  int frameX;
} pc;
layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 outColor;

void main() {
  vec2 size = vec2(max(pc.texResX, 1), max(pc.texResY, 1));
  vec2 frame = vec2(pc.frameWidth, pc.frameHeight);
  vec2 texel = vec2(float(pc.frameX) * frame.x, 0.0) + clamp(vec2(uv.x, 1.0 - uv.y), 0.0, 0.999) * frame;
  outColor = texture(mainTex, texel / size) * pc.color;
}
