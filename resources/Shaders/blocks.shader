// The voxel sample's chunk meshes: pipeline "blocks". Vertices are the chunk
// vertex (position in blocks, uv, face number 1 to 6: +y, -y, -x, +x, +z, -z).
// Each face is shaded by its direction (tops brightest), the block texture
// "mainTex" is darkened a little where "roughnessMap" is dark, scaled by the
// push constant "roughness", and "metallic" adds a faint sheen to the tops.
#stage vert
#version 450
#include "ZelEngine.glsl"
ZEL_DECLARE_TRANSFORM
ZEL_DECLARE_CAMERA(1)
layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec2 inUV;
layout(location = 2) in int inFace;
layout(location = 0) out vec2 uv;
layout(location = 1) flat out int face;

void main() {
  uv = inUV;
  face = inFace;
  gl_Position = zelCamera.viewProjection * zelTransform.model * vec4(inPosition, 1.0);
}

#stage frag
#version 450
layout(set = 2, binding = 0) uniform sampler2D mainTex;
layout(set = 2, binding = 1) uniform sampler2D roughnessMap;
layout(push_constant) uniform Constants {
  float roughness;
  float metallic;
} constants;
layout(location = 0) in vec2 uv;
layout(location = 1) flat in int face;
layout(location = 0) out vec4 outColor;

// Light per face, in face order +y, -y, -x, +x, +z, -z.
const float shade[6] = float[6](1.0, 0.45, 0.7, 0.8, 0.9, 0.6);

void main() {
  // Face UVs put v = 1 at a face's top edge; images lie top row first.
  vec2 st = vec2(uv.x, 1.0 - uv.y);
  vec4 albedo = texture(mainTex, st);
  float rough = texture(roughnessMap, st).r;
  float light = shade[clamp(face - 1, 0, 5)] * (1.0 - 0.3 * constants.roughness * (1.0 - rough));
  float sheen = face == 1 ? constants.metallic * 0.1 : 0.0;
  outColor = vec4(albedo.rgb * light + vec3(sheen), 1.0);
}
