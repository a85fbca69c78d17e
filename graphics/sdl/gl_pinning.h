// The GL stack stays loaded once a GL renderer has used it. Mesa frees its
// driver's state only when the process ends, so unloading the driver when
// SDL lets go of GL (at the end of a run) would lose that memory and cost the
// next run of the development loop the whole driver load again.
#pragma once

namespace rv::graphics {

// Marks every loaded library of the GL stack (GL and EGL dispatch and vendor
// libraries, Mesa's drivers and their LLVM) never to be unloaded.
void PinGlLibraries();

}  // namespace rv::graphics
