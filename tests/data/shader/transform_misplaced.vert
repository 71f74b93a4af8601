#version 450
layout(set = 0, binding = 1) uniform ZEL_TRANSFORM { mat4 model; } transform;
void main() { gl_Position = transform.model * vec4(0.0, 0.0, 0.0, 1.0); }
