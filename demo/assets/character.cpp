// Mio, the girl on the roof: a bust in a sailor uniform on a transparent
// ground, smiling or surprised. 360 x 540.
#include <cmath>

#include "demo/assets/pictures.h"

namespace rv::demo {

namespace {

const Colour kLine = Rgb(0x2A1E33, 0.9f);
const Colour kSkin = Rgb(0xFCE6D6), kSkinShade = Rgb(0xF0C3B2);
const Colour kHair = Rgb(0x3E2D55), kHairLight = Rgb(0x7A63A0);
const Colour kUniform = Rgb(0x1F2A58), kUniformLight = Rgb(0x34447E);
const Colour kCollar = Rgb(0xF5F5FB), kRibbon = Rgb(0xD9475E);
const Colour kIris = Rgb(0x4E5FC8), kIrisLight = Rgb(0x9BB0F5), kPupil = Rgb(0x1C1D48);

constexpr float kPi = 3.14159265f;

// Shapes filled and then outlined.
void Inked(Canvas& canvas, const Shape& shape, const Paint& paint, float line = 2.2f) {
    canvas.Draw(shape, paint);
    canvas.Outline(shape, kLine, line);
}

Shape Mirrored(const std::vector<std::pair<float, float>>& left) {
    std::vector<std::pair<float, float>> right;
    for (auto [x, y] : left) right.emplace_back(360 - x, y);
    return Union(Polygon(left), Polygon(right));
}

void Eye(Canvas& canvas, float cx, float cy, bool surprised, bool left) {
    const float ry = surprised ? 19 : 17, rx = surprised ? 13.5f : 12.5f;
    canvas.Draw(Ellipse(cx, cy + 1, rx + 5, ry + 2), Solid(Rgb(0xFFFFFF)));
    canvas.Draw(Ellipse(cx, cy + 2, rx, ry), Vertical(cy - ry, kPupil, cy + ry, kIrisLight));
    canvas.Draw(Ellipse(cx, cy + 2, rx * 0.62f, ry * 0.7f), Vertical(cy - ry, kPupil, cy + ry, kIris), 1, 0.85f);
    canvas.Draw(Ellipse(cx, cy + 4, surprised ? 3.5f : 4.5f, surprised ? 5.5f : 7), Solid(kPupil));
    const float side = left ? -1 : 1;
    canvas.Draw(Circle(cx - 4 * side, cy - 5, surprised ? 3 : 3.8f), Solid(Rgb(0xFFFFFF)));
    canvas.Draw(Circle(cx + 4 * side, cy + 8, 1.8f), Solid(Rgb(0xFFFFFF, 0.9f)));
    // The upper lid with its lashes, and a thin lower line.
    const float lift = surprised ? 5 : 0;
    canvas.Draw(Arc(cx, cy + 16 - lift, 24 + lift * 0.4f, -kPi + 0.72f, -0.72f, 2.4f), Solid(kLine), 1.2f);
    canvas.Draw(Capsule(cx + 17 * side, cy - 5 - lift, cx + 22 * side, cy - 9 - lift, 1.6f), Solid(kLine));
    canvas.Draw(Arc(cx, cy - 6, 22, 1.1f, 2.05f, 0.8f), Solid(WithAlpha(kLine, 0.6f)), 1.2f);
    // The brow.
    const float brow = surprised ? 14 : 8;
    canvas.Draw(Arc(cx, cy + 40 - brow, 52, -kPi / 2 - 0.38f, -kPi / 2 + 0.38f, 1.4f), Solid(kHair), 1.2f);
}

Canvas Mio(bool surprised) {
    Canvas canvas(360, 540);
    // Hair behind the head, falling past the shoulders.
    Inked(canvas, Union(Ellipse(180, 190, 116, 128), RoundRect(70, 170, 290, 470, 60)),
          Vertical(100, kHair, 470, Rgb(0x2C2040)));
    // Neck.
    canvas.Draw(RoundRect(161, 250, 199, 350, 16), Vertical(250, kSkinShade, 350, kSkin));
    // The uniform.
    const Shape body = Grow(Polygon({{52, 560}, {66, 396}, {112, 342}, {156, 318}, {204, 318}, {248, 342}, {294, 396},
                                     {308, 560}}),
                            10);
    Inked(canvas, body, Vertical(330, kUniformLight, 540, kUniform));
    // The sailor collar, a white V with a navy stripe.
    const Shape collar = Mirrored({{100, 354}, {154, 322}, {180, 412}, {180, 444}, {126, 384}});
    Inked(canvas, collar, Solid(kCollar), 1.8f);
    canvas.Draw(Mirrored({{116, 358}, {152, 336}, {180, 424}, {180, 431}, {148, 342}, {120, 364}}),
                Solid(kUniformLight));
    // Throat under the collar's V.
    canvas.Draw(Polygon({{162, 322}, {198, 322}, {180, 404}}), Vertical(322, kSkinShade, 404, kSkin));
    // The ribbon.
    const Shape ribbon = Union(Mirrored({{180, 414}, {138, 400}, {130, 428}, {146, 440}}), Circle(180, 420, 9));
    Inked(canvas, ribbon, Vertical(396, kRibbon, 444, Rgb(0xA8324A)), 1.8f);
    Inked(canvas, Mirrored({{176, 424}, {164, 478}, {172, 486}, {182, 428}}), Solid(Rgb(0xB83A50)), 1.6f);
    // The face, with a softly pointed chin.
    const Shape face = Union(Ellipse(180, 178, 84, 86), Grow(Polygon({{112, 188}, {248, 188}, {194, 266}, {166, 266}}), 12));
    Inked(canvas, face, Vertical(120, kSkin, 280, Rgb(0xFBE0CF)));
    // Shade under the fringe.
    canvas.Draw(Intersection(face, Ellipse(180, 138, 100, 48)), Solid(kSkinShade), 10, 0.6f);
    Eye(canvas, 146, 204, surprised, true);
    Eye(canvas, 214, 204, surprised, false);
    // Cheeks, nose and mouth.
    for (float x : {132.0f, 228.0f}) canvas.Draw(Ellipse(x, 236, 15, 6), Solid(Rgb(0xF59AA6, 0.45f)), 8);
    canvas.Draw(Capsule(181, 230, 179, 234, 0.8f), Solid(Rgb(0xC88A80, 0.7f)));
    if (surprised) {
        Inked(canvas, Ellipse(180, 254, 6, 8), Vertical(246, Rgb(0x8E3040), 262, Rgb(0xD66A72)), 1.4f);
    } else {
        canvas.Draw(Arc(180, 240, 11, 0.55f, kPi - 0.55f, 1.3f), Solid(kLine), 1.1f);
    }
    // The fringe: strands over the forehead, and locks down both sides.
    Shape fringe = Intersection(Ellipse(180, 150, 100, 92), Ellipse(180, 60, 150, 112));
    const float strands[][3] = {{96, 196, 128},  {118, 180, 150}, {140, 190, 170}, {164, 178, 188},
                                {182, 186, 204}, {200, 176, 226}, {222, 188, 246}, {246, 194, 266}};
    for (const auto& s : strands) fringe = Union(fringe, Polygon({{s[0] - 4, 130}, {(s[0] + s[2]) / 2, s[1]}, {s[2] + 4, 130}}));
    fringe = Union(fringe, Mirrored({{100, 140}, {84, 270}, {92, 392}, {106, 318}, {110, 200}}));
    Inked(canvas, Grow(fringe, 1.5f), Vertical(60, kHairLight, 300, kHair));
    // The light on the hair.
    canvas.Draw(Arc(180, 150, 74, -kPi + 0.55f, -0.55f, 4.5f), Solid(Rgb(0xD8CCF5, 0.45f)), 3);
    // A hair clip with a star.
    canvas.Draw(Polygon({{254, 118}, {259, 130}, {272, 131}, {262, 139}, {266, 152}, {254, 144}, {242, 152}, {246, 139},
                         {236, 131}, {249, 130}}),
                Solid(Rgb(0xFFD35C)), 1.2f);
    canvas.Glow(Circle(254, 136, 6), Rgb(0xFFE7A0, 0.25f), 6);
    return canvas;
}

}  // namespace

Canvas MioSmiling() { return Mio(false); }
Canvas MioSurprised() { return Mio(true); }

}  // namespace rv::demo
