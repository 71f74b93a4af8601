#version 450
// glslc refuses set numbers above its own limit; the tests raise this block's
// set to 127 and 128 by rewriting the decoration.
layout(set = 1, binding = 127) uniform Far { vec4 value; } far;
layout(location = 0) out vec4 outColor;
void main() { outColor = far.value; }
