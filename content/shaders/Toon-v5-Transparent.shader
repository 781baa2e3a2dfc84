// The transparent twin of Toon-v5: the same properties and look, blended by _alpha, drawn after the
// opaque queue without writing depth.
@queue 3000
@property _tint color 1 1 1 1
@property _tex texture white
@property _alphaOverride color 1 1 1 0
@property _exposure float 1
@property _alpha float 1
@property _pulse float 0
@property _pulseColor color 1 1 1 1
@property _outlineColor color 0.08 0.06 0.1 1
@property _outlineThickness float 1.5
@property _outlineAlpha float 1
@property _textureScale float 1
@property _outlineDepthBias float 0.2
@common
// Authored colours are sRGB; light and fog mix in linear space and the result goes back to sRGB.
uniform vec4 _tint;
uniform sampler2D _tex;
uniform vec4 _alphaOverride;  // the mask colour, blended in by its own alpha
uniform float _exposure;
uniform float _alpha;
uniform float _pulse;
uniform vec4 _pulseColor;
uniform float _PulseTimestamp;
uniform float _PulseDuration;
uniform vec4 _outlineColor;
uniform float _outlineThickness;
uniform float _outlineAlpha;
uniform float _textureScale;
uniform float _outlineDepthBias;  // world units the outline sits behind the surface
uniform vec4 _zembaAmbiance_shadowColor;
uniform vec4 _zembaAmbiance_shadeColor;
uniform vec4 _zembaAmbiance_fogColor;
uniform float _zembaAmbiance_linearFogStart;
uniform float _zembaAmbiance_linearFogDepth;
uniform float _zembaAmbiance_linearFogBlend;
uniform float _zembaAmbiance_verticalFogStartHeight;
uniform float _zembaAmbiance_verticalFogDepth;
uniform float _zembaAmbiance_verticalFogBlend;

vec3 ToLinear(vec3 c) { return pow(max(c, vec3(0.0)), vec3(2.2)); }
vec3 ToGamma(vec3 c) { return pow(max(c, vec3(0.0)), vec3(1.0 / 2.2)); }

// Distance fog from the camera and height fog below a level, whichever is thicker.
vec3 ApplyFog(vec3 c, vec3 worldPos) {
    float d = distance(worldPos, zemba_CameraPosition);
    float lf = clamp((d - _zembaAmbiance_linearFogStart) / max(_zembaAmbiance_linearFogDepth, 0.0001), 0.0, 1.0) *
               _zembaAmbiance_linearFogBlend;
    float vf = clamp((_zembaAmbiance_verticalFogStartHeight - worldPos.y) / max(_zembaAmbiance_verticalFogDepth, 0.0001),
                     0.0, 1.0) * _zembaAmbiance_verticalFogBlend;
    return mix(c, _zembaAmbiance_fogColor.rgb, clamp(max(lf, vf), 0.0, 1.0) * _zembaAmbiance_fogColor.a);
}

// A pulse is either held on (_pulse) or a flash that fades out over _PulseDuration after _PulseTimestamp.
float PulseAmount() {
    float timed = 0.0;
    if (_PulseDuration > 0.0) {
        float k = (zemba_Time.x - _PulseTimestamp) / _PulseDuration;
        timed = (k >= 0.0 && k <= 1.0) ? 1.0 - k : 0.0;
    }
    return clamp(max(_pulse, timed), 0.0, 1.0) * _pulseColor.a;
}

