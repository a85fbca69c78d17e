#include "sound/sound_format.h"

#include <algorithm>
#include <cstring>

namespace rv::sound {

namespace {

bool HasTag(const uint8_t* data, std::size_t size, std::size_t at, const char* tag) {
    std::size_t n = std::strlen(tag);
    return size >= at + n && std::memcmp(data + at, tag, n) == 0;
}

uint32_t Big32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint32_t Big16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }
uint32_t Little32(const uint8_t* p) { return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]; }
void PutLittle32(uint8_t* p, std::size_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// Reads the bytes of one track chunk; every read fails past its end.
class TrackReader {
public:
    TrackReader(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool AtEnd() const { return at_ >= size_; }
    bool Byte(uint32_t* out) {
        if (at_ >= size_) return false;
        *out = data_[at_++];
        return true;
    }
    void Unread() { --at_; }
    // A variable-length number of at most four bytes.
    bool Number(uint32_t* out) {
        *out = 0;
        for (int i = 0; i < 4; ++i) {
            uint32_t b;
            if (!Byte(&b)) return false;
            *out = (*out << 7) | (b & 0x7F);
            if (!(b & 0x80)) return true;
        }
        return false;
    }
    bool Skip(uint32_t n) {
        if (n > size_ - at_) return false;
        at_ += n;
        return true;
    }
    const uint8_t* Here() const { return data_ + at_; }

private:
    const uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

struct TrackWalk {
    bool ok = false;
    uint64_t ticks = 0;
};

// Meta events whose data has one fixed length; any other length is damage.
int FixedMetaLength(uint32_t type) {
    switch (type) {
        case 0x2F: return 0;  // end of track
        case 0x51: return 3;  // tempo
        case 0x54: return 5;  // SMPTE offset
        case 0x58: return 4;  // time signature
        case 0x59: return 2;  // key signature
        default: return -1;
    }
}

TrackWalk WalkTrack(TrackReader in, uint32_t* slowestTempo, uint32_t* fastestTempo) {
    TrackWalk walk;
    uint32_t running = 0;
    while (!in.AtEnd()) {
        uint32_t delta, status;
        if (!in.Number(&delta) || !in.Byte(&status)) return walk;
        walk.ticks += delta;
        if (status < 0x80) {
            // Running status: the byte is the first data byte of an event of
            // the kind before it.
            if (running == 0) return walk;
            in.Unread();
            status = running;
        }
        // Meta events and system-exclusive messages cancel running status.
        running = status < 0xF0 ? status : 0;
        if (status == 0xFF) {
            uint32_t type, length;
            if (!in.Byte(&type) || !in.Number(&length)) return walk;
            int fixed = FixedMetaLength(type);
            if (fixed >= 0 && length != uint32_t(fixed)) return walk;
            const uint8_t* meta = in.Here();
            if (!in.Skip(length)) return walk;
            if (type == 0x51) {
                uint32_t tempo = uint32_t(meta[0]) << 16 | uint32_t(meta[1]) << 8 | meta[2];
                *slowestTempo = std::max(*slowestTempo, tempo);
                *fastestTempo = std::min(*fastestTempo, tempo);
            }
            if (type == 0x2F) break;
        } else if (status == 0xF0) {
            uint32_t length;
            if (!in.Number(&length) || !in.Skip(length)) return walk;
        } else if (status > 0xF0) {
            return walk;  // no other system message belongs in a file
        } else {
            uint32_t kind = status & 0xF0;
            if (!in.Skip(kind == 0xC0 || kind == 0xD0 ? 1 : 2)) return walk;
        }
    }
    walk.ok = true;
    return walk;
}

}  // namespace

SoundFormat DetectFormat(const uint8_t* data, std::size_t size) {
    if (!data) return SoundFormat::kUnknown;
    if (HasTag(data, size, 0, "RIFF") && HasTag(data, size, 8, "WAVE")) return SoundFormat::kWave;
    if (HasTag(data, size, 0, "RIFF") && HasTag(data, size, 8, "RMID")) return SoundFormat::kMidi;
    if (HasTag(data, size, 0, "MThd")) return SoundFormat::kMidi;
    if (HasTag(data, size, 0, "OggS")) return HasTag(data, size, 28, "OpusHead") ? SoundFormat::kOpus : SoundFormat::kVorbis;
    if (HasTag(data, size, 0, "fLaC")) return SoundFormat::kFlac;
    if (HasTag(data, size, 0, "ID3")) return SoundFormat::kMp3;
    // An MPEG audio frame header: eleven sync bits, then layer III.
    if (size >= 2 && data[0] == 0xFF && (data[1] & 0xE6) == 0xE2) return SoundFormat::kMp3;
    return SoundFormat::kUnknown;
}

bool HasMidiName(std::string_view name) { return name.find(".mid") != std::string_view::npos; }

MidiCheck CheckMidi(const uint8_t* data, std::size_t size) {
    MidiCheck check;
    if (!data) return check;
    if (HasTag(data, size, 0, "RIFF") && HasTag(data, size, 8, "RMID")) {
        // The standard MIDI file is the RIFF form's "data" chunk.
        std::size_t at = 12;
        const uint8_t* inner = nullptr;
        std::size_t innerSize = 0;
        while (size - at >= 8) {
            std::size_t length = Little32(data + at + 4);
            if (length > size - at - 8) return check;
            if (HasTag(data, size, at, "data")) {
                inner = data + at + 8;
                innerSize = length;
                break;
            }
            at += 8 + length + (length & 1);
            if (at > size) return check;
        }
        if (!inner) return check;
        data = inner;
        size = innerSize;
    }
    if (size < 14 || !HasTag(data, size, 0, "MThd") || Big32(data + 4) != 6) return check;
    uint32_t format = Big16(data + 8), tracks = Big16(data + 10), division = Big16(data + 12);
    // Time-code divisions are not played.
    if (format > 2 || tracks == 0 || division == 0 || (division & 0x8000)) return check;

    constexpr uint32_t kDefaultTempo = 500000;  // microseconds per quarter note
    uint32_t slowest = kDefaultTempo, fastest = kDefaultTempo;
    uint64_t longest = 0;
    std::size_t at = 14;
    for (uint32_t found = 0; found < tracks;) {
        if (size - at < 8) return check;
        std::size_t length = Big32(data + at + 4);
        if (length > size - at - 8) return check;
        for (int i = 0; i < 4; ++i)
            if (data[at + std::size_t(i)] & 0x80) return check;
        if (HasTag(data, size, at, "MTrk")) {
            TrackWalk walk = WalkTrack(TrackReader(data + at + 8, length), &slowest, &fastest);
            if (!walk.ok) return check;
            longest = std::max(longest, walk.ticks);
            ++found;
        }
        at += 8 + length;
    }
    // A song played at its fastest tempo throughout must still last at least
    // a millisecond, or a loop of it never gets anywhere.
    double perTick = 1e-6 / double(division);
    check.playable = double(longest) * double(fastest) * perTick >= 0.001;
    check.seconds = double(longest) * double(slowest) * perTick;
    return check;
}

namespace {

constexpr uint32_t kFlacStreamInfo = 0, kFlacCommentBlock = 4, kFlacInvalidBlock = 127;
constexpr std::size_t kFlacStreamInfoBytes = 34;

// A comment block: the vendor text and every comment, each behind its
// 32-bit little-endian length, then nothing beyond the block. A comment is
// never empty (the decoder hands an empty one on as no text at all, which
// the mixer's loader reads).
bool FlacCommentsFit(const uint8_t* block, std::size_t length) {
    std::size_t at = 0;
    auto text = [&](bool mayBeEmpty) {
        if (length - at < 4) return false;
        std::size_t n = Little32(block + at);
        at += 4;
        if (n > length - at || (n == 0 && !mayBeEmpty)) return false;
        at += n;
        return true;
    };
    if (!text(true) || length - at < 4) return false;
    uint32_t count = Little32(block + at);
    at += 4;
    for (uint32_t i = 0; i < count; ++i)
        if (!text(false)) return false;
    return true;
}

}  // namespace

bool FlacMetadataFits(const uint8_t* data, std::size_t size) {
    if (DetectFormat(data, size) != SoundFormat::kFlac) return true;
    for (std::size_t at = 4;;) {
        if (size - at < 4) return false;
        const bool first = at == 4, last = data[at] & 0x80;
        const uint32_t type = data[at] & 0x7F;
        const std::size_t length = Big32(data + at) & 0xFFFFFF;
        at += 4;
        if (length > size - at || type == kFlacInvalidBlock) return false;
        // The stream information comes first, once, and has one size.
        if ((type == kFlacStreamInfo) != first || (first && length != kFlacStreamInfoBytes)) return false;
        if (type == kFlacCommentBlock && !FlacCommentsFit(data + at, length)) return false;
        at += length;
        if (last) return true;
    }
}

bool WaveFormatFits(const uint8_t* data, std::size_t size) {
    if (DetectFormat(data, size) != SoundFormat::kWave) return true;
    // The resampler multiplies the rate by its 512 samples per zero crossing.
    constexpr uint32_t kHighestRate = 0x7FFFFFFF / 512;
    for (std::size_t at = 12; size - at >= 8;) {
        std::size_t length = Little32(data + at + 4), room = size - at - 8;
        if (HasTag(data, size, at, "fmt ") && length >= 8 && room >= 8) {
            const uint32_t channels = data[at + 10] | uint32_t(data[at + 11]) << 8;
            return channels != 0 && Little32(data + at + 12) <= kHighestRate;
        }
        if (length > room) break;
        at += 8 + length + (length & 1);
        if (at > size) break;
    }
    return true;
}

void ClampWaveChunks(uint8_t* data, std::size_t size) {
    if (DetectFormat(data, size) != SoundFormat::kWave) return;
    if (Little32(data + 4) > size - 8) PutLittle32(data + 4, size - 8);
    for (std::size_t at = 12; size - at >= 8;) {
        std::size_t length = Little32(data + at + 4), room = size - at - 8;
        if (length > room) PutLittle32(data + at + 4, length = room);
        at += 8 + length + (length & 1);
        if (at > size) break;
    }
}

}  // namespace rv::sound
