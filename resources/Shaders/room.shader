// The viewer's room plane: pipeline "room". Colours one rendered Rain World
// screen image (1400 x 800) with a palette the way the game does.
//
// A rendered screen holds codes, not colours; every channel is one byte:
// - White (255, 255, 255) is open sky: the palette's sky colour.
// - Red 1 to 90: a surface in shade; red 91 to 180: the same codes plus 90, a
//   surface the sun reaches (clouds may still shade it). With r the red code
//   less that 90 and less 1, r % 30 is the depth layer (0 nearest, 29
//   farthest) and r / 30 the facing: 0 faces down, 1 faces the viewer, 2 faces
//   up (a highlight).
// - Green is a set of markers: 16 and above marks a platform (it keeps the
//   nearest layer's colour, and only half the fog while nearer than layer
//   10); of the rest, 8 and above marks a decal whose colour stands in the
//   image's top row, at column 255 - blue; below 8, 1 lays effect colour A
//   and 2 effect colour B over the surface, blue / 255 of it; 3 (swarm rooms)
//   and 4 or more (grime) are effects this viewer leaves out.
//
// A palette image is 32 x 16: the upper 8 rows hold the weather the viewer
// shows (the lower 8 the darker one before the rain). Rows of that half from
// its top: row 0 holds single colours (column 0 sky, 1 fog, 2 black, 4 and 5
// deep water near and far, 6 water surface, 9 the fog amount as 255 minus
// its red value, 10 to 12 shortcuts); rows 2, 3, 4 the sunlit surfaces
// facing up, the viewer and down; rows 5, 6, 7 the same in shade. Columns 0
// to 29 of those rows are the depth layers.
//
// The effect-colour image holds colour e (0 to 20) in columns 2e (sunlit) and
// 2e + 1 (shaded); its top row colours near layers and its second row far
// ones, mixed by depth / 30.
//
// The game mixes the palette's stored byte values (fade palette, fog, effect
// colours, decals), not linear light: palettes and the effect image are bound
// through their sRGB views, so their samples are encoded back to the stored
// values before mixing (Stored: a polynomial close enough to the sRGB curve
// that every byte value comes back exact, without a pow per channel), and the
// result is decoded once at the end for the sRGB target. The screen image is
// bound through its UNORM view and read with texelFetch, so its codes arrive
// exact whatever its filter. Every image is addressed by its rows in memory
// (row 0 is the first row of the file).
//
// Cost: the colours that are the same for every pixel (the single colours of
// row 0, the fog amount and both effect colours' four texels) are worked out
// per vertex and reach the fragments as flat values; the palettes' stored
// bytes reach them in the block "paletteTable", filled by the viewer from
// the palettes' pixels (every byte value comes back exact through Stored, so
// the byte is what Stored gives); a pixel reads its code, the two palettes'
// entries of its surface rows, the cloud noise and its decal colour. A
// software rasteriser runs both sides of every branch, so what stays per
// pixel is what costs. The stages are compiled apart: each declares the
// images and constants it reads and its own palette helpers.
//
// Material values: "mainTex" (the screen image), "noiseTex" (the game's cloud
// noise, UNORM), "palette", "fadePalette", "effects", the uniform block
// "waterBuffer" (2260 bytes: level, flag, wave, extra, 140 column entries
// whose first float is the column's surface offset, a tail), the uniform
// block "paletteTable" (8192 bytes: the palette's and then the fade
// palette's rows 0 to 7 by 32 columns, each a vec4 of its red, green and
// blue bytes as 0 to 255, rows from the top, past the image's edge the edge
// texel, a missing palette white), and the push
// constants "screenPan" (the screen's camera position / (1366, 800)),
// "mousePos" (the pointer in screen-image units from the top-left corner),
// "voidFadeIntensity" (1 when no screen lies below this one), "clouds" (cloud
// cover 0 to 1), "fadePaletteFactor", "effectA" and "effectB".
//
// Water: the surface stands at `level` (screen-image height from its bottom
// edge, 0 to 1) plus the offset of the column under the pixel (140 columns
// across the image); below it the room takes the deep-water colours, and a
// band of 2 pixels under the surface the surface colour. flag, wave, extra
// and the tail serve the viewer's own surface test and are not drawn.
#stage vert
#version 450
#include "ZelEngine.glsl"
ZEL_DECLARE_TRANSFORM
ZEL_DECLARE_CAMERA(1)
ZEL_DECLARE_DEFAULT_VERTEX
layout(set = 2, binding = 2) uniform sampler2D palette;
layout(set = 2, binding = 3) uniform sampler2D fadePalette;
layout(set = 2, binding = 4) uniform sampler2D effects;
layout(push_constant) uniform Constants {
  vec2 screenPan;
  vec2 mousePos;
  float voidFadeIntensity;
  float clouds;
  float fadePaletteFactor;
  int effectA;
  int effectB;
} constants;

