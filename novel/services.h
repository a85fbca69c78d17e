// The novel plug-in's way to the player and the other plug-ins: the host
// from export 1, and the window and graphics services looked up through it
// at every use (they may come and go with their script objects, so they are
// never kept).
#pragma once

#include <string>

#include "contract/graphics_service.h"
#include "contract/host_services.h"
#include "contract/window_service.h"

namespace rv::novel {

HostServices* Host();
void SetHost(HostServices* host);

// Null when the plug-in or its object is not there.
WindowService* Window();
GraphicsService* Graphics();
// The graphics service's device, null without one.
GraphicsDevice* Device();

// The client size of the game window, 0 without a window service.
int32_t ClientWidth();
int32_t ClientHeight();

// A settings text from the game data ("ini\" + name), read into the host's
// shared buffer: the text and, in *length, how many bytes of it may be read
// (up to the buffer's end). Null when the file is missing.
const char* ReadSettingsFile(const char* name, std::size_t* length);

}  // namespace rv::novel
