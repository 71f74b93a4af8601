#version 450
layout(set = 1, binding = 0) uniform ZEL_BLIT { vec2 imageSize; vec2 cameraSize; vec2 blitSize; } blit;
layout(set = 2, binding = 1) uniform sampler2D ZEL_BLIT_SAMPLER;
layout(location = 0) out vec4 outColor;
void main() { outColor = texture(ZEL_BLIT_SAMPLER, blit.cameraSize); }
