// The fuzz targets: each takes the bytes of one file of its kind and feeds
// them through the engine's own readers. The libFuzzer programs (fuzz_main.cpp)
// and the replay of the committed corpora (tests/fuzz) call the same code.
//
// A target returns for every input; one that finds a broken invariant aborts
// with a message, so the fuzzer and the replay both report it as a crash.
// Targets work in a private folder (PrepareTargets, RunTarget), where they
// write the input as the file the reader opens.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace rv::fuzz {

using TargetFunction = void (*)(const uint8_t* data, std::size_t size);

struct Target {
    const char* name;  // also the folder of its corpora: fuzz/seeds/<name>, fuzz/regressions/<name>
    TargetFunction run;
};

// A compiled script: loaded and run for a bounded number of frames and
// statements with the stand-in plug-in, then listed by the compiler's dump.
void RunScript(const uint8_t* data, std::size_t size);
// A pack file: mounted by the resource store, every entry read back and
// compared with the packer's reading of the same directory.
void RunPack(const uint8_t* data, std::size_t size);
// A CSV file: loaded by the CSV plug-in's loader and walked line by line.
void RunCsv(const uint8_t* data, std::size_t size);
// A state file: read by the raw-block, flagged, block and object readers into
// a fixed script, which then runs over what they restored and saves again.
void RunState(const uint8_t* data, std::size_t size);
// A script source: parsed and compiled by the compiler against the stand-in
// plug-in's tables; a compiled image must load and run.
void RunSource(const uint8_t* data, std::size_t size);

// A sound file: loaded by the sound plug-in on every channel, played and
// released; the plug-in's own format checks run on it too.
void RunSound(const uint8_t* data, std::size_t size);

// A layout file: every page opened by the layout plug-in, run and closed.
void RunLayout(const uint8_t* data, std::size_t size);
// A settings text: read by the novel plug-in's box and picture objects.
void RunSettings(const uint8_t* data, std::size_t size);
// A picture file: loaded by the graphics plug-in under every extension it
// reads, drawn and released.
void RunPicture(const uint8_t* data, std::size_t size);

// Every target, in this order: script, pack, csv, state, source, sound,
// layout, settings, picture.
const Target* Targets(std::size_t* count);
const Target* FindTarget(std::string_view name);

// Once per process, before the first input: no display (messages go to
// stderr), no message log, and a fresh empty private folder (under TMPDIR),
// removed at exit.
void PrepareTargets();
// Runs one input through a target, in the target's own folder inside the
// private folder (so no target reads what another one wrote), and goes back
// to the process's working folder afterwards.
void RunTarget(const Target& target, const uint8_t* data, std::size_t size);
// The folder RunTarget runs `target` in (what it wrote stays there).
std::string TargetFolder(const Target& target);

// Writes `data` as file `name` of the working folder, replacing it.
void WriteInput(const char* name, const uint8_t* data, std::size_t size);
// Aborts with `what` unless `holds`.
void Require(bool holds, const char* what);

}  // namespace rv::fuzz
