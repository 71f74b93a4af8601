// Text: pipeline "font". Vertex layout POSITION_0, UV_0, INT (the glyph's atlas
// page), COLOR_0 (stride 40). The atlas "mainTex" keeps page 0 in red, page 1
// in blue and page 2 in green.
#stage vert
#version 450
#include "ZelEngine.glsl"
ZEL_DECLARE_TRANSFORM
ZEL_DECLARE_CAMERA(1)
layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec2 inUV;
layout(location = 2) in int inPage;
layout(location = 3) in vec4 inColor;
layout(location = 0) out vec2 uv;
layout(location = 1) flat out int page;
layout(location = 2) out vec4 color;

void main() {
  uv = inUV;
  page = inPage;
  color = inColor;
  gl_Position = zelCamera.viewProjection * zelTransform.model * vec4(inPosition, 1.0);
}

#stage frag
#version 450
#include "ZelEngine.glsl"
layout(set = 2, binding = 0) uniform sampler2D mainTex;
layout(location = 0) in vec2 uv;
layout(location = 1) flat in int page;
layout(location = 2) in vec4 color;
layout(location = 0) out vec4 outColor;

void main() {
  vec4 texel = texture(mainTex, uv);
  float coverage = page == 0 ? texel.r : (page == 1 ? texel.b : texel.g);
  // The atlas is bound through its sRGB view; coverage is stored raw, so the
  // decode is undone before it becomes alpha.
  coverage = zelLinearToSrgb(coverage);
  outColor = vec4(color.rgb, color.a * coverage);
}
