#version 450
// Transform at its required place and push constants read by the vertex stage.
layout(set = 0, binding = 0) uniform ZEL_TRANSFORM { mat4 model; } transform;
layout(push_constant) uniform Constants { vec4 tint; vec2 offset; float scale; } constants;
void main() { gl_Position = transform.model * vec4(constants.offset * constants.scale, 0.0, 1.0); }