// The stored byte value (as 0 to 1) of an sRGB-view sample. Above the curve's
// linear toe, 1.055 x^(1/2.4) - 0.055 is a polynomial in the fourth root of
// x, within 0.012 / 255 of the curve at every byte value.
vec3 Stored(vec3 linear) {
  vec3 t = sqrt(sqrt(linear));
  vec3 curve = (((0.0764924975 * t - 0.323431682) * t + 1.11208961) * t + 0.199953621) * t - 0.0650813091;
  vec3 s = mix(curve, 12.92 * linear, lessThanEqual(linear, vec3(0.0031308)));
  return round(clamp(s, 0.0, 1.0) * 255.0) / 255.0;
}

// A texel by column and row from the top of the image, clamped to it.
vec4 Texel(sampler2D image, int x, int row) {
  ivec2 size = textureSize(image, 0);
  return texelFetch(image, clamp(ivec2(x, row), ivec2(0), size - 1), 0);
}

// A palette colour: column x, row from the top of the palette's upper half,
// with the fade palette mixed in.
vec3 Palette(int x, int row) {
  vec3 a = Stored(Texel(palette, x, row).rgb);
  vec3 b = Stored(Texel(fadePalette, x, row).rgb);
  return mix(a, b, constants.fadePaletteFactor);
}

layout(location = 0) out vec2 uv;
// Sky, fog (fog amount in w), black, deep water near and far, water surface.
layout(location = 1) flat out vec4 singles[6];
// Effect colour A, then B: sunlit near, shaded near, sunlit far, shaded far.
layout(location = 7) flat out vec4 effectColours[8];

void main() {
  uv = inUV;
  gl_Position = zelCamera.viewProjection * zelTransform.model * vec4(inPosition, 1.0);
  singles[0] = vec4(Palette(0, 0), 0.0);
  singles[1] = vec4(Palette(1, 0), 1.0 - Palette(9, 0).r);
  singles[2] = vec4(Palette(2, 0), 0.0);
  singles[3] = vec4(Palette(4, 0), 0.0);
  singles[4] = vec4(Palette(5, 0), 0.0);
  singles[5] = vec4(Palette(6, 0), 0.0);
  for (int k = 0; k < 2; ++k) {
    int effect = k == 0 ? constants.effectA : constants.effectB;
    for (int i = 0; i < 4; ++i) effectColours[4 * k + i] = vec4(Stored(Texel(effects, effect * 2 + i % 2, i / 2).rgb), 0.0);
  }
}

#stage frag
#version 450
#include "ZelEngine.glsl"
layout(set = 2, binding = 0) uniform sampler2D mainTex;
layout(set = 2, binding = 1) uniform sampler2D noiseTex;
layout(set = 2, binding = 5) uniform waterBuffer {
  float level;
  float flag;
  float wave;
  float extra;
  vec4 columns[140];
  float tail;
} water;
// The palettes' texel bytes (0 to 255 in red, green and blue): the palette's
// rows 0 to 7 of 32 columns, then the fade palette's.
layout(set = 2, binding = 6) uniform paletteTable {
  vec4 bytes[512];
} table;
layout(push_constant) uniform Constants {
  vec2 screenPan;
  vec2 mousePos;
  float voidFadeIntensity;
  float clouds;
  float fadePaletteFactor;
  int effectA;
  int effectB;
} constants;

// A texel by column and row from the top of the image, clamped to it.
vec4 Texel(sampler2D image, int x, int row) {
  ivec2 size = textureSize(image, 0);
  return texelFetch(image, clamp(ivec2(x, row), ivec2(0), size - 1), 0);
}

// A palette colour: column x (0 to 31), row from the top of the palette's
// upper half (0 to 7), with the fade palette mixed in. The vertex stage's
// Stored() of a texel's sample rounds back to the texel's byte / 255, and
// so does this.
vec3 Palette(int x, int row) {
  vec3 a = table.bytes[row * 32 + x].rgb / 255.0;
  vec3 b = table.bytes[256 + row * 32 + x].rgb / 255.0;
  return mix(a, b, constants.fadePaletteFactor);
}

layout(location = 0) in vec2 uv;
layout(location = 1) flat in vec4 singles[6];
layout(location = 7) flat in vec4 effectColours[8];
layout(location = 0) out vec4 outColor;

const int waterColumns = 140;

