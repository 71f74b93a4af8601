#version 450
// Uses set 2 only; with a vertex stage at set 0 the pipeline's sets have a gap.
layout(set = 2, binding = 0) uniform sampler2D mainTex;
layout(location = 0) out vec4 outColor;
void main() { outColor = texture(mainTex, vec2(0.5)); }
