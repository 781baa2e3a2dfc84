// The sky behind everything: the horizon colour rising into the sky colour by elevation, and the fog
// colour below the horizon, from the scene's ambiance. Drawn by the renderer at the far plane.
@queue 1000
@property _SkyRight color 1 0 0 0
@property _SkyUp color 0 1 0 0
@property _SkyForward color 0 0 1 0
@common
uniform vec4 _SkyRight;    // camera right times the half-width of the view at depth 1
uniform vec4 _SkyUp;
uniform vec4 _SkyForward;
uniform vec4 _zembaAmbiance_horizonColor;
uniform vec4 _zembaAmbiance_skyColor;
uniform vec4 _zembaAmbiance_fogColor;
uniform float _zembaAmbiance_horizonLength;
uniform float _zembaAmbiance_horizonShift;
@pass Sky
@cull off
@zwrite off
@vertex
out vec3 vRay;
void main() {
    vec2 p = vec2(gl_VertexID == 2 ? 3.0 : -1.0, gl_VertexID == 1 ? 3.0 : -1.0);
    vRay = _SkyForward.xyz + p.x * _SkyRight.xyz + p.y * _SkyUp.xyz;
    gl_Position = vec4(p, 1.0, 1.0);
}
@fragment
in vec3 vRay;
layout(location = 0) out vec4 fragColor;
void main() {
    vec3 d = normalize(vRay);
    float t = clamp((d.y + _zembaAmbiance_horizonShift) / max(_zembaAmbiance_horizonLength, 0.001), 0.0, 1.0);
    vec3 c = mix(_zembaAmbiance_horizonColor.rgb, _zembaAmbiance_skyColor.rgb, t);
    c = mix(c, _zembaAmbiance_fogColor.rgb, clamp(-d.y * 4.0, 0.0, 1.0));
    fragColor = vec4(pow(max(c, vec3(0.0)), vec3(1.0 / 2.2)), 1.0);
}
