// Fails to compile: the fragment stage uses an undeclared name.
#stage vert
#version 450
void main() { gl_Position = vec4(0.0); }

#stage frag
#version 450
layout(location = 0) out vec4 outColor;
void main() { outColor = undeclaredThing; }
