// State files: the raw variable block (a copy of the start of the variable
// area) and the StateFile (the variable block of header word 1's length, then
// one record per object that has save data, then 0xFFFFFFFF). Names come from
// the script and resolve inside the game folder; other names are refused.
// A write goes to a temporary file that replaces the old one only when every
// byte was written, so a failed save never destroys the previous save. Readers
// stop at the end of the file and never write outside the variable area.
#pragma once

#include <cstdint>

namespace rv::player {

class ObjectBinding;
class ScriptImage;

// Runs statement 26, 27, 29, 31, 32 or 33 with its file name (CP932).
void RunStateFileStatement(int32_t opcode, const char* file, ScriptImage& image, ObjectBinding& objects);

}  // namespace rv::player
