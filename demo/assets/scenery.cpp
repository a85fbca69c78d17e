// The backgrounds: the title's night sky, and the school roof at dusk and at
// night. 800 x 600, opaque.
#include "demo/assets/pictures.h"

#include <cmath>
#include <random>

namespace rv::demo {

namespace {

// Paints backgrounds onto a Canvas from back to front, so the order of calls decides what hides
// what. Dusk and Night each fill a Palette and pass it to Roof, which paints the sky, the moon or
// sun, two rows of buildings and then the rooftop. StarrySky shares Stars with it but adds its own
// sky, hills and lights. Scattered details come from generators with fixed seeds, so the layout
// repeats from run to run, while one extra draw from a generator shifts everything it places
// afterwards.
constexpr int kWidth = 800, kHeight = 600;

// Each sky entry pairs a height in pixels, measured from the top, with the colour there. Roof also
// derives the colours of the nearer buildings from city and cityTop.
struct Palette {
    std::vector<std::pair<float, Colour>> sky;
    Colour city, cityTop, window, fence, fenceLight, floorNear, floorFar, seam, hut, hutShade;
    float windowsLit;  // share of windows with light
};

// Stars of many sizes, thinning out towards the horizon at `horizon`.
void Stars(Canvas& canvas, int count, float horizon, uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0, 1);
    for (int i = 0; i < count; ++i) {
        // Multiplying two draws favours small values: the mean height is a quarter of `horizon`,
        // so with 330 it lies near y 82.
        const float x = unit(random) * kWidth, y = unit(random) * unit(random) * horizon;
        const float brightness = 0.35f + 0.65f * unit(random) * (1 - y / horizon);
        // About 8 in 100 stars get size 1.6 and the rest stay between 0.6 and 1.2, so the test
        // against 1.5 below picks out just the large ones for a glow.
        const float size = unit(random) < 0.08f ? 1.6f : 0.6f + unit(random) * 0.6f;
        const Colour tint = Mix(Rgb(0xFFFFFF), unit(random) < 0.5f ? Rgb(0xBFD4FF) : Rgb(0xFFE6C0), unit(random));
        canvas.Draw(Circle(x, y, size), Solid(WithAlpha(tint, brightness)), 1.2f);
        if (size > 1.5f) canvas.Glow(Circle(x, y, 0.5f), WithAlpha(tint, 0.35f * brightness), 4);
    }
}

// Office blocks along the horizon, their windows lit at random.
void Skyline(Canvas& canvas, float base, float tallest, const Palette& palette, uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0, 1);
    // Starts left of the picture so that no gap shows at the edge; the last block may run past the
    // right side.
    for (float x = -10; x < kWidth;) {
        // Widths run from 30 to 90. Heights run from 30 to `tallest` but lean towards low blocks,
        // so `tallest` should stay above 30.
        const float w = 30 + unit(random) * 60, h = 30 + unit(random) * unit(random) * (tallest - 30);
        const float top = base - h;
        canvas.Draw(RoundRect(x, top, x + w, base + 2, 1), Vertical(top, palette.cityTop, base, palette.city));
        // The smallest block, 30 by 30, has room for two rows of three windows. A lit window takes
        // a second draw for its brightness, so changing windowsLit also changes the shapes of the
        // blocks that follow.
        for (float wy = top + 8; wy < base - 6; wy += 9)
            for (float wx = x + 5; wx < x + w - 6; wx += 8)
                if (unit(random) < palette.windowsLit)
                    canvas.Draw(RoundRect(wx, wy, wx + 4, wy + 5, 0.5f),
                                Solid(WithAlpha(palette.window, 0.55f + 0.45f * unit(random))));
        x += w + unit(random) * 6;
    }
}

