// The meteor's landing circle on the ground: a ring that draws itself round, clockwise from +z seen
// from above, as "_CircleLength" runs from 0 to 1 over the warning; a faint track shows the whole
// ring from the start; the disc inside darkens and a wave closes in on the centre, so the moment of
// impact reads at a glance. Transparent, drawn over the floor without writing depth.
@queue 3000
@property _Color color 1 0.32 0.12 1
@property _CircleLength float 0
@common
uniform vec4 _Color;
uniform float _CircleLength;
@pass Circle
@cull off
@zwrite off
@blend alpha
@vertex
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUv;
out vec2 vUv;
void main() {
    vUv = aUv;
    gl_Position = zemba_MatrixVP * (zemba_ObjectToWorld * vec4(aPosition, 1.0));
}
@fragment
in vec2 vUv;
layout(location = 0) out vec4 fragColor;
const float RING_INNER = 0.84;
void main() {
    vec2 p = vUv * 2.0 - 1.0;
    float r = length(p);
    float aa = max(fwidth(r), 0.002);
    float length01 = clamp(_CircleLength, 0.0, 1.0);
    float inside = 1.0 - smoothstep(1.0 - aa, 1.0, r);
    float ring = smoothstep(RING_INNER - aa, RING_INNER, r) * inside;
    // Where this point lies round the ring, 0..1 clockwise from +z.
    float around = atan(p.x, p.y) / 6.2831853;
    around = around < 0.0 ? around + 1.0 : around;
    float drawn = ring * step(around, length01) * step(0.0001, length01);
    float disc = (1.0 - smoothstep(RING_INNER - aa, RING_INNER, r)) * (0.1 + 0.25 * length01);
    float waveRadius = (1.0 - length01) * RING_INNER;
    float wave = (1.0 - smoothstep(0.0, 0.05 + aa, abs(r - waveRadius))) * (1.0 - smoothstep(RING_INNER - aa, RING_INNER, r));
    float alpha = max(max(ring * 0.3, drawn), max(disc, wave * 0.55));
    vec3 colour = mix(_Color.rgb, vec3(1.0, 0.9, 0.6), drawn * 0.35 + wave * 0.25);
    fragColor = vec4(colour, clamp(alpha * _Color.a, 0.0, 1.0));
}
