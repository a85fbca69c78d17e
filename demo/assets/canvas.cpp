/*
 * Paints anti-aliased vector pictures in memory. A shape is a signed distance function, negative
 * inside and in pixels, paired with a bounding box; a paint is a function from position to colour.
 * The builders return closures that own their parameters, so shapes nest freely. The canvas
 * evaluates both at pixel centres, turns distance into coverage and blends the colour into float
 * pixels with straight alpha; Picture finally rounds those to 8-bit ARGB. Drawing visits only the
 * padded bounding box, so bounds that are too small cut the shape off.
 */
#include "demo/assets/canvas.h"

#include <algorithm>
#include <cmath>

namespace rv::demo {

namespace {

constexpr float kPi = 3.14159265f;

float Clamp01(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }
float Length(float x, float y) { return std::sqrt(x * x + y * y); }

Box Merge(const Box& a, const Box& b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// Unsigned arithmetic wraps, so negative coordinates are valid input, and equal inputs give equal
// results, which keeps noise and dither repeatable.
uint32_t Hash(int32_t x, int32_t y, uint32_t seed) {
    uint32_t h = uint32_t(x) * 0x8DA6B343u ^ uint32_t(y) * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    return h ^ (h >> 15);
}

}  // namespace

Colour Rgb(uint32_t rgb, float alpha) {
    return {float((rgb >> 16) & 0xFF) / 255.0f, float((rgb >> 8) & 0xFF) / 255.0f, float(rgb & 0xFF) / 255.0f, alpha};
}

// t is not clamped here; a value outside 0 to 1 extrapolates.
Colour Mix(Colour a, Colour b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Colour WithAlpha(Colour c, float alpha) { return {c.r, c.g, c.b, alpha}; }

Shape Circle(float cx, float cy, float r) {
    return {[=](float x, float y) { return Length(x - cx, y - cy) - r; }, {cx - r, cy - r, cx + r, cy + r}};
}

Shape Ellipse(float cx, float cy, float rx, float ry) {
    // The implicit function divided by its gradient: close to the true
    // distance near the edge, which is all the anti-aliasing needs.
    return {[=](float x, float y) {
                const float px = (x - cx) / rx, py = (y - cy) / ry;
                const float k = Length(px, py);
                // At the centre the gradient below would be 0/0. The nearest edge lies one smaller
                // radius away.
                if (k == 0) return -std::min(rx, ry);
                const float gradient = Length(px / rx, py / ry) / k;
                // With rx 10 and ry 5, a point 12 right of the centre has k 1.2 and gradient 0.1,
                // giving 0.2 / 0.1 = 2, the exact distance on that axis.
                return (k - 1) / std::max(gradient, 1e-6f);
            },
            {cx - rx, cy - ry, cx + rx, cy + ry}};
}

Shape RoundRect(float x0, float y0, float x1, float y1, float radius) {
    // hx and hy are the half sides of an inner box that the radius is added back to, so the radius
    // must not exceed half the shorter side.
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, hx = (x1 - x0) / 2 - radius, hy = (y1 - y0) / 2 - radius;
    return {[=](float x, float y) {
                const float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
                // The first term measures outside the inner box, the second is the negative depth
                // within it. For a 20 by 10 box with radius 2, the centre gives 0 - 3 - 2 = -5.
                return Length(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
            },
            {x0, y0, x1, y1}};
}

Shape Capsule(float ax, float ay, float bx, float by, float radius) {
    return {[=](float x, float y) {
                const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
                // h places the nearest point on the segment, 0 at a and 1 at b; clamping it makes
                // the ends round. The lower bound on the divisor turns a zero-length segment into
                // a circle.
                const float h = Clamp01((px * dx + py * dy) / std::max(dx * dx + dy * dy, 1e-6f));
                return Length(px - dx * h, py - dy * h) - radius;
            },
            {std::min(ax, bx) - radius, std::min(ay, by) - radius, std::max(ax, bx) + radius,
             std::max(ay, by) + radius}};
}

Shape Polygon(std::vector<std::pair<float, float>> points) {
    // At least one point is required.
    Box box{points[0].first, points[0].second, points[0].first, points[0].second};
    for (auto [x, y] : points) box = Merge(box, {x, y, x, y});
    return {[points = std::move(points)](float x, float y) {
                float d = 1e30f;
                bool inside = false;
                // j trails i and starts at the last point, so the closing edge is included.
                for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
                    const auto [ix, iy] = points[i];
                    const auto [jx, jy] = points[j];
                    const float ex = jx - ix, ey = jy - iy, wx = x - ix, wy = y - iy;
                    const float h = Clamp01((wx * ex + wy * ey) / std::max(ex * ex + ey * ey, 1e-6f));
                    d = std::min(d, Length(wx - ex * h, wy - ey * h));
                    // Even-odd rule: each edge crossed to the right of the point flips the state,
                    // so winding direction does not matter. The half-open comparison counts a
                    // shared vertex once and skips horizontal edges, which keeps ey from being
                    // zero.
                    if ((iy > y) != (jy > y) && x < ix + (y - iy) * ex / ey) inside = !inside;
                }
                return inside ? -d : d;
            },
            box};
}

// Angles are in radians with from <= to, and width is half the stroke's thickness.
Shape Arc(float cx, float cy, float radius, float from, float to, float width) {
    const float middle = (from + to) / 2, half = (to - from) / 2;
    const float ax = cx + radius * std::cos(from), ay = cy + radius * std::sin(from);
    const float bx = cx + radius * std::cos(to), by = cy + radius * std::sin(to);
    const float r = radius + width;
    return {[=](float x, float y) {
                // Measuring from the middle of the arc and wrapping handles spans across the atan2
                // seam. For an arc from 3 to 4, a point at 3.8 reads as about -2.48, becomes -5.98
                // and wraps to 0.3, within the half span of 0.5.
                float angle = std::atan2(y - cy, x - cx) - middle;
                while (angle > kPi) angle -= 2 * kPi;
                while (angle < -kPi) angle += 2 * kPi;
                if (std::fabs(angle) <= half) return std::fabs(Length(x - cx, y - cy) - radius) - width;
                // Beyond the span the nearer end point counts, which gives round caps.
                return std::min(Length(x - ax, y - ay), Length(x - bx, y - by)) - width;
            },
            {cx - r, cy - r, cx + r, cy + r}};
}

Shape Union(Shape a, Shape b) {
    const Box box = Merge(a.bounds, b.bounds);
    return {[a = std::move(a.distance), b = std::move(b.distance)](float x, float y) {
                return std::min(a(x, y), b(x, y));
            },
            box};
}

Shape Intersection(Shape a, Shape b) {
    const Box box{std::max(a.bounds.x0, b.bounds.x0), std::max(a.bounds.y0, b.bounds.y0),
                  std::min(a.bounds.x1, b.bounds.x1), std::min(a.bounds.y1, b.bounds.y1)};
    return {[a = std::move(a.distance), b = std::move(b.distance)](float x, float y) {
                return std::max(a(x, y), b(x, y));
            },
            box};
}

// Negating b's distance swaps its inside and outside. The result never reaches beyond a, so a's
// box is enough.
Shape Subtract(Shape a, Shape b) {
    const Box box = a.bounds;
    return {[a = std::move(a.distance), b = std::move(b.distance)](float x, float y) {
                return std::max(a(x, y), -b(x, y));
            },
            box};
}

Shape Grow(Shape a, float by) {
    const Box box{a.bounds.x0 - by, a.bounds.y0 - by, a.bounds.x1 + by, a.bounds.y1 + by};
    return {[a = std::move(a.distance), by](float x, float y) { return a(x, y) - by; }, box};
}

Paint Solid(Colour c) {
    return [c](float, float) { return c; };
}

Paint Vertical(float y0, Colour top, float y1, Colour bottom) {
    return [=](float, float y) { return Mix(top, bottom, Clamp01((y - y0) / (y1 - y0))); };
}

// Needs at least one stop, in ascending order of y.
Paint VerticalStops(std::vector<std::pair<float, Colour>> stops) {
    return [stops = std::move(stops)](float, float y) {
        if (y <= stops.front().first) return stops.front().second;
        for (std::size_t i = 1; i < stops.size(); ++i)
            if (y < stops[i].first) {
                // Here y is at or past the previous stop and before this one, so the divisor is
                // positive. Two stops at the same y make a hard edge.
                const float t = (y - stops[i - 1].first) / (stops[i].first - stops[i - 1].first);
                return Mix(stops[i - 1].second, stops[i].second, Smoothstep(0, 1, t));
            }
        return stops.back().second;
    };
}

Paint Radial(float cx, float cy, float radius, Colour centre, Colour edge) {
    return [=](float x, float y) { return Mix(centre, edge, Clamp01(Length(x - cx, y - cy) / radius)); };
}

float Smoothstep(float edge0, float edge1, float x) {
    const float t = Clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3 - 2 * t);
}

float Noise(float x, float y, float scale, uint32_t seed) {
    x /= scale;
    y /= scale;
    // floor keeps the fraction in range for negative positions: -0.25 falls in cell -1 with
    // fraction 0.75.
    const int32_t ix = int32_t(std::floor(x)), iy = int32_t(std::floor(y));
    const float fx = Smoothstep(0, 1, x - float(ix)), fy = Smoothstep(0, 1, y - float(iy));
    auto at = [&](int32_t dx, int32_t dy) { return float(Hash(ix + dx, iy + dy, seed) & 0xFFFF) / 65535.0f; };
    const float top = at(0, 0) + (at(1, 0) - at(0, 0)) * fx, bottom = at(0, 1) + (at(1, 1) - at(0, 1)) * fx;
    return top + (bottom - top) * fy;
}

Canvas::Canvas(int width, int height)
    : width_(width), height_(height), pixels_(std::size_t(width) * std::size_t(height)) {}

void Canvas::Fill(const Paint& paint) {
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) At(x, y) = paint(float(x) + 0.5f, float(y) + 0.5f);
}

// Source-over blending. The position is not checked, so callers clip first.
void Canvas::Blend(int x, int y, Colour c) {
    if (c.a <= 0) return;
    Colour& d = At(x, y);
    const float a = c.a + d.a * (1 - c.a);
    if (a <= 0) return;
    const float keep = d.a * (1 - c.a);
    // Division by the new alpha keeps colours straight: half-opaque white over half-opaque black
    // gives alpha 0.75 and grey 0.5 / 0.75 = 0.67.
    d = {(c.r * c.a + d.r * keep) / a, (c.g * c.a + d.g * keep) / a, (c.b * c.a + d.b * keep) / a, a};
}

template <typename Coverage>
void Canvas::Cover(const Box& box, const Paint& paint, Coverage coverage) {
    // Clipping to the canvas here is what keeps Blend within the pixel array.
    const int x0 = std::max(0, int(std::floor(box.x0))), y0 = std::max(0, int(std::floor(box.y0)));
    const int x1 = std::min(width_, int(std::ceil(box.x1)) + 1), y1 = std::min(height_, int(std::ceil(box.y1)) + 1);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const float px = float(x) + 0.5f, py = float(y) + 0.5f;
            const float c = coverage(px, py);
            if (c <= 0) continue;
            Colour colour = paint(px, py);
            colour.a *= c;
            Blend(x, y, colour);
        }
}

