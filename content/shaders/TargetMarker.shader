// The target indicators' ground markers: a ring round a car with a dark rim that reads on any floor,
// drawn over the floor without writing depth. With _Ticks 1 it is a reticle whose four ticks cross the
// ring (outside the car, where they show) and turn slowly (the car the player's turret aims at); with _Ticks 0 the ring breathes and sends a
// wave out from the car (the player's own car while an opponent aims at it).
@queue 3000
@property _Color color 1 0.82 0.25 1
@property _Ticks float 1
@common
uniform vec4 _Color;
uniform float _Ticks;
@pass Marker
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
const float RING = 0.86;      // the ring's middle, in half widths of the quad
const float HALF_WIDTH = 0.05;
const float RIM = 0.035;      // the dark rim round everything drawn
const float TICK_INNER = 0.68;
const float TICK_OUTER = 0.98;
const float TICK_HALF_WIDTH = 0.045;
const float QUARTER_TURN = 1.5707963;
// 1 inside a band of half width w round 0, 0 outside, smoothed over aa.
float Band(float d, float w, float aa) { return 1.0 - smoothstep(w - aa, w, abs(d)); }
void main() {
    vec2 p = vUv * 2.0 - 1.0;
    float r = length(p);
    float aa = max(fwidth(r), 0.002);
    float t = zemba_Time.x;
    float ticks = clamp(_Ticks, 0.0, 1.0);
    float breathe = mix(0.5 + 0.5 * sin(t * 7.0), 1.0, ticks);
    float ringWidth = HALF_WIDTH * mix(0.8, 1.2, breathe);
    float ring = Band(r - RING, ringWidth, aa);
    float ringRim = Band(r - RING, ringWidth + RIM, aa);
    // Distance across the nearest tick, which turns about the centre.
    float a = atan(p.y, p.x) + t * 0.8;
    float across = r * abs(sin(mod(a + QUARTER_TURN * 0.5, QUARTER_TURN) - QUARTER_TURN * 0.5));
    float along = smoothstep(TICK_INNER - aa, TICK_INNER, r) * (1.0 - smoothstep(TICK_OUTER - RIM - aa, TICK_OUTER - RIM, r));
    float alongRim = smoothstep(TICK_INNER - RIM - aa, TICK_INNER - RIM, r) * (1.0 - smoothstep(TICK_OUTER - aa, TICK_OUTER, r));
    float tick = ticks * Band(across, TICK_HALF_WIDTH, aa) * along;
    float tickRim = ticks * Band(across, TICK_HALF_WIDTH + RIM, aa) * alongRim;
    // The wave leaves the car and fades as it reaches the ring.
    float w = fract(t * 0.9);
    float wave = (1.0 - ticks) * Band(r - mix(0.35, RING, w), 0.03, aa) * (1.0 - w) * 0.8;
    float disc = (1.0 - smoothstep(RING - aa, RING, r)) * 0.12;
    float core = max(max(ring, tick), wave);
    float shape = max(max(ringRim, tickRim), core);
    // Dark on the rim only; the faint disc inside takes the marker's colour.
    vec3 colour = mix(vec3(0.08, 0.06, 0.1), _Color.rgb, max(core, 1.0 - shape));
    float alpha = max(max(shape * 0.7, core), disc);
    fragColor = vec4(colour, clamp(alpha * _Color.a, 0.0, 1.0));
}