// The roof the story takes place on: a floor of concrete slabs running
// towards the horizon, a fence, and the stairwell's hut at the left.
void Rooftop(Canvas& canvas, const Palette& palette) {
    const float horizon = 330, fenceTop = 338, fenceBottom = 440;
    canvas.Draw(RoundRect(-4, fenceBottom - 6, kWidth + 4, kHeight + 4, 0),
                Vertical(fenceBottom, palette.floorFar, kHeight, palette.floorNear));
    // Slab seams: across at growing distances, along towards the vanishing point.
    for (float t = 0.08f; t < 1; t += 0.16f) {
        // Squaring t widens the gaps towards the viewer: the seams fall near y 441, 453, 476, 510
        // and 556, and the next, near 613, is dropped by the test below.
        const float y = fenceBottom + (kHeight - fenceBottom) * t * t * 1.4f;
        if (y < kHeight) canvas.Draw(Capsule(-10, y, kWidth + 10, y, 0.7f), Solid(palette.seam));
    }
    for (int i = -8; i <= 8; ++i) {
        const float bottomX = 400 + float(i) * 150;
        // Similar triangles: the seam aims at (400, horizon) and is cut off at the fence, 110/270
        // of the way out. For i = 6 it ends at x 1300 but starts near 766, which is why bottom
        // ends far outside the picture are needed.
        const float startX = 400 + (bottomX - 400) * (fenceBottom - horizon) / (kHeight - horizon);
        canvas.Draw(Capsule(startX, fenceBottom, bottomX, kHeight + 4, 0.7f), Solid(palette.seam));
    }
    // The fence: two rails and posts, with a light edge on top.
    for (float x = 6; x < kWidth; x += 38) {
        canvas.Draw(RoundRect(x, fenceTop, x + 5, fenceBottom, 2), Solid(palette.fence));
        canvas.Draw(RoundRect(x, fenceTop, x + 1.5f, fenceBottom, 1), Solid(palette.fenceLight), 1, 0.5f);
    }
    // Rails at y 338, 386 and 432 go over the posts. The lowest ends at 439, just above the
    // floor's edge.
    for (float y : {fenceTop, fenceTop + 48, fenceBottom - 8}) {
        canvas.Draw(RoundRect(-4, y, kWidth + 4, y + 7, 3), Solid(palette.fence));
        canvas.Draw(RoundRect(-4, y, kWidth + 4, y + 2, 1), Solid(palette.fenceLight), 1, 0.7f);
    }
    // Shadow of the fence on the floor.
    canvas.Draw(RoundRect(-4, fenceBottom - 2, kWidth + 4, fenceBottom + 14, 6), Solid(Rgb(0x000000, 0.18f)), 8);
    // The stairwell's hut with its door.
    canvas.Draw(RoundRect(-20, 210, 150, 470, 3), Vertical(210, palette.hut, 470, palette.hutShade));
    // The slab overhangs the wall by 10 pixels on the right. The hut reaches down to y 470, nearer
    // than the fence, so it has to be painted after it.
    canvas.Draw(RoundRect(-26, 200, 160, 216, 3), Solid(palette.hutShade));
    canvas.Draw(RoundRect(40, 300, 110, 462, 3), Solid(palette.hutShade));
    canvas.Draw(RoundRect(46, 306, 104, 462, 2), Vertical(306, palette.fence, 462, palette.hutShade));
    canvas.Draw(Circle(96, 390, 3), Solid(palette.fenceLight));
    canvas.Draw(RoundRect(150, 216, 164, 470, 2), Solid(Rgb(0x000000, 0.2f)), 6);
}

// `night` selects the moon and stars or the sun and clouds, and also the skyline seeds, so the two
// times of day show different buildings.
Canvas Roof(const Palette& palette, bool night) {
    Canvas canvas(kWidth, kHeight);
    canvas.Fill(VerticalStops(palette.sky));
    if (night) {
        Stars(canvas, 420, 330, 7);
        // A crescent moon with its halo.
        canvas.Glow(Circle(620, 110, 26), Rgb(0xBFD0FF, 0.35f), 40);
        // The disc cut away is shifted 12 right and 8 up, which leaves a crescent about 17 pixels
        // thick at its lower left.
        canvas.Draw(Subtract(Circle(620, 110, 26), Circle(632, 102, 23)), Solid(Rgb(0xFFF6D8)), 1.2f);
    } else {
        // The low sun with its light on the clouds.
        canvas.Glow(Circle(560, 300, 40), Rgb(0xFFD890, 0.55f), 90);
        // The disc reaches down to y 340, below the far skyline's base at 332, so the blocks
        // painted later hide its foot.
        canvas.Draw(Circle(560, 300, 40), Radial(560, 300, 40, Rgb(0xFFF8E0), Rgb(0xFFD98A)), 1.5f);
        std::mt19937 random(3);
        std::uniform_real_distribution<float> unit(0, 1);
        for (int i = 0; i < 9; ++i) {
            const float cx = unit(random) * kWidth, cy = 60 + unit(random) * 170, rx = 70 + unit(random) * 110;
            canvas.Draw(Ellipse(cx, cy, rx, 5 + unit(random) * 7),
                        [=](float x, float y) {
                            // Tripling y makes the pattern vary faster downwards than across,
                            // which gives flat streaks.
                            const float n = Noise(x, y * 3, 30, uint32_t(i));
                            return Mix(Rgb(0xFFB6A0, 0.0f), Rgb(0xFFC6AC, 0.5f), n);
                        },
                        9);
        }
    }
    Skyline(canvas, 332, 170, palette, night ? 11 : 5);
    canvas.Draw(RoundRect(-4, 328, kWidth + 4, 340, 0), Solid(WithAlpha(palette.city, 0.9f)), 4);
    // Nearer roofs of the town seen through the fence, in the evening haze.
    Palette near = palette;
    // The changes go into a copy because Rooftop below still needs the original palette.
    near.cityTop = Mix(palette.city, palette.cityTop, 0.4f);
    near.city = Mix(palette.city, Rgb(0x000000), 0.35f);
    // Roof tops lie between y 336 and 416, behind the fence. The blocks' feet at 448 are hidden by
    // the floor, which starts at 434, so Rooftop must follow.
    Skyline(canvas, 446, 110, near, night ? 12 : 6);
    Rooftop(canvas, palette);
    return canvas;
}

}  // namespace

