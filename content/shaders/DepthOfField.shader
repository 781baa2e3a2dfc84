// Depth of field: a blur that grows with a pixel's distance from the focus plane, as a thin lens
// would (engine/render/DepthOfField.h has the formula and its units). Two passes over the camera's
// colour and depth, across then down, each a Gaussian-weighted gather along one axis; the second reads
// what the first drew. A neighbour counts only as far as its own blur reaches, so a sharp object does
// not smear into the blurred background behind it.
// _DofParams: x the focus distance (world units), y the blur of a point at infinity, z the cap (both
// in pixels).
@property _DofParams color 10 0 0 0
@common
#ifdef ZEMBA_FRAGMENT
uniform sampler2D _CameraColorTexture;
uniform sampler2D _CameraDepthTexture;
uniform vec4 _DofParams;
in vec2 vUv;
layout(location = 0) out vec4 fragColor;

const int TAPS = 8;  // on each side

float ViewDepth(vec2 st) {
    float d = texture(_CameraDepthTexture, st).r;
    float n = zemba_ZBufferParams.x, f = zemba_ZBufferParams.y;
    return 2.0 * n * f / (f + n - (d * 2.0 - 1.0) * (f - n));
}

float BlurRadius(float z) {
    return min(_DofParams.y * abs(z - _DofParams.x) / max(z, 1e-4), _DofParams.z);
}

vec4 Gather(vec2 axis) {
    // The triangle's texture coordinates run top-down; GL images are stored bottom-up.
    vec2 st = vec2(vUv.x, 1.0 - vUv.y);
    vec3 centre = texture(_CameraColorTexture, st).rgb;
    float r = BlurRadius(ViewDepth(st));
    if (r < 0.5) return vec4(centre, 1.0);
    vec2 stride = axis * zemba_ScreenParams.zw * (r / float(TAPS));
    vec3 sum = centre;
    float total = 1.0;
    for (int i = 1; i <= TAPS; ++i) {
        float t = float(i) / float(TAPS);
        float g = exp(-2.0 * t * t);
        for (int side = -1; side <= 1; side += 2) {
            vec2 uv = st + stride * float(i * side);
            float w = g * clamp(BlurRadius(ViewDepth(uv)) - r * t + 1.0, 0.0, 1.0);
            sum += texture(_CameraColorTexture, uv).rgb * w;
            total += w;
        }
    }
    return vec4(sum / total, 1.0);
}
#endif
@pass Across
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
void main() { fragColor = Gather(vec2(1.0, 0.0)); }
@pass Down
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
void main() { fragColor = Gather(vec2(0.0, 1.0)); }
