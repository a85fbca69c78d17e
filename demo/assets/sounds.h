// The demo's sounds, synthesised when the game is built: the looping music,
// the click of the buttons and a short voice.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rv::demo {

constexpr int kSampleRate = 44100;

// Samples from -1 to 1; stereo sounds interleave left and right.
struct SoundData {
    int channels = 1;
    std::vector<float> samples;
};

// Eight bars at 84 beats a minute that loop without a seam: pad, electric
// piano, bell melody, bass and soft drums in a small room.
SoundData Music();
// A short soft tick.
SoundData Click();
// A girl's questioning "ne?": a voiced sound through moving formants.
SoundData Voice();
// The opening movie's sound: a swelling chord and a chime (mono).
SoundData OpeningSound(double seconds);

// 16-bit PCM WAV; false when it cannot be written.
bool WriteWav(const std::string& path, const SoundData& sound);
// Ogg Vorbis at a middle quality; false when it cannot be written.
bool WriteOggVorbis(const std::string& path, const SoundData& sound);
// Writes the music (Ogg Vorbis), click and voice (WAV) into `folder`; false (with a message on
// stderr) when one cannot be written.
bool WriteSounds(const std::string& folder);

}  // namespace rv::demo
