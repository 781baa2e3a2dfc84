// Arena floor tiles: one picture from a 4 x 4 sheet chosen by the renderer's "_Tile" value (0 is the
// tile without a picture), lit like the toon materials and fogged the same way.
@queue 2450
@property _tint color 1 1 1 1
@property _tex texture white
@property _Tile float 0
@property _exposure float 1
@common
uniform vec4 _tint;
uniform sampler2D _tex;
uniform float _Tile;
uniform float _exposure;
uniform vec4 _zembaAmbiance_shadeColor;
uniform vec4 _zembaAmbiance_fogColor;
uniform float _zembaAmbiance_linearFogStart;
uniform float _zembaAmbiance_linearFogDepth;
uniform float _zembaAmbiance_linearFogBlend;
uniform float _zembaAmbiance_verticalFogStartHeight;
uniform float _zembaAmbiance_verticalFogDepth;
uniform float _zembaAmbiance_verticalFogBlend;
vec3 ToLinear(vec3 c) { return pow(max(c, vec3(0.0)), vec3(2.2)); }
@pass Forward
@cull back
@vertex
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
void main() {
    vec4 wp = zemba_ObjectToWorld * vec4(aPosition, 1.0);
    vWorldPos = wp.xyz;
    vNormal = mat3(zemba_ObjectToWorld) * aNormal;
    vUv = aUv;
    gl_Position = zemba_MatrixVP * wp;
}
@fragment
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
layout(location = 0) out vec4 fragColor;
void main() {
    float index = clamp(floor(_Tile + 0.5), 0.0, 15.0);
    vec2 cell = vec2(mod(index, 4.0), 3.0 - floor(index / 4.0));
    vec2 uv = (cell + clamp(vUv, 0.002, 0.998)) / 4.0;
    vec3 albedo = ToLinear(_tint.rgb) * ToLinear(texture(_tex, uv).rgb);
    float ndl = dot(normalize(vNormal), normalize(zemba_LightDirection));
    vec3 shade = albedo * mix(vec3(1.0), ToLinear(_zembaAmbiance_shadeColor.rgb), _zembaAmbiance_shadeColor.a);
    vec3 c = mix(shade, albedo * ToLinear(zemba_LightColor.rgb), smoothstep(0.0, 0.06, ndl)) * _exposure;
    float d = distance(vWorldPos, zemba_CameraPosition);
    float lf = clamp((d - _zembaAmbiance_linearFogStart) / max(_zembaAmbiance_linearFogDepth, 0.0001), 0.0, 1.0) *
               _zembaAmbiance_linearFogBlend;
    float vf = clamp((_zembaAmbiance_verticalFogStartHeight - vWorldPos.y) / max(_zembaAmbiance_verticalFogDepth, 0.0001),
                     0.0, 1.0) * _zembaAmbiance_verticalFogBlend;
    c = mix(c, _zembaAmbiance_fogColor.rgb, clamp(max(lf, vf), 0.0, 1.0) * _zembaAmbiance_fogColor.a);
    fragColor = vec4(pow(max(c, vec3(0.0)), vec3(1.0 / 2.2)), 1.0);
}
