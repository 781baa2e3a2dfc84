// The cavity effect: a full-screen pass over the camera's colour and depth that darkens creases and
// brightens edges. It reads the curvature of the depth image: reciprocal depth is affine across any
// flat surface, so its second difference is zero on faces and moves only where the surface bends, in
// (crease: darker) or out (edge: brighter). Sky pixels are left alone.
@queue 2500
@property _cavityStrength float 0.55
@property _ridgeStrength float 0.35
@property _cavityRadius float 1
@property _cavityScale float 24
@pass Cavity
@cull off
@zwrite off
@ztest always
@vertex
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUv;
out vec2 vUv;
void main() {
    vUv = aUv;
    gl_Position = vec4(aPosition.xy, 0.0, 1.0);
}
@fragment
uniform sampler2D _CameraColorTexture;
uniform sampler2D _CameraDepthTexture;
uniform float _cavityStrength;
uniform float _ridgeStrength;
uniform float _cavityRadius;
uniform float _cavityScale;
in vec2 vUv;
layout(location = 0) out vec4 fragColor;

float InverseDepth(vec2 st) {
    float d = texture(_CameraDepthTexture, st).r;
    float n = zemba_ZBufferParams.x, f = zemba_ZBufferParams.y;
    float z = 2.0 * n * f / (f + n - (d * 2.0 - 1.0) * (f - n));
    return 1.0 / z;
}

void main() {
    // The triangle's texture coordinates run top-down; GL images are stored bottom-up.
    vec2 st = vec2(vUv.x, 1.0 - vUv.y);
    vec4 color = texture(_CameraColorTexture, st);
    if (texture(_CameraDepthTexture, st).r >= 0.99999) {
        fragColor = color;
        return;
    }
    // Whole texels, so the four samples sit on texel centres: an offset that rounds differently on each
    // side would read the slope of a slanted floor as curvature.
    vec2 px = zemba_ScreenParams.zw * max(floor(_cavityRadius + 0.5), 1.0);
    float w = InverseDepth(st);
    float sum = InverseDepth(st + vec2(px.x, 0.0)) + InverseDepth(st - vec2(px.x, 0.0)) +
                InverseDepth(st + vec2(0.0, px.y)) + InverseDepth(st - vec2(0.0, px.y));
    // Positive: the centre is nearer than its neighbours (an edge); negative: a crease.
    float curvature = clamp((w * 4.0 - sum) / w * _cavityScale, -1.0, 1.0);
    float k = 1.0 + _ridgeStrength * max(curvature, 0.0) - _cavityStrength * max(-curvature, 0.0);
    fragColor = vec4(color.rgb * k, color.a);
}
