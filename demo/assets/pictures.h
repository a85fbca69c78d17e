// The demo's pictures, drawn when the game is built.
#pragma once

#include <string>

#include "demo/assets/canvas.h"

namespace rv::demo {

// Backgrounds, 800 x 600 (scenery.cpp).
Canvas TitleSky();
Canvas StarrySky(bool shootingStar);
// A falling star's trail from (fromX, fromY) to its head at (toX, toY).
void ShootingStar(Canvas& canvas, float fromX, float fromY, float toX, float toY, float brightness);
Canvas Dusk();
Canvas Night();

// The girl of the story with a transparent ground (character.cpp).
Canvas MioSmiling();
Canvas MioSurprised();

// The interface (interface.cpp).
Canvas Frame();
Canvas WaitMark();
Canvas TitleButton();
Canvas SmallButton();
Canvas SlotButton();
Canvas Panel();
Canvas NamePlate();
Canvas TitleGlow();
Canvas TitleSparkle();

// Writes every picture as a PNG file into `folder`; false (with a message on
// stderr) when one cannot be written.
bool WritePictures(const std::string& folder);

}  // namespace rv::demo
