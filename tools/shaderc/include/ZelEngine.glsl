// The engine's reserved shader interface, for shaders compiled by zel_shaderc
// (#include "ZelEngine.glsl"). Each ZEL_DECLARE_* macro declares one reserved
// block; declare only the blocks a stage reads, since every declared block
// becomes part of the pipeline layout.
//
// Placement rules the engine relies on:
// - ZEL_TRANSFORM alone at set 0, binding 0 (per-object sets are bound there).
// - ZEL_CAMERA never in set 0; the engine's own shaders use set 1 for it.
// - ZEL_MISC only in a set that holds nothing but reserved blocks.
// - ZEL_LIGHTING alone in its set.
// - ZEL_BLIT at binding 0 and ZEL_BLIT_SAMPLER at binding 1 of one set.
// - Combined sampler2D only; separate samplers and textures are not reflected.
// - Push constants: the pipeline's range is the sum of both stages' extents and
//   must stay within 128 bytes, so let only one stage read each member.
#ifndef ZEL_ENGINE_GLSL
#define ZEL_ENGINE_GLSL

// Model matrix of the drawn object (64 bytes).
#define ZEL_DECLARE_TRANSFORM \
  layout(set = 0, binding = 0) uniform ZEL_TRANSFORM { mat4 model; } zelTransform;

// Model matrices of an instance draw, indexed by gl_InstanceIndex. The block
// is 64 KiB, the largest uniform range the engine binds; an instance draw
// holds at most that many bytes of matrices (1024).
#define ZEL_INSTANCE_CAPACITY 1024
#define ZEL_DECLARE_INSTANCE_TRANSFORMS \
  layout(set = 0, binding = 0) uniform ZEL_TRANSFORM { mat4 models[ZEL_INSTANCE_CAPACITY]; } zelTransform;

// The camera block (144 bytes): projection x view, the camera's world matrix
// and its uniform colour (linear).
#define ZEL_DECLARE_CAMERA(setNumber) \
  layout(set = setNumber, binding = 0) uniform ZEL_CAMERA { \
    mat4 viewProjection; \
    mat4 world; \
    vec4 color; \
  } zelCamera;

// Frame data (16 bytes): application time in seconds, an unused float and the
// main window's built size.
#define ZEL_DECLARE_MISC(setNumber, bindingNumber) \
  layout(set = setNumber, binding = bindingNumber) uniform ZEL_MISC { \
    float time; \
    float unused; \
    vec2 builtSize; \
  } zelMisc;

// One light record (64 bytes): type (2 = directional), flags, range, world
// position, direction (towards the light for directional lights) and colour
// (linear, intensity folded in).
struct ZelLight {
  int type;
  int flags;
  float range;
  float pad;
  vec4 position;
  vec4 direction;
  vec4 color;
};
#define ZEL_MAX_LIGHTS 64u

// Per-object light list (4112 bytes). The count word starts out as a large
// sentinel, so readers clamp it with zelLightCount().
#define ZEL_DECLARE_LIGHTING(setNumber) \
  layout(set = setNumber, binding = 0) uniform ZEL_LIGHTING { \
    uint count; \
    ZelLight lights[64]; \
  } zelLighting; \
  uint zelLightCount() { return min(zelLighting.count, ZEL_MAX_LIGHTS); }

// Blit block (24 bytes): ping-pong image size, the camera's size and the blit
// camera's resolution; the rendered image is ZEL_BLIT_SAMPLER at binding 1.
#define ZEL_DECLARE_BLIT(setNumber) \
  layout(set = setNumber, binding = 0) uniform ZEL_BLIT { \
    vec2 imageSize; \
    vec2 cameraSize; \
    vec2 blitSize; \
  } zelBlit; \
  layout(set = setNumber, binding = 1) uniform sampler2D ZEL_BLIT_SAMPLER;

// Default vertex layout (stride 32): position, normal, texture coordinate.
#define ZEL_DECLARE_DEFAULT_VERTEX \
  layout(location = 0) in vec3 inPosition; \
  layout(location = 1) in vec3 inNormal; \
  layout(location = 2) in vec2 inUV;

// sRGB encoding of one linear channel (IEC 61966-2-1).
float zelLinearToSrgb(float x) {
  return x <= 0.0031308 ? 12.92 * x : 1.055 * pow(x, 1.0 / 2.4) - 0.055;
}

#endif
