// The built demo game copied into a temporary game folder, without the
// saves a play left in build/demo, so every run starts as a new player's.
#pragma once

#include <map>
#include <string>

#include "tests/support/game_folder.h"

namespace rv::test {

// Copies build/demo (all but state files) into `game`.
void CopyDemo(const GameFolder& game);

// Removes the state files (saves, settings) a run left in `game`.
void ForgetSaves(const GameFolder& game);

// The lines "name = value" of a variable dump, by name.
std::map<std::string, std::string> ReadVariables(const std::string& dump);

// A file's bytes; empty when it cannot be read.
std::string ReadFile(const std::string& path);

}  // namespace rv::test
