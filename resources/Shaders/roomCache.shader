// The viewer's room plane shown from its colouring kept in an image
// (viewer/RoomColouring.h): pipeline "roomCache". "colouring" is a render
// texture of the target's size that the room shader drew the plane into with
// the same camera; every pixel takes the texel under it, so it comes out as
// the room shader left it. The vertex stage places the plane as the room
// shader's does.
#stage vert
#version 450
#include "ZelEngine.glsl"
ZEL_DECLARE_TRANSFORM
ZEL_DECLARE_CAMERA(1)
ZEL_DECLARE_DEFAULT_VERTEX

void main() {
  gl_Position = zelCamera.viewProjection * zelTransform.model * vec4(inPosition, 1.0);
}

#stage frag
#version 450
layout(set = 2, binding = 0) uniform sampler2D colouring;
layout(location = 0) out vec4 outColor;

void main() {
  outColor = texelFetch(colouring, ivec2(gl_FragCoord.xy), 0);
}