void Canvas::Draw(const Shape& shape, const Paint& paint, float softness, float opacity) {
    // Softness is the width of the edge ramp, centred on the edge: at softness 2, distance 0.5
    // gives coverage 0.25. The minimum avoids dividing by zero.
    const float s = std::max(softness, 0.01f);
    const Box box{shape.bounds.x0 - s, shape.bounds.y0 - s, shape.bounds.x1 + s, shape.bounds.y1 + s};
    Cover(box, paint, [&](float x, float y) { return opacity * Clamp01(0.5f - shape.distance(x, y) / s); });
}

void Canvas::Glow(const Shape& shape, Colour colour, float radius) {
    // At three radii the falloff is exp(-9), about 0.0001, far below one 8-bit step, so the cut
    // does not show.
    const float reach = radius * 3;
    const Box box{shape.bounds.x0 - reach, shape.bounds.y0 - reach, shape.bounds.x1 + reach, shape.bounds.y1 + reach};
    Cover(box, Solid(colour), [&](float x, float y) {
        const float d = std::max(shape.distance(x, y), 0.0f) / radius;
        return std::exp(-d * d);
    });
}

void Canvas::Outline(const Shape& shape, Colour colour, float width) {
    const Box box{shape.bounds.x0 - width - 1, shape.bounds.y0 - width - 1, shape.bounds.x1 + width + 1,
                  shape.bounds.y1 + width + 1};
    // The band straddles the edge with a one-pixel ramp: width 3 is full up to distance 1 and gone
    // at 2.
    Cover(box, Solid(colour),
          [&](float x, float y) { return Clamp01(0.5f - (std::fabs(shape.distance(x, y)) - width / 2)); });
}

