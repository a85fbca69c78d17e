// Sounds the tests make themselves: WAV data written sample by sample, small
// standard MIDI files, and compressed files encoded by sox.
#pragma once

#include <spawn.h>
#include <sys/wait.h>

#include <cstdint>
#include <string>
#include <vector>

extern char** environ;

namespace rv::test {

constexpr int kRate = 44100;  // the mixer's rate: WAV data at it plays unchanged

// Interleaved stereo frames, left then right.
using Samples = std::vector<int16_t>;

inline void PutLittle(std::vector<uint8_t>* out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out->push_back(uint8_t(value >> (8 * i)));
}

// A PCM WAV file; `claimedDataBytes` (when not 0) is written as the length
// of the data chunk in place of the real one.
inline std::vector<uint8_t> WaveBytes(const Samples& samples, int channels = 2, int rate = kRate,
                                      uint32_t claimedDataBytes = 0) {
    uint32_t dataBytes = uint32_t(samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(t[i]));
    };
    tag("RIFF");
    PutLittle(&out, 36 + dataBytes, 4);
    tag("WAVE");
    tag("fmt ");
    PutLittle(&out, 16, 4);
    PutLittle(&out, 1, 2);  // PCM
    PutLittle(&out, uint32_t(channels), 2);
    PutLittle(&out, uint32_t(rate), 4);
    PutLittle(&out, uint32_t(rate * channels * 2), 4);
    PutLittle(&out, uint32_t(channels * 2), 2);
    PutLittle(&out, 16, 2);
    tag("data");
    PutLittle(&out, claimedDataBytes ? claimedDataBytes : dataBytes, 4);
    for (int16_t s : samples) PutLittle(&out, uint16_t(s), 2);
    return out;
}

// A sound whose every frame differs from every other one of it, so that a
// frame of the mix tells which frame of the sound it came from: the left
// sample is base + (step * i) % span, the right one its negation. Needs
// `frames` <= `span` and a step coprime to the span.
struct Pattern {
    int frames, base, step, span;
    int16_t Left(int i) const { return int16_t(base + int((int64_t(step) * i) % span)); }
    Samples Make() const {
        Samples s;
        for (int i = 0; i < frames; ++i) {
            s.push_back(Left(i));
            s.push_back(int16_t(-Left(i)));
        }
        return s;
    }
};

// Music: 0.1 s, values -10000..9999 (never 0, so silence is never music).
constexpr Pattern kMusic{4410, -10000, 7, 20000};
// A second music, a different sequence in the same range.
constexpr Pattern kOtherMusic{3000, -9000, 13, 18000};
// An effect: 0.05 s, values 2000..7999.
constexpr Pattern kEffect{2205, 2000, 11, 6000};
// A voice: 0.04 s, values 1000..2999.
constexpr Pattern kVoice{1764, 1000, 3, 2000};
// An effect long enough to be restarted while it plays: 0.45 s.
constexpr Pattern kLongEffect{20000, -10000, 7, 20000};

// A standard MIDI file of one track: each note plays `ticks` ticks (480 per
// quarter note, 120 beats per minute: 480 ticks are half a second).
inline std::vector<uint8_t> MidiBytes(const std::vector<int>& notes, uint32_t ticks = 480) {
    std::vector<uint8_t> track = {0x00, 0xC0, 0x00};  // piano
    auto number = [&](uint32_t v) {
        uint8_t bytes[4];
        int n = 0;
        do bytes[n++] = uint8_t(v & 0x7F), v >>= 7;
        while (v);
        while (n--) track.push_back(uint8_t(bytes[n] | (n ? 0x80 : 0)));
    };
    for (int note : notes) {
        track.insert(track.end(), {0x00, 0x90, uint8_t(note), 100});
        number(ticks);
        track.insert(track.end(), {0x80, uint8_t(note), 0});
    }
    track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
    std::vector<uint8_t> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k'};
    for (int i = 3; i >= 0; --i) out.push_back(uint8_t(track.size() >> (8 * i)));
    out.insert(out.end(), track.begin(), track.end());
    return out;
}

// Runs sox with the arguments; true when it succeeded.
inline bool Sox(const std::vector<std::string>& arguments) {
    std::vector<std::string> all = {"sox"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, "sox", nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A stereo sine tone of `seconds` at half of full scale, encoded by sox
// into `path`, whose extension names the format (.ogg, .mp3, .flac, .wav).
inline bool SoxTone(const std::string& path, double seconds, int frequency = 440) {
    return Sox({"-n", "-r", std::to_string(kRate), "-c", "2", path, "synth", std::to_string(seconds), "sine",
                std::to_string(frequency), "vol", "0.5"});
}

}  // namespace rv::test
