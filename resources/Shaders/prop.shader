// The tile sample's props: pipeline "prop" (default vertex layout). Lit by the
// chunk's light grid "LightData" (the layout of chunk.shader) at the point
// under each fragment, with a fixed key light for shape. Sets "mainTex" (the
// props' wood; a prop without it shows the engine's default texture).
#stage vert
#version 450
#include "ZelEngine.glsl"
ZEL_DECLARE_TRANSFORM
ZEL_DECLARE_CAMERA(1)
ZEL_DECLARE_DEFAULT_VERTEX
layout(location = 0) out vec2 uv;
layout(location = 1) out vec3 worldPosition;
layout(location = 2) out vec3 worldNormal;

void main() {
  vec4 world = zelTransform.model * vec4(inPosition, 1.0);
  uv = inUV;
  worldPosition = world.xyz;
  worldNormal = mat3(zelTransform.model) * inNormal;
  gl_Position = zelCamera.viewProjection * world;
}

#stage frag
#version 450
layout(set = 2, binding = 0) uniform sampler2D mainTex;
layout(set = 2, binding = 1) uniform LightData {
  vec4 packed[1056];
  float last;
} lightData;
layout(location = 0) in vec2 uv;
layout(location = 1) in vec3 worldPosition;
layout(location = 2) in vec3 worldNormal;
layout(location = 0) out vec4 outColor;

float Corner(int i, int j) {
  int k = clamp(j, 0, 64) * 65 + clamp(i, 0, 64);
  return k == 4224 ? lightData.last : lightData.packed[k >> 2][k & 3];
}

void main() {
  // Corner (i, j) stands at world (i - 0.5, j - 0.5).
  vec2 p = worldPosition.xz + 0.5;
  ivec2 c = ivec2(floor(p));
  vec2 f = fract(p);
  float seen = mix(mix(Corner(c.x, c.y), Corner(c.x + 1, c.y), f.x),
                   mix(Corner(c.x, c.y + 1), Corner(c.x + 1, c.y + 1), f.x), f.y);
  vec3 n = normalize(worldNormal);
  float key = 0.65 + 0.35 * max(dot(n, normalize(vec3(0.4, 1.0, 0.3))), 0.0);
  vec3 albedo = texture(mainTex, vec2(uv.x, 1.0 - uv.y)).rgb * key;
  outColor = vec4(mix(albedo * vec3(0.05, 0.07, 0.12), albedo, clamp(seen, 0.0, 1.0)), 1.0);
}
