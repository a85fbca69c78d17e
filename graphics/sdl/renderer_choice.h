// Which SDL renderer draws the game: a GL renderer (opengl, then opengles2)
// where the video driver has a GL that a GPU draws, SDL's software renderer
// where it has none or only a software GL (llvmpipe and the like);
// RV_RENDERER=software|opengl|opengles2 overrides the choice. The main
// window is made with the flags the choice needs, and the renderer is then
// made on it without SDL making the window again.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace rv::graphics {

// Window flags for the renderer this process will use (SDL_WINDOW_OPENGL or
// 0); also sets the GL attributes the chosen GL renderer needs. Needs SDL's
// video subsystem.
uint32_t RendererWindowFlags();

// Makes the renderer for `window`: the GL renderers in their order when the
// window has SDL_WINDOW_OPENGL, then the software renderer (also in place of
// a GL renderer found to draw in software, unless RV_RENDERER named it); each chosen by
// index and kept only when SDL made the renderer asked for. Null when none
// could be made.
SDL_Renderer* CreateRenderer(SDL_Window* window);

}  // namespace rv::graphics
