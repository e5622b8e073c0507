#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aRow0;
layout(location = 3) in vec4 aRow1;
layout(location = 4) in vec4 aRow2;
layout(location = 5) in vec4 aNormal0;
layout(location = 6) in vec4 aNormal1;
layout(location = 7) in vec4 aNormal2;
layout(location = 8) in vec4 aColor;
uniform mat4 uViewProjection;
out vec3 vNormal;
out vec4 vColor;
out float vSelfLit;
void main() {
    vec4 p = vec4(aPosition, 1.0);
    vec3 world = vec3(dot(aRow0, p), dot(aRow1, p), dot(aRow2, p));
    vNormal = mat3(aNormal0.xyz, aNormal1.xyz, aNormal2.xyz) * aNormal;
    vColor = aColor;
    vSelfLit = max(aNormal0.w, aNormal1.w);
    gl_Position = uViewProjection * vec4(world, 1.0);
}
