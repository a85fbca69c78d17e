// The stand-in plug-in of the fuzz targets: one class whose methods steer the
// host the way plug-ins do (jumps, waits, position moves, removal from inside
// a call) and keep save data for state files. Its exports (1 to 4) are the
// program's own symbols, found through the program's module.
//
// Class 100 "STANDIN" (a frame task at priority 50) and class 101 "PLAIN"
// (not a frame task); both answer the same methods:
//   1 Keep(text)      keeps the text as save data; its length
//   2 Saved()         the save data as text
//   3 Jump(label)     JumpToLabel
//   4 Wait(frames)    SetWaitFrames
//   5 MoveTo(record)  SetScriptPosition
//   6 Count()         the argument count
//   7 Arg(i)          argument i
//   8 Remove()        RemoveFrameTask on itself, from inside the call
// Any other class id: null (a failed creation).
#pragma once

#include <cstdint>

#include "contract/host_services.h"
#include "contract/tables.h"

namespace rv::fuzz {

enum StandInClass : int32_t { kStandInClass = 100, kPlainClass = 101 };

// Tables as exports 2 and 3 hand them out (ended by {nullptr, 0}).
const ClassRecord* StandInClasses();
const MethodRecord* StandInMethods();

}  // namespace rv::fuzz
