#version 450
layout(set = 0, binding = 128) uniform sampler2D far;
layout(location = 0) out vec4 outColor;
void main() { outColor = texture(far, vec2(0.5)); }
