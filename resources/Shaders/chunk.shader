// Tile chunks of the tile sample: pipeline "chunk", vertex layout
// position (vec3), uv (vec2), cornerX and cornerY (int), 28 bytes.
//
// Each vertex names the corner of the chunk's light grid it stands on; a cap
// centre carries a marker plus its tile (-2^31 + tile: the top of a wall,
// -2^30 + tile: a floor) and takes the mean of the tile's four corners.
// "LightData" is the grid of 65 x 65 floats, tightly packed (16900 bytes):
// corner (i, j) at j * 65 + i. Under std140 a float array would take 16
// bytes an element, so the block holds the first 4224 values four to a vec4
// and the last one alone.
//
// Material values: "mainTex" (the stone), the block "LightData", and the push
// constants "playerDepth" (distance from the camera to the player's sprite)
// and "cameraAngle" (camera pitch + 90: 0 looks straight down). Wall faces
// nearer the camera than the player are thinned out by a dither so that the
// player stays visible behind them, the less the steeper the view.
#stage vert
#version 450
#include "ZelEngine.glsl"
ZEL_DECLARE_TRANSFORM
ZEL_DECLARE_CAMERA(1)
layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec2 inUV;
layout(location = 2) in int inCornerX;
layout(location = 3) in int inCornerY;
layout(set = 2, binding = 1) uniform LightData {
  vec4 packed[1056];
  float last;
} lightData;
layout(location = 0) out vec2 uv;
layout(location = 1) out float light;
layout(location = 2) out float height;
layout(location = 3) out float viewDistance;

float Corner(int i, int j) {
  int k = clamp(j, 0, 64) * 65 + clamp(i, 0, 64);
  return k == 4224 ? lightData.last : lightData.packed[k >> 2][k & 3];
}

float TileMean(ivec2 t) {
  return 0.25 * (Corner(t.x, t.y) + Corner(t.x + 1, t.y) + Corner(t.x, t.y + 1) + Corner(t.x + 1, t.y + 1));
}

void main() {
  ivec2 c = ivec2(inCornerX, inCornerY);
  if (c.x < -1610612736) {
    light = TileMean(c + ivec2(2147483647) + ivec2(1));
  } else if (c.x < -536870912) {
    light = TileMean(c + ivec2(1073741824));
  } else {
    light = Corner(c.x, c.y);
  }
  vec4 world = zelTransform.model * vec4(inPosition, 1.0);
  uv = inUV;
  height = inPosition.y;
  viewDistance = distance(world.xyz, zelCamera.world[3].xyz);
  gl_Position = zelCamera.viewProjection * world;
}

#stage frag
#version 450
layout(set = 2, binding = 0) uniform sampler2D mainTex;
layout(push_constant) uniform Constants {
  float playerDepth;
  float cameraAngle;
} pc;
layout(location = 0) in vec2 uv;
layout(location = 1) in float light;
layout(location = 2) in float height;
layout(location = 3) in float viewDistance;
layout(location = 0) out vec4 outColor;

void main() {
  bool raised = height > -0.49;
  if (raised && pc.cameraAngle > 5.0 && viewDistance < pc.playerDepth - 0.75) {
    ivec2 p = ivec2(gl_FragCoord.xy);
    if (((p.x + p.y) & 1) == 0 || (pc.cameraAngle > 45.0 && (p.y & 1) == 0)) discard;
  }
  vec3 albedo = texture(mainTex, vec2(uv.x, 1.0 - uv.y)).rgb;
  // Wall tops a little brighter than floors; unseen tiles keep a faint blue.
  vec3 tint = raised ? vec3(1.08, 1.05, 1.0) : vec3(1.0);
  float seen = clamp(light, 0.0, 1.0);
  vec3 dark = albedo * vec3(0.05, 0.07, 0.12);
  outColor = vec4(mix(dark, albedo * tint, seen), 1.0);
}
