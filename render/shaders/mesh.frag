#version 300 es
precision mediump float;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uToFill;
uniform vec3 uFillColor;
in vec3 vNormal;
in vec4 vColor;
in float vSelfLit;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    float diffuse = max(dot(n, uToLight), 0.0);
    // Sky above, ground below, and a weak light from the other side: faces turned away from
    // the sun still read as solid and keep their colour.
    vec3 ambient = uAmbient * (0.8 + 0.2 * n.y);
    float fill = max(dot(n, uToFill), 0.0);
    vec3 lit = vColor.rgb * (ambient + uLightColor * diffuse + uFillColor * fill);
    fragColor = vec4(mix(lit, vColor.rgb, vSelfLit), vColor.a);
}
