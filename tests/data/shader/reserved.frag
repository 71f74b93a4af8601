#version 450
// Storage block, user blocks, reserved blocks, a look-alike name, a sampler and
// push constants of which only one member is read.
layout(set = 2, binding = 3) buffer Particles { vec4 data[]; } particles;
layout(set = 2, binding = 1) uniform PairBlock { float first; float second; } pair;
layout(set = 1, binding = 0) uniform ZEL_CAMERA { mat4 viewProjection; mat4 world; vec4 color; } camera;
layout(set = 3, binding = 0) uniform ZEL_MISC { float time; float unused; vec2 builtSize; } misc;
layout(set = 2, binding = 2) uniform zel_misc { vec4 value; } lookAlike;
layout(set = 2, binding = 0) uniform sampler2D mainTex;
layout(push_constant) uniform Constants { vec4 color; float unusedValue; float strength; } constants;
layout(location = 0) out vec4 outColor;
void main() {
  outColor = texture(mainTex, vec2(pair.first)) * constants.strength + particles.data[0] + camera.color +
             vec4(misc.time) + lookAlike.value;
}