void Canvas::Composite(const Canvas& other, int x, int y) {
    for (int oy = 0; oy < other.height_; ++oy)
        for (int ox = 0; ox < other.width_; ++ox) {
            const int tx = x + ox, ty = y + oy;
            if (tx >= 0 && ty >= 0 && tx < width_ && ty < height_)
                Blend(tx, ty, other.pixels_[std::size_t(oy) * std::size_t(other.width_) + std::size_t(ox)]);
        }
}

platform::ArgbPicture Canvas::Picture(bool dither) const {
    platform::ArgbPicture picture;
    picture.width = width_;
    picture.height = height_;
    picture.pixels.resize(pixels_.size());
    for (std::size_t i = 0; i < pixels_.size(); ++i) {
        // Shifts each pixel's rounding by up to half a step to break up banding. It depends only
        // on the index, so the output repeats.
        const float offset = dither ? float(Hash(int32_t(i), 7, 11) & 0xFF) / 255.0f - 0.5f : 0.0f;
        auto byte = [offset](float v) { return uint32_t(std::clamp(std::lround(v * 255.0f + offset), 0L, 255L)); };
        const Colour& c = pixels_[i];
        // Alpha is rounded without dither, so fully opaque and fully clear pixels stay exact.
        picture.pixels[i] = uint32_t(std::lround(Clamp01(c.a) * 255.0f)) << 24 | byte(c.r) << 16 | byte(c.g) << 8 |
                            byte(c.b);
    }
    return picture;
}

}  // namespace rv::demo
