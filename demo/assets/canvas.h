// Drawing for the demo's generated pictures: shapes as signed distances (in
// pixels, negative inside) with a bounding box, filled with colours and
// gradients at soft, anti-aliased edges into a canvas of straight-alpha
// colours.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/png_file.h"

namespace rv::demo {

struct Colour {
    float r = 0, g = 0, b = 0, a = 0;  // 0 to 1, alpha not multiplied in
};

// 0xRRGGBB with an opacity.
Colour Rgb(uint32_t rgb, float alpha = 1.0f);
Colour Mix(Colour a, Colour b, float t);
Colour WithAlpha(Colour c, float alpha);

struct Box {
    float x0, y0, x1, y1;
};

struct Shape {
    std::function<float(float x, float y)> distance;
    Box bounds;
};

Shape Circle(float cx, float cy, float r);
Shape Ellipse(float cx, float cy, float rx, float ry);
Shape RoundRect(float x0, float y0, float x1, float y1, float radius);
// A line from a to b, `radius` thick on each side, with round ends.
Shape Capsule(float ax, float ay, float bx, float by, float radius);
Shape Polygon(std::vector<std::pair<float, float>> points);
// Part of a ring of `radius` about (cx, cy), from angle `from` to `to`
// (radians, y downwards, so positive angles turn clockwise), `width` thick.
Shape Arc(float cx, float cy, float radius, float from, float to, float width);
Shape Union(Shape a, Shape b);
Shape Intersection(Shape a, Shape b);
Shape Subtract(Shape a, Shape b);
Shape Grow(Shape a, float by);

using Paint = std::function<Colour(float x, float y)>;
Paint Solid(Colour c);
// From `top` at y0 to `bottom` at y1, held beyond.
Paint Vertical(float y0, Colour top, float y1, Colour bottom);
// Colours at increasing heights, blended between.
Paint VerticalStops(std::vector<std::pair<float, Colour>> stops);
Paint Radial(float cx, float cy, float radius, Colour centre, Colour edge);

// Smooth noise from 0 to 1 with features about `scale` pixels large.
float Noise(float x, float y, float scale, uint32_t seed);
float Smoothstep(float edge0, float edge1, float x);

class Canvas {
public:
    Canvas(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }

    // Every pixel set to the paint (not blended).
    void Fill(const Paint& paint);
    // The shape blended over what is there; `softness` is the width of the
    // edge in pixels, `opacity` scales the paint's alpha.
    void Draw(const Shape& shape, const Paint& paint, float softness = 1.0f, float opacity = 1.0f);
    // A soft light around the shape, fading over `radius` pixels outside it.
    void Glow(const Shape& shape, Colour colour, float radius);
    // A line `width` wide along the shape's edge.
    void Outline(const Shape& shape, Colour colour, float width);
    // Another canvas blended over this one with its top left at (x, y).
    void Composite(const Canvas& other, int x, int y);

    Colour& At(int x, int y) { return pixels_[std::size_t(y) * std::size_t(width_) + std::size_t(x)]; }
    const Colour& At(int x, int y) const { return pixels_[std::size_t(y) * std::size_t(width_) + std::size_t(x)]; }

    // The pixels as 8-bit ARGB; `dither` adds under half a step of noise, so
    // wide gradients show no bands.
    platform::ArgbPicture Picture(bool dither = false) const;

private:
    void Blend(int x, int y, Colour c);
    template <typename Coverage>
    void Cover(const Box& box, const Paint& paint, Coverage coverage);

    int width_, height_;
    std::vector<Colour> pixels_;
};

}  // namespace rv::demo
