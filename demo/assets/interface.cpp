// The pictures of the interface: the text box's nine-part frame, its waiting
// mark, buttons with their hover cells beside them, panels and ornaments.
// Captions are the layout's texts, never part of a picture.
#include <cmath>

#include "demo/assets/pictures.h"

namespace rv::demo {

namespace {

constexpr float kPi = 3.14159265f;

// A four-pointed star, pointing up when `turn` is 0.
Shape Sparkle(float cx, float cy, float r, float turn) {
    std::vector<std::pair<float, float>> points;
    for (int i = 0; i < 8; ++i) {
        const float angle = turn + float(i) * kPi / 4 - kPi / 2;
        const float reach = i % 2 ? r * 0.28f : r;
        points.emplace_back(cx + reach * std::cos(angle), cy + reach * std::sin(angle));
    }
    return Polygon(points);
}

struct ButtonLook {
    Colour fill, fillBottom, edge;
    float glow;
};

// Two cells side by side: the button, then the button under the cursor.
Canvas TwoCells(int cellWidth, int cellHeight, float radius, const ButtonLook& normal, const ButtonLook& hover) {
    Canvas canvas(cellWidth * 2, cellHeight);
    const ButtonLook* looks[] = {&normal, &hover};
    for (int cell = 0; cell < 2; ++cell) {
        const ButtonLook& look = *looks[cell];
        const float x0 = float(cell * cellWidth) + 4, y0 = 4, x1 = float((cell + 1) * cellWidth) - 4,
                    y1 = float(cellHeight) - 4;
        const Shape face = RoundRect(x0, y0, x1, y1, radius);
        if (look.glow > 0) canvas.Glow(face, WithAlpha(look.edge, look.glow), 2.5f);
        canvas.Draw(face, Vertical(y0, look.fill, y1, look.fillBottom));
        // A sheen on the upper half.
        canvas.Draw(Intersection(face, RoundRect(x0, y0, x1, (y0 + y1) / 2, 0)), Solid(Rgb(0xFFFFFF, 0.08f)));
        canvas.Outline(face, look.edge, 1.4f);
    }
    return canvas;
}

const ButtonLook kQuiet{Rgb(0x1C2450, 0.62f), Rgb(0x0E1232, 0.7f), Rgb(0xB8C4FF, 0.55f), 0};
const ButtonLook kLit{Rgb(0x4A5BB0, 0.85f), Rgb(0x27316E, 0.9f), Rgb(0xFFE3A0, 1.0f), 0.6f};

}  // namespace

Canvas Frame() {
    // Thirds of 12 x 8 pixels: the corners keep their size, the rest stretches.
    Canvas canvas(36, 24);
    const Shape box = RoundRect(0.5f, 0.5f, 35.5f, 23.5f, 7);
    canvas.Draw(box, Vertical(0, Rgb(0x232B63, 0.86f), 24, Rgb(0x0D1030, 0.9f)));
    canvas.Outline(RoundRect(2.5f, 2.5f, 33.5f, 21.5f, 5), Rgb(0xFFFFFF, 0.12f), 1);
    canvas.Outline(box, Rgb(0xD8DEFF, 0.85f), 1.3f);
    return canvas;
}

Canvas WaitMark() {
    // Four cells of 64 x 64: a star at the lower right that twinkles and bobs.
    Canvas canvas(256, 64);
    const float size[] = {8, 10, 12, 10}, bob[] = {0, -2, -3, -2}, glow[] = {0.35f, 0.5f, 0.7f, 0.5f};
    for (int cell = 0; cell < 4; ++cell) {
        const float cx = float(cell * 64) + 44, cy = 42 + bob[cell];
        canvas.Glow(Circle(cx, cy, 2), Rgb(0xFFE9A8, glow[cell]), size[cell] * 0.9f);
        canvas.Draw(Sparkle(cx, cy, size[cell], float(cell) * 0.12f), Solid(Rgb(0xFFF6D8)), 1.2f);
    }
    return canvas;
}

Canvas TitleButton() { return TwoCells(240, 52, 22, kQuiet, kLit); }
Canvas SmallButton() { return TwoCells(100, 32, 12, kQuiet, kLit); }
Canvas SlotButton() { return TwoCells(360, 84, 12, kQuiet, kLit); }

Canvas Panel() {
    Canvas canvas(760, 560);
    const Shape panel = RoundRect(2, 2, 758, 558, 18);
    canvas.Draw(panel, Vertical(0, Rgb(0x141A46, 0.88f), 560, Rgb(0x07091E, 0.92f)));
    canvas.Outline(RoundRect(8, 8, 752, 552, 13), Rgb(0xFFFFFF, 0.08f), 1);
    canvas.Outline(panel, Rgb(0xC8D0FF, 0.7f), 1.5f);
    return canvas;
}

Canvas NamePlate() {
    Canvas canvas(170, 38);
    const Shape plate = RoundRect(1, 1, 169, 37, 12);
    canvas.Draw(plate, Vertical(0, Rgb(0x5A3E8E, 0.92f), 38, Rgb(0x2C2058, 0.95f)));
    canvas.Outline(plate, Rgb(0xFFD9F0, 0.8f), 1.3f);
    return canvas;
}

Canvas TitleGlow() {
    Canvas canvas(560, 200);
    canvas.Draw(Ellipse(280, 100, 270, 90), Radial(280, 100, 270, Rgb(0xB8A8FF, 0.45f), Rgb(0x6050C0, 0.0f)), 40);
    return canvas;
}

Canvas TitleSparkle() {
    Canvas canvas(64, 64);
    canvas.Glow(Circle(32, 32, 3), Rgb(0xFFE6A0, 0.6f), 10);
    canvas.Draw(Sparkle(32, 32, 26, 0), Solid(Rgb(0xFFF4D0)), 1.2f);
    return canvas;
}

}  // namespace rv::demo
