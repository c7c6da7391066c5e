#version 430
// The picture of the show, one fragment program drawn twice a frame. With slot 0 at zero or
// more it is the scene pass: a raymarched height field of endlessly zooming fractal layers,
// colour plus the blur amount in alpha. With slot 0 below zero it is the depth-of-field pass:
// a spiral blur of the scene texture, gamma-corrected, which is the picture shown.
//
// The uniform slots are read by name. The line `#pragma slot_names` below becomes, when the
// shader is built, the block's size SLOT_COUNT and a name for each slot: ROW (the row position,
// negated for the depth-of-field pass); the keyframe tracks by their names in capitals with '_'
// for '#', CAM_X ... CAM_XY; and the music's sync record, SYNC_LIGHT, SYNC_JITTER, SYNC_HEIGHT
// and SYNC_UNUSED.

layout(location = 0) uniform sampler2D credit;
layout(location = 1, binding = 1) uniform sampler2D scene;
#pragma slot_names
layout(location = 2) uniform float slot[SLOT_COUNT];

out vec4 color;

// The picture's size in pixels; offline renders at another size change this line alone.
const vec2 resolution = vec2(1920, 1080);

// Plane turn by a radians, applied as pair * rot(a): (p, q) -> (p cos a + q sin a, q cos a - p sin a).
mat2 rot(float a) {
  return mat2(cos(a), sin(a), -sin(a), cos(a));
}

// Noise in [0, 1) for the scanline jitter and the dithering.
float hash(vec2 p) {
  return fract(sin(dot(1000. * p, vec2(12.9898, 78.233))) * 43758.5453);
}

// Julia set: (distance estimate bent into +-pi/20, smooth escape count).
vec2 julia(vec2 q) {
  vec2 z = q / 2.;
  vec2 c = vec2(JULIA_CX, JULIA_CY);
  float d = 1.;
  float f = dot(z, z);
  int n = 0;
  for (; n < 199; n++) {
    d *= 4. * f;
    z = vec2(z.x * z.x - z.y * z.y, 2. * z.x * z.y) + c;
    f = dot(z, z);
    if (f > 200.) break;
  }
  float estimate = sqrt(f / d) * log(f);
  return vec2(atan(10. * estimate) / 10., float(n) - log2(log(f)));
}

// Folded cosines, the early iterations weighing most.
vec2 henge(vec2 q) {
  vec2 acc = vec2(0);
  for (int i = 0; i < 10; i++) {
    q.x = cos(4. * q.x + HENGE_SHIFT);
    acc = 1.3 * acc + q;
    q = q.yx * rot(HENGE_ROT);
  }
  return acc / pow(1.3, 10.) * vec2(HENGE_HEIGHT, HENGE_COLOR);
}

// Absolute-value kaleidoscope.
vec2 kale(vec2 q) {
  for (int i = 0; i < 20; i++) q = (abs(q) - 1.) * rot(KALE_ROT) * KALE_SCALE;
  return q * vec2(KALE_HEIGHT, KALE_COLOR);
}

// Layer k of the zoom stack at p: (signed gap to the surface, colour index).
vec2 layer(vec3 p, float k) {
  k = clamp(k, 0., 107.);
  float s = exp(k - ZOOM);
  vec2 r = p.xy * rot(k * k) * s;
  vec2 q = r - vec2(CAM_X, CAM_Y);
  float w = FRACSELECT;
  vec2 pattern = w > 1. ? mix(henge(q), kale(q), w - 1.) : mix(julia(q), henge(q), w);
  // The deepest layer carries the credit text, cut into its colour.
  if (k == 107.) pattern.y *= 1. - textureLod(credit, r * vec2(1, 1.8) + vec2(.33, .55), 0.).r;
  pattern.x = pattern.x / s * (HEIGHT + SYNC_HEIGHT / 3.) - p.z;
  return pattern;
}

// The landscape: the two layers whose scales bracket the point's distance, blended.
vec2 field(vec3 p) {
  float a = ZOOM - log(length(p));
  float k = floor(a);
  return mix(layer(p, k), layer(p, k + 1.), mod(a, 1.));
}

// Scene pass: camera, march, shading. Returns the colour; m receives the marched distance.
vec3 scene_pass(vec3 dir, out float m) {
  vec3 o = vec3(0, 0, -2);
  dir.xz *= rot(CAM_XZ);
  o.xz *= rot(CAM_XZ);
  dir.yz *= rot(CAM_YZ);
  o.yz *= rot(CAM_YZ);
  dir.xy *= rot(CAM_XY);
  o.xy *= rot(CAM_XY);

  m = 0.;
  for (int i = 0; i < 99; i++) {
    float step = .6 * field(o).x;
    m += step;
    o += dir * step;
    if (abs(step) < 1e-4) break;
  }

  vec2 f = field(o);
  vec3 normal = normalize(f.x - vec3(field(o - vec3(.04, 0, 0)).x,
                                     field(o - vec3(0, .04, 0)).x,
                                     field(o - vec3(0, 0, .04)).x));
  vec3 light = normalize(vec3(LIGHT_X, LIGHT_Y, -1));
  vec3 col = .5 + .5 * sin(f.y * COLOR_MULT + vec3(COLOR_R, COLOR_G, COLOR_B));
  col = mix(col, vec3(0), isnan(col));
  float lit = max(dot(light, normal), 0.) + SYNC_LIGHT / 2.;
  float fog = exp(-m / FOG);
  return atan(col * lit * fog * COLOR_FADE);
}

// Depth-of-field pass: 80 taps on a spiral sized by the blur amount, then gamma 0.45.
vec3 dof_pass(vec2 t) {
  vec2 offset = vec2(0, texture(scene, t).a * DOF_BLUR * .001);
  float y = 1.;
  vec3 sum = vec3(0);
  for (int i = 0; i < 80; i++) {
    y += 1. / y;
    offset *= rot(2.4);
    sum += texture(scene, t + (y - 1.) * offset).rgb;
  }
  return pow(sum / 80., vec3(.45));
}

void main() {
  vec2 u = (2. * gl_FragCoord.xy - resolution) / resolution.y;
  u.x += hash(u.yy) * SYNC_JITTER / 3.;
  vec3 dir = normalize(vec3(u, 1.4));
  float m = 0.;
  vec3 c;
  vec2 dither;
  if (ROW < 0.) {
    vec2 t = gl_FragCoord.xy / resolution;
    c = dof_pass(t);
    dither = t;
  } else {
    c = scene_pass(dir, m);
    dither = u;
  }
  color = vec4(c - hash(dither) / 256., abs(DOF_DEPTH - m) / 4.);
}