// Opacity grows from nothing at the tail to 0.8 times `brightness` at the head, measured along x
// alone. The star may fall left or right, but fromX and toX must differ.
void ShootingStar(Canvas& canvas, float fromX, float fromY, float toX, float toY, float brightness) {
    canvas.Draw(Capsule(fromX, fromY, toX, toY, 1.0f),
                [=](float x, float) { return Rgb(0xFFFFFF, std::max(0.0f, (x - fromX) / (toX - fromX)) * 0.8f * brightness); },
                1.5f);
    canvas.Glow(Circle(toX, toY, 1.5f), Rgb(0xFFFFFF, 0.6f * brightness), 5);
}

Canvas Dusk() {
    Palette p;
    p.sky = {{0, Rgb(0x29306F)}, {120, Rgb(0x5B4A93)}, {230, Rgb(0xC96C86)}, {300, Rgb(0xF6A27A)}, {340, Rgb(0xFFD3A0)}};
    p.city = Rgb(0x3A2E58);
    p.cityTop = Rgb(0x54406E);
    p.window = Rgb(0xFFD890);
    p.windowsLit = 0.12f;
    p.fence = Rgb(0x2C2F45);
    p.fenceLight = Rgb(0xF7B58A);
    p.floorFar = Rgb(0x8A7688);
    p.floorNear = Rgb(0x4B4258);
    // The seams are partly transparent, so the floor's gradient shows through them.
    p.seam = Rgb(0x3A3146, 0.55f);
    p.hut = Rgb(0x6C5C78);
    p.hutShade = Rgb(0x463B56);
    return Roof(p, false);
}

Canvas Night() {
    Palette p;
    p.sky = {{0, Rgb(0x050818)}, {160, Rgb(0x111A44)}, {280, Rgb(0x28346E)}, {340, Rgb(0x4A4C86)}};
    p.city = Rgb(0x10142C);
    p.cityTop = Rgb(0x1C2244);
    p.window = Rgb(0xFFE4A0);
    p.windowsLit = 0.4f;
    p.fence = Rgb(0x0E1224);
    p.fenceLight = Rgb(0x6F7FC0);
    p.floorFar = Rgb(0x3A3E62);
    p.floorNear = Rgb(0x1A1C34);
    p.seam = Rgb(0x0E1024, 0.6f);
    p.hut = Rgb(0x2A2E50);
    p.hutShade = Rgb(0x171A34);
    return Roof(p, true);
}

Canvas StarrySky(bool shootingStar) {
    Canvas canvas(kWidth, kHeight);
    canvas.Fill(VerticalStops({{0, Rgb(0x040716)}, {260, Rgb(0x141C4C)}, {460, Rgb(0x3A3A7A)}, {560, Rgb(0x8A5E8E)}}));
    // The milky way: a faint band of light across the sky.
    canvas.Draw(RoundRect(-200, -2000, 1000, 2600, 0), [](float x, float y) {
        // Zero along the line y = 420 - 0.6x, for example at (400, 180), and 1 when 110 pixels
        // below it, where the band has faded to about 37 percent.
        const float across = (x * 0.6f + y - 420) / 110;
        const float band = std::exp(-across * across) * (0.5f + 0.5f * Noise(x, y, 40, 9)) * 0.35f;
        return Rgb(0xC8C8FF, band);
    });
    Stars(canvas, 700, 520, 21);
    if (shootingStar) ShootingStar(canvas, 120, 80, 300, 150, 1);
    // Hills and the town's lights below.
    canvas.Draw(Ellipse(180, 640, 420, 120), Vertical(520, Rgb(0x141632), 600, Rgb(0x0A0B1E)), 1.5f);
    canvas.Draw(Ellipse(690, 660, 380, 130), Vertical(530, Rgb(0x0F1028), 600, Rgb(0x07081A)), 1.5f);
    std::mt19937 random(4);
    std::uniform_real_distribution<float> unit(0, 1);
    for (int i = 0; i < 60; ++i) {
        // These heights lie below the crest of the hills across the whole width, so the lights
        // must be painted after the hills.
        const float x = unit(random) * kWidth, y = 565 + unit(random) * 30;
        canvas.Glow(Circle(x, y, 0.8f), Rgb(0xFFD9A0, 0.5f + 0.5f * unit(random)), 2.5f);
    }
    return canvas;
}

Canvas TitleSky() { return StarrySky(true); }

}  // namespace rv::demo
