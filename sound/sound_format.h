// What a sound file holds, told from its first bytes, and a check of standard
// MIDI files before a synthesiser sees them: the MIDI player loops a song
// that fails to parse, or that lasts no time at all, without ever producing
// sound, inside the audio callback.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace rv::sound {

enum class SoundFormat {
    kUnknown,
    kWave,    // RIFF WAVE
    kVorbis,  // Ogg Vorbis
    kOpus,    // Ogg Opus
    kMp3,     // ID3 tag or an MPEG audio layer III frame
    kFlac,    // native FLAC
    kMidi,    // standard MIDI file, plain or in a RIFF RMID wrapper
};

SoundFormat DetectFormat(const uint8_t* data, std::size_t size);

// True when the name marks a standard MIDI file: it contains ".mid", in
// lower case, anywhere.
bool HasMidiName(std::string_view name);

struct MidiCheck {
    bool playable = false;  // well formed, and at least one tick long
    double seconds = 0;     // an upper bound of the song's length
};

// Walks every chunk and event of a standard MIDI file (plain or RMID).
MidiCheck CheckMidi(const uint8_t* data, std::size_t size);

// True when the metadata of a native FLAC stream is well formed (true for
// other data): the stream information first and only there, every block up to
// the one marked last inside the data, no block of the invalid type, and the
// lengths inside a comment block inside it, with no empty comment. The FLAC loader loses the stream
// it made for the stream information when a later block turns out damaged.
bool FlacMetadataFits(const uint8_t* data, std::size_t size);

// False for a RIFF WAVE file whose format chunk gives no channel (the mixer's
// WAV music divides by the channel count) or a sample rate above 4194303 Hz
// (SDL's resampler overflows setting itself up for it); true for other data.
bool WaveFormatFits(const uint8_t* data, std::size_t size);

// Cuts every chunk length of a RIFF WAVE file, and the form's own, to the
// bytes that are there: readers allocate what a chunk claims before they
// find it missing.
void ClampWaveChunks(uint8_t* data, std::size_t size);

}  // namespace rv::sound
