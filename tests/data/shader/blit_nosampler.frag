#version 450
layout(set = 1, binding = 0) uniform ZEL_BLIT { vec2 imageSize; vec2 cameraSize; vec2 blitSize; } blit;
layout(location = 0) out vec4 outColor;
void main() { outColor = vec4(blit.cameraSize, 0.0, 1.0); }
