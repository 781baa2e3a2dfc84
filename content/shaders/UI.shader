// The UI: screen-pixel triangles tinted by their vertex colour, textured by the sprite atlas or the
// font atlas (white where a batch has neither).
@queue 4000
@property _MainTex texture white
@pass UI
@cull off
@zwrite off
@ztest always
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
    vec2 ndc = aPosition.xy * zemba_ScreenParams.zw * 2.0 - 1.0;
    gl_Position = vec4(ndc, 0.0, 1.0);
}
@fragment
uniform sampler2D _MainTex;
in vec2 vUv;
in vec4 vColor;
layout(location = 0) out vec4 fragColor;
void main() {
    fragColor = texture(_MainTex, vUv) * vColor;
}
