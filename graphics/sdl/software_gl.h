// Whether the GL this process gets draws on the CPU (Mesa's llvmpipe,
// softpipe or swrast). There SDL's software renderer costs a fraction of a
// GL renderer, which runs every draw through shaders on the CPU, and it
// leaves the GL stack unloaded.
#pragma once

namespace rv::graphics {

// Told before any window is made, without loading GL: Mesa is told to draw
// in software (LIBGL_ALWAYS_SOFTWARE, GALLIUM_DRIVER), the X server offers no
// direct rendering (no DRI2, DRI3 or NV-GLX: Xvfb, Xvnc), or, off X, there is
// no GPU device node. Needs SDL's video subsystem.
bool OnlySoftwareGl();

// True when a GL_RENDERER string names a software rasteriser.
bool IsSoftwareGlName(const char* renderer);

// Of the GL context current on this thread.
bool CurrentGlIsSoftware();

}  // namespace rv::graphics