// Toon lighting: a lit band and a shade band with a soft step between, and a shadow tone on faces
// turned right away from the sun.
vec3 ToonShade(vec3 albedo, vec3 n) {
    float ndl = dot(n, normalize(zemba_LightDirection));
    vec3 lit = albedo * ToLinear(zemba_LightColor.rgb);
    vec3 shade = albedo * mix(vec3(1.0), ToLinear(_zembaAmbiance_shadeColor.rgb), _zembaAmbiance_shadeColor.a);
    vec3 shadow = albedo * mix(vec3(1.0), ToLinear(_zembaAmbiance_shadowColor.rgb), _zembaAmbiance_shadowColor.a);
    vec3 c = mix(shade, lit, smoothstep(0.0, 0.06, ndl));
    c = mix(shadow, c, smoothstep(-0.75, -0.35, ndl));
    // A thin sky bounce keeps the tops of things bright.
    c += albedo * 0.08 * max(n.y, 0.0);
    return c;
}

#ifdef ZEMBA_VERTEX
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
out vec3 vWorldPos;
out vec3 vNormal;
out vec3 vObjectPos;
out vec3 vObjectNormal;
#else
in vec3 vWorldPos;
in vec3 vNormal;
in vec3 vObjectPos;
in vec3 vObjectNormal;
layout(location = 0) out vec4 fragColor;

// Voxel meshes carry no texture coordinates: the texture is projected along the face normal.
vec3 Albedo() {
    vec3 an = abs(vObjectNormal);
    vec2 uv = an.x > an.y && an.x > an.z ? vObjectPos.zy : (an.y > an.z ? vObjectPos.xz : vObjectPos.xy);
    float s = _textureScale > 0.0 ? _textureScale : 1.0;
    vec3 a = ToLinear(_tint.rgb) * ToLinear(texture(_tex, uv * s).rgb);
    return mix(a, ToLinear(_alphaOverride.rgb), clamp(_alphaOverride.a, 0.0, 1.0));
}
#endif

@pass Forward
@cull back
@zwrite off
@blend alpha
@vertex
void main() {
    vec4 wp = zemba_ObjectToWorld * vec4(aPosition, 1.0);
    vWorldPos = wp.xyz;
    vNormal = mat3(zemba_ObjectToWorld) * aNormal;
    vObjectPos = aPosition;
    vObjectNormal = aNormal;
    gl_Position = zemba_MatrixVP * wp;
}
@fragment
void main() {
    vec3 n = normalize(vNormal);
    vec3 c = ToonShade(Albedo(), n) * max(_exposure, 0.0);
    c = mix(c, ToLinear(_pulseColor.rgb), PulseAmount());
    c = ApplyFog(c, vWorldPos);
    fragColor = vec4(ToGamma(c), clamp(_alpha * _tint.a, 0.0, 1.0));
}
@pass Outline
@cull front
@zwrite off
@blend alpha
@vertex
// The outline is the back faces pushed out along their normals by a screen-space width, so it keeps
// its thickness at any distance, and set back from the camera a little so that back faces inside a
// voxel body (between neighbouring cubes) stay hidden behind the front faces around them.
void main() {
    vec4 wp = zemba_ObjectToWorld * vec4(aPosition, 1.0);
    wp.xyz += normalize(wp.xyz - zemba_CameraPosition) * _outlineDepthBias;
    vec3 wn = normalize(mat3(zemba_ObjectToWorld) * aNormal);
    vec4 clip = zemba_MatrixVP * wp;
    vec4 clipN = zemba_MatrixVP * vec4(wn, 0.0);
    vec2 dir = length(clipN.xy) > 1e-5 ? normalize(clipN.xy) : vec2(0.0);
    clip.xy += dir * _outlineThickness * 2.0 * zemba_ScreenParams.w * clip.w;
    vWorldPos = wp.xyz;
    vNormal = wn;
    vObjectPos = aPosition;
    vObjectNormal = aNormal;
    gl_Position = clip;
}
@fragment
void main() {
    float a = clamp(_outlineAlpha * _alpha * _outlineColor.a, 0.0, 1.0);
    if (_outlineThickness <= 0.0 || a <= 0.01) discard;
    vec3 c = ApplyFog(ToLinear(_outlineColor.rgb), vWorldPos);
    fragColor = vec4(ToGamma(c), a);
}