// The linear value of an sRGB-encoded colour, for the sRGB target. Exact:
// the colour lies between byte values, and an approximation would move some
// pixels across a rounding edge.
vec3 SrgbToLinear(vec3 c) {
  vec3 curve = pow((c + 0.055) / 1.055, vec3(2.4));
  return mix(curve, c / 12.92, lessThanEqual(c, vec3(0.04045)));
}

// Effect colour A (k 0) or B (k 1) at a depth (0 to 29) and shade (0 sunlit, 1 shaded).
vec3 EffectColour(int k, int depth, float shade) {
  float far = float(depth) / 30.0;
  vec3 sun = mix(effectColours[4 * k].rgb, effectColours[4 * k + 2].rgb, far);
  vec3 shaded = mix(effectColours[4 * k + 1].rgb, effectColours[4 * k + 3].rgb, far);
  return mix(sun, shaded, shade);
}

void main() {
  vec3 sky = singles[0].rgb, fog = singles[1].rgb, black = singles[2].rgb;
  vec3 deepNear = singles[3].rgb, deepFar = singles[4].rgb, waterSurface = singles[5].rgb;
  float fogAmount = singles[1].a;

  ivec2 size = textureSize(mainTex, 0);
  int x = clamp(int(floor(uv.x * float(size.x))), 0, size.x - 1);
  int rowFromBottom = clamp(int(floor(uv.y * float(size.y))), 0, size.y - 1);
  int row = size.y - 1 - rowFromBottom;
  ivec3 code = ivec3(round(texelFetch(mainTex, ivec2(x, row), 0).rgb * 255.0));

  vec3 colour;
  int depth = 0;
  if (code == ivec3(255)) {
    colour = sky;
  } else {
    int red = code.r;
    int green = code.g;
    bool platform = green >= 16;
    if (platform) green -= 16;
    bool decal = green >= 8;
    if (decal) green -= 8;

    float shade = 1.0;
    if (red > 90) {
      red -= 90;
      vec2 noiseAt = (uv + constants.screenPan) * 0.5;
      shade = clamp(constants.clouds * texture(noiseTex, noiseAt).r, 0.0, 1.0);
    }
    int facing = clamp((red - 1) / 30, 0, 2);
    depth = clamp(red - 1, 0, 179) % 30;
    int column = platform ? 0 : depth;
    colour = mix(Palette(column, 4 - facing), Palette(column, 7 - facing), shade);

    if (decal) {
      vec3 decalColour = Texel(mainTex, 255 - code.b, 0).rgb;
      if (facing == 2) decalColour = mix(decalColour, vec3(1.0), 0.2 - shade * 0.1);
      decalColour = mix(decalColour, fog, float(depth) / 60.0);
      vec3 faded = mix(colour, decalColour, 0.7);
      vec3 multiplied = colour * decalColour * 1.5;
      float grime = mix(0.9, 0.3 + 0.4 * shade, clamp((float(depth) - 3.5) * 0.3, 0.0, 1.0));
      colour = mix(faded, multiplied, grime);
    } else if (green == 1 || green == 2) {
      colour = mix(colour, EffectColour(green - 1, depth, shade), float(code.b) / 255.0);
    }

    float platformFog = platform && depth < 10 ? 0.5 : 1.0;
    colour = mix(colour, fog, clamp(float(depth) * platformFog * fogAmount / 30.0, 0.0, 1.0));
  }

  // Water, in screen-image height from the bottom edge.
  float height = (float(rowFromBottom) + 0.5) / float(size.y);
  int waterColumn = clamp(int(floor(uv.x * float(waterColumns))), 0, waterColumns - 1);
  float surface = water.level + water.columns[waterColumn].x;
  if (height < surface) {
    float below = (surface - height) * float(size.y);
    if (below <= 2.0) {
      colour = waterSurface;
    } else {
      vec3 deep = mix(deepNear, deepFar, clamp(below / 400.0, 0.0, 1.0));
      colour = mix(colour, deep, 0.6);
    }
  }

  // The bottom 40 pixels of a screen with nothing below fade into black.
  float voidFade = constants.voidFadeIntensity * clamp(1.0 - float(rowFromBottom) / 40.0, 0.0, 1.0);
  colour = mix(colour, black, voidFade);

  // The pointer's light while the viewer follows it.
  vec2 pointer = vec2(float(x) + 0.5, float(row) + 0.5) - constants.mousePos * vec2(size);
  colour = mix(colour, vec3(1.0), 0.5 * clamp(1.0 - length(pointer) / 60.0, 0.0, 1.0));

  outColor = vec4(SrgbToLinear(colour), 1.0);
}
