// CPU evaluation of the scene pass: Julia, henge and kaleidoscope patterns, zoom layers with
// the credit cut, the blended field, the camera turns, the 99-step march and the shading.
#include "tests/visuals/scene_model.h"

#include <algorithm>
#include <cmath>

#include "tracks/slot_names.h"

namespace scene_model {
namespace {

using tracks::kRowSlot;
using tracks::sync_slot;
using tracks::track_slot;

struct vec2 {
  float x, y;
};
struct vec3 {
  float x, y, z;
};

vec2 operator+(vec2 a, vec2 b) { return {a.x + b.x, a.y + b.y}; }
vec2 operator-(vec2 a, vec2 b) { return {a.x - b.x, a.y - b.y}; }
vec2 operator*(vec2 a, float s) { return {a.x * s, a.y * s}; }
vec2 mix(vec2 a, vec2 b, float t) { return {a.x * (1 - t) + b.x * t, a.y * (1 - t) + b.y * t}; }
vec3 operator+(vec3 a, vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
vec3 operator-(vec3 a, vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
vec3 operator*(vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float dot(vec3 a, vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
vec3 normalize(vec3 a) { return a * (1.0f / std::sqrt(dot(a, a))); }

// The plane turn: (p, q) -> (p cos a + q sin a, q cos a - p sin a).
void turn(float& p, float& q, float a) {
  const float c = std::cos(a), s = std::sin(a);
  // `np` keeps the new p apart so q's update still sees the old p; for a = π/2, (1, 0) becomes (0,
  // −1).
  const float np = p * c + q * s;
  q = q * c - p * s;
  p = np;
}
vec2 turned(vec2 v, float a) {
  turn(v.x, v.y, a);
  return v;
}

// Holds a borrowed pointer to the uniform block and the credit image; every method reads its
// parameters by indexing `slot` with the track and sync slot numbers.
struct model {
  const float* slot;
  credit_image credit;

  float credit_red(float u, float v) const {
    // Linear filtering with texel centres at half-integers, clamped to the edge texels.
    const float fx = u * credit.width - 0.5f, fy = v * credit.height - 0.5f;
    const float x0f = std::floor(fx), y0f = std::floor(fy);
    const float ax = fx - x0f, ay = fy - y0f;
    auto texel = [&](float xf, float yf) {
      const int x = std::clamp(int(xf), 0, credit.width - 1);
      const int y = std::clamp(int(yf), 0, credit.height - 1);
      return credit.rgba[(std::size_t(y) * credit.width + x) * 4] / 255.0f;
    };
    const float bottom = texel(x0f, y0f) * (1 - ax) + texel(x0f + 1, y0f) * ax;
    const float top = texel(x0f, y0f + 1) * (1 - ax) + texel(x0f + 1, y0f + 1) * ax;
    return bottom * (1 - ay) + top * ay;
  }

  // Iterates z² + c from q/2 until |z|² passes 200 or 199 rounds end, with d collecting the 4|z|²
  // factors. It returns a distance estimate squeezed by atan(10e)/10 below π/20, and a smooth
  // escape count. If a point never escapes and log f is not positive, the count is not finite.
  vec2 julia(vec2 q) const {
    vec2 z = q * 0.5f;
    const vec2 c{slot[track_slot("julia#cx")], slot[track_slot("julia#cy")]};
    float d = 1, f = z.x * z.x + z.y * z.y;
    int n = 0;
    for (; n < 199; ++n) {
      d = d * 4 * f;
      z = vec2{z.x * z.x - z.y * z.y, 2 * z.x * z.y} + c;
      f = z.x * z.x + z.y * z.y;
      if (f > 200) break;
    }
    const float estimate = std::sqrt(f / d) * std::log(f);
    return {std::atan(10 * estimate) / 10, float(n) - std::log2(std::log(f))};
  }

  vec2 henge(vec2 v) const {
    vec2 acc{0, 0};
    for (int i = 0; i < 10; ++i) {
      v.x = std::cos(4 * v.x + slot[track_slot("henge#shift")]);
      acc = acc * 1.3f + v;
      v = turned(vec2{v.y, v.x}, slot[track_slot("henge#rot")]);
    }
    // 1.3^10 is about 13.8; later rounds weigh more, so the last round counts fully and the first
    // by about 1/13.8.
    const float norm = std::pow(1.3f, 10.0f);
    return {acc.x / norm * slot[track_slot("henge#height")], acc.y / norm * slot[track_slot("henge#color")]};
  }

  vec2 kale(vec2 v) const {
    for (int i = 0; i < 20; ++i)
      v = turned(vec2{std::fabs(v.x) - 1, std::fabs(v.y) - 1}, slot[track_slot("kale#rot")]) * slot[track_slot("kale#scale")];
    return {v.x * slot[track_slot("kale#height")], v.y * slot[track_slot("kale#color")]};
  }

  vec2 layer(vec3 p, float k) const {
    // Layer k is scaled by e^(k − zoom) and turned by k² radians, so neighbouring layers do not
    // line up.
    k = std::clamp(k, 0.0f, 107.0f);
    const float s = std::exp(k - slot[track_slot("zoom")]);
    const vec2 r = turned(vec2{p.x, p.y}, k * k) * s;
    const vec2 q = r - vec2{slot[track_slot("cam#x")], slot[track_slot("cam#y")]};
    const float w = slot[track_slot("fracselect")];
    // For w in [0, 1] Julia blends into henge, above 1 henge into kale (w = 2.5 extrapolates past
    // kale). At w = 1 Julia is still evaluated: a non-finite value times zero stays non-finite.
    vec2 pattern = w > 1 ? mix(henge(q), kale(q), w - 1) : mix(julia(q), henge(q), w);
    // Only the deepest layer is cut: where the credit red is 1 the colour index becomes 0.
    if (k == 107) pattern.y *= 1 - credit_red(r.x + 0.33f, 1.8f * r.y + 0.55f);
    pattern.x = pattern.x / s * (slot[track_slot("height")] + slot[sync_slot("height")] / 3) - p.z;
    return pattern;
  }

  vec2 field(vec3 p) const {
    // Example: zoom 2 and |p| = e^−0.5 give a = 2.5, an even blend of layers 2 and 3.
    const float a = slot[track_slot("zoom")] - std::log(std::sqrt(dot(p, p)));
    const float k = std::floor(a);
    return mix(layer(p, k), layer(p, k + 1), a - k);
  }

  pixel shade(vec3 dir) const {
    vec3 o{0, 0, -2};
    // Origin and ray take the same three turns in this order; turns do not commute, so reordering
    // moves the camera.
    turn(dir.x, dir.z, slot[track_slot("cam#xz")]);
    turn(o.x, o.z, slot[track_slot("cam#xz")]);
    turn(dir.y, dir.z, slot[track_slot("cam#yz")]);
    turn(o.y, o.z, slot[track_slot("cam#yz")]);
    turn(dir.x, dir.y, slot[track_slot("cam#xy")]);
    turn(o.x, o.y, slot[track_slot("cam#xy")]);

    float m = 0;
    // Steps are 0.6 of the height gap and may be negative, backing up; m is the signed path
    // length.
    for (int i = 0; i < 99; ++i) {
      const float step = 0.6f * field(o).x;
      m += step;
      o = o + dir * step;
      if (std::fabs(step) < 1e-4f) break;
    }
    const vec2 f = field(o);
    // The normal comes from backward differences 0.04 apart.
    const vec3 normal = normalize(vec3{f.x - field(o - vec3{0.04f, 0, 0}).x, f.x - field(o - vec3{0, 0.04f, 0}).x,
                                       f.x - field(o - vec3{0, 0, 0.04f}).x});
    const vec3 light = normalize(vec3{slot[track_slot("light#x")], slot[track_slot("light#y")], -1});
    const float lit = std::max(dot(light, normal), 0.0f) + slot[sync_slot("light")] / 2;
    const float fog = std::exp(-m / slot[track_slot("fog")]);
    float c[3];
    for (int i = 0; i < 3; ++i) {
      // `color#r` + i reads the two slots after it as the green and blue phases.
      float col = 0.5f + 0.5f * std::sin(f.y * slot[track_slot("color#mult")] + slot[track_slot("color#r") + i]);
      // A non-finite colour index shades that channel black.
      if (std::isnan(col)) col = 0;
      c[i] = std::atan(col * lit * fog * slot[track_slot("color#fade")]);
    }
    return {c[0], c[1], c[2], m};
  }
};

}  // namespace

pixel scene_pixel(const float* slot, const credit_image& credit, float x, float y, int width, int height) {
  const float w = float(width), h = float(height);
  // Pixel x spans ±w/h and y spans ±1 at depth 1.4; in 64×36 the centre (32, 18) looks straight
  // along z.
  const vec3 dir = normalize(vec3{(2 * x - w) / h, (2 * y - h) / h, 1.4f});
  return model{slot, credit}.shade(dir);
}

}  // namespace scene_model
