// Textured mesh lit by the engine's forward lights: pipeline "lit".
// Sets "mainTex"; reads the per-object light list ZEL_LIGHTING.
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
  worldNormal = transpose(inverse(mat3(zelTransform.model))) * inNormal;
  gl_Position = zelCamera.viewProjection * world;
}

#stage frag
#version 450
#include "ZelEngine.glsl"
layout(set = 2, binding = 0) uniform sampler2D mainTex;
ZEL_DECLARE_LIGHTING(3)
layout(location = 0) in vec2 uv;
layout(location = 1) in vec3 worldPosition;
layout(location = 2) in vec3 worldNormal;
layout(location = 0) out vec4 outColor;

const vec3 ambient = vec3(0.15);

void main() {
  vec3 n = normalize(worldNormal);
  vec3 light = ambient;
  uint count = zelLightCount();
  for (uint i = 0u; i < count; ++i) {
    ZelLight l = zelLighting.lights[i];
    vec3 toLight;
    float attenuation = 1.0;
    if (l.type == 2) {
      toLight = normalize(l.direction.xyz);
    } else {
      vec3 d = l.position.xyz - worldPosition;
      float distance = length(d);
      toLight = d / max(distance, 1e-5);
      float falloff = clamp(1.0 - distance / max(l.range, 1e-5), 0.0, 1.0);
      attenuation = falloff * falloff;
    }
    light += l.color.rgb * max(dot(n, toLight), 0.0) * attenuation;
  }
  // Mesh UVs put v = 1 at an image's top edge; images lie top row first.
  vec4 albedo = texture(mainTex, vec2(uv.x, 1.0 - uv.y));
  outColor = vec4(albedo.rgb * light, albedo.a);
}
