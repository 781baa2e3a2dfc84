// Trails: camera-facing ribbons, coloured from head to tail, soft along both edges.
@queue 3000
@pass Ribbon
@cull off
@zwrite off
@blend alpha
@vertex
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = zemba_MatrixVP * vec4(aPosition, 1.0);
}
@fragment
in vec2 vUv;
in vec4 vColor;
layout(location = 0) out vec4 fragColor;
void main() {
    float edge = 1.0 - abs(vUv.y * 2.0 - 1.0);
    fragColor = vec4(vColor.rgb, vColor.a * smoothstep(0.0, 0.35, edge));
}
