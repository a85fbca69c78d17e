// Telling formats from their first bytes, and the check of standard MIDI
// files, on their own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sound/sound_format.h"
#include "tests/sound/test_sounds.h"

namespace rv::sound {
namespace {

using Bytes = std::vector<uint8_t>;
using namespace std::string_literals;

// Takes a std::string, so bytes after a zero survive only when the caller passes an `s` literal. A
// plain literal would end at its first zero.
Bytes Of(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST(SoundFormat, TellsFormatsFromTheirFirstBytes) {
    // The Ogg cases put the codec's name at byte 28, behind a page header of 27 bytes and one
    // segment length: 4 of "OggS" and 24 zeros. RIFF is told apart by its form type at byte 8, so
    // a bare "RIFF" stays unknown.
    const std::pair<std::string, SoundFormat> cases[] = {
        {"RIFF\x10\0\0\0WAVEfmt "s, SoundFormat::kWave},
        {"RIFF\x10\0\0\0RMIDdata"s, SoundFormat::kMidi},
        {"RIFF\x10\0\0\0AVI LIST"s, SoundFormat::kUnknown},
        {"MThd\0\0\0\x06"s, SoundFormat::kMidi},
        {"OggS"s + std::string(24, '\0') + "\x01vorbis", SoundFormat::kVorbis},
        {"OggS"s + std::string(24, '\0') + "OpusHead", SoundFormat::kOpus},
        {"fLaC\0\0\0\x22"s, SoundFormat::kFlac},
        {"ID3\x04\0\0"s, SoundFormat::kMp3},
        {"\xFF\xFB\x90\x64"s, SoundFormat::kMp3},  // MPEG-1 layer III
        {"\xFF\xF3\x90\x64"s, SoundFormat::kMp3},  // MPEG-2 layer III
        {"\xFF\xFD\x90\x64"s, SoundFormat::kUnknown},  // layer II
        {"RIFF"s, SoundFormat::kUnknown},
        {""s, SoundFormat::kUnknown},
        {"garbage data"s, SoundFormat::kUnknown},
    };
    for (const auto& [bytes, format] : cases) {
        Bytes b = Of(bytes);
        EXPECT_EQ(DetectFormat(b.data(), b.size()), format) << bytes;
    }
    // The size claims ten bytes, so the null pointer itself has to be noticed before anything is
    // read.
    EXPECT_EQ(DetectFormat(nullptr, 10), SoundFormat::kUnknown);
}

TEST(SoundFormat, MidiNamesContainLowerCaseMid) {
    // The dot belongs to the match: "middle.wav" has "mid" but no ".mid". The match may stand
    // anywhere in the name, not just at its end.
    EXPECT_TRUE(HasMidiName("a.mid"));
    EXPECT_TRUE(HasMidiName("song.midi"));
    EXPECT_TRUE(HasMidiName("x.mid.bak"));
    EXPECT_FALSE(HasMidiName("A.MID"));
    EXPECT_FALSE(HasMidiName("a.Mid"));
    EXPECT_FALSE(HasMidiName("middle.wav"));
    EXPECT_FALSE(HasMidiName(""));
}

// A standard MIDI file from its header fields and raw chunks.
Bytes Smf(uint16_t format, uint16_t tracks, uint16_t division, const std::vector<Bytes>& chunks,
          uint32_t headerLength = 6) {
    // The fields are written as given and not checked against the chunks. `headerLength` changes
    // only the length field: six bytes of header data follow even when it says 7.
    Bytes out = Of("MThd");
    // Highest byte first, as in all numbers of a MIDI file: 6 becomes 00 00 00 06.
    for (int i = 3; i >= 0; --i) out.push_back(uint8_t(headerLength >> (8 * i)));
    for (uint16_t v : {format, tracks, division}) {
        out.push_back(uint8_t(v >> 8));
        out.push_back(uint8_t(v));
    }
    for (const Bytes& c : chunks) out.insert(out.end(), c.begin(), c.end());
    return out;
}

// The length always matches `body`, so a case that needs a wrong length must cut the finished file
// or put the damage into the events.
Bytes Chunk(const char* id, const Bytes& body) {
    Bytes out = Of(id);
    for (int i = 3; i >= 0; --i) out.push_back(uint8_t(body.size() >> (8 * i)));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Delta 0, then meta event 2F with a length of 0.
const Bytes kEnd = {0x00, 0xFF, 0x2F, 0x00};

// With `end` false the events simply stop where the chunk does.
Bytes Track(Bytes events, bool end = true) {
    if (end) events.insert(events.end(), kEnd.begin(), kEnd.end());
    return Chunk("MTrk", events);
}

// One note of 480 ticks: half a second at the default tempo.
const Bytes kNote = {0x00, 0x90, 60, 100, 0x83, 0x60, 0x80, 60, 0};

// Cases damaged in their event bytes keep a delta above 0, mostly 0x60 (96 ticks), so that lasting
// no time is not what gets them refused.
TEST(SoundFormat, MidiCheckTakesWhatASynthesiserCanLoop) {
    struct Case {
        const char* what;
        Bytes file;
        bool playable;
    };
    // Delta 0, then the tempo event with its proper three bytes, all zero. Only the value is wrong
    // here, while "a tempo of two bytes" has the wrong length.
    const Bytes tempoZero = {0x00, 0xFF, 0x51, 0x03, 0x00, 0x00, 0x00};
    Bytes rmidBody = Smf(0, 1, 480, {Track(kNote)});
    Bytes rmid = Of("RIFF");
    // RIFF sizes are lowest byte first, unlike those inside the MIDI data. The 12 covers "RMID",
    // "data" and the data length: a body of 35 bytes (14 header, 8 chunk header, 13 events) gives
    // 47.
    for (int i = 0; i < 4; ++i) rmid.push_back(uint8_t((rmidBody.size() + 12) >> (8 * i)));
    rmid.insert(rmid.end(), {'R', 'M', 'I', 'D', 'd', 'a', 't', 'a'});
    for (int i = 0; i < 4; ++i) rmid.push_back(uint8_t(rmidBody.size() >> (8 * i)));
    rmid.insert(rmid.end(), rmidBody.begin(), rmidBody.end());
    Bytes truncated = Smf(0, 1, 480, {Track(kNote)});
    // Leaves 7 of the 13 bytes the track's length promises: the end event and the last two bytes
    // of the note-off are gone.
    truncated.resize(truncated.size() - 6);
    // Running status lets an event omit its status byte and reuse the last one, so `60, 0` after a
    // note-on is a note-on of velocity 0. A meta event cancels it, which is why the same bytes are
    // refused after one. A delta has at most four bytes, and a division with its top bit set
    // (0xE728) counts time code instead of ticks per quarter note.
    const Case cases[] = {
        {"one note", Smf(0, 1, 480, {Track(kNote)}), true},
        {"made by the test helper", test::MidiBytes({60, 62, 64}), true},
        {"format 1, two tracks", Smf(1, 2, 96, {Track({}), Track(kNote)}), true},
        {"an unknown chunk before the track", Smf(0, 1, 480, {Chunk("XYZW", {1, 2, 3}), Track(kNote)}), true},
        {"no end-of-track event", Smf(0, 1, 480, {Track(kNote, false)}), true},
        {"running status", Smf(0, 1, 480, {Track({0x00, 0x90, 60, 100, 0x60, 60, 0})}), true},
        {"in a RIFF RMID form", rmid, true},
        {"lasts no time", Smf(0, 1, 480, {Track({0x00, 0x90, 60, 100, 0x00, 0x80, 60, 0})}), false},
        {"only an end", Smf(0, 1, 480, {Track({})}), false},
        {"tempo 0", Smf(0, 1, 480, {Track([&] { Bytes b = tempoZero; b.insert(b.end(), kNote.begin(), kNote.end()); return b; }())}), false},
        {"a tempo of two bytes", Smf(0, 1, 480, {Track({0x00, 0xFF, 0x51, 0x02, 0x07, 0xA1, 0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0})}), false},
        {"an end of track with data", Smf(0, 1, 480, {Chunk("MTrk", {0x60, 0x90, 60, 100, 0x00, 0xFF, 0x2F, 0x01, 0x00})}), false},
        {"time-code division", Smf(0, 1, 0xE728, {Track(kNote)}), false},
        {"division 0", Smf(0, 1, 0, {Track(kNote)}), false},
        {"format 3", Smf(3, 1, 480, {Track(kNote)}), false},
        {"no tracks", Smf(0, 0, 480, {}), false},
        {"fewer tracks than the header says", Smf(1, 2, 480, {Track(kNote)}), false},
        {"header length 7", Smf(0, 1, 480, {Track(kNote)}, 7), false},
        {"truncated inside the track", truncated, false},
        {"data before any status", Smf(0, 1, 480, {Track({0x60, 60, 100})}), false},
        {"data right after a meta event", Smf(0, 1, 480, {Track({0x00, 0xFF, 0x01, 0x00, 0x00, 0x00, 0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0})}), false},
        {"a note's running status after a meta event",
         Smf(0, 1, 480, {Track({0x00, 0x90, 60, 100, 0x00, 0xFF, 0x01, 0x00, 0x60, 60, 0})}), false},
        {"a system message", Smf(0, 1, 480, {Track({0x60, 0xF1, 0x00})}), false},
        {"a delta of five bytes", Smf(0, 1, 480, {Track({0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 60, 100})}), false},
        {"a sysex past the track", Smf(0, 1, 480, {Chunk("MTrk", {0x60, 0xF0, 0x7F, 0x01})}), false},
        {"a chunk id that is not text", Smf(0, 1, 480, {Chunk("\x80TRK", kNote)}), false},
        {"only a header", Of("MThd\0\0\0\x06\0\0\0\x01\x01\xE0"s), false},
        {"short", Of("MThd\0\0"s), false},
    };
    for (const Case& c : cases) EXPECT_EQ(CheckMidi(c.file.data(), c.file.size()).playable, c.playable) << c.what;
}

TEST(SoundFormat, MidiLengthIsBoundedByTheSlowestTempo) {
    Bytes half = Smf(0, 1, 480, {Track(kNote)});
    // The delta 0x83 0x60 is 3 * 128 + 96 = 480 ticks, one quarter note at division 480, and the
    // default tempo is 500000 microseconds per quarter.
    EXPECT_DOUBLE_EQ(CheckMidi(half.data(), half.size()).seconds, 0.5);
    // One second per quarter note, set after the note: the bound takes it.
    Bytes slow = Smf(0, 1, 480, {Track({0x00, 0x90, 60, 100, 0x83, 0x60, 0x80, 60, 0, 0x00, 0xFF, 0x51, 0x03, 0x0F,
                                        0x42, 0x40})});
    // 0x0F4240 is 1000000 microseconds. Applying tempos only from where they stand would give 0.5
    // here.
    EXPECT_DOUBLE_EQ(CheckMidi(slow.data(), slow.size()).seconds, 1.0);
    // The longest track counts: 0x0FFFFFFF ticks are about 78 hours.
    Bytes longest = Smf(1, 2, 480, {Track(kNote), Track({0xFF, 0xFF, 0xFF, 0x7F, 0x90, 60, 100})});
    // 268435455 ticks / 480 * 0.5 s is about 279620 s. Ticks times microseconds is far beyond 32
    // bits, so a narrow product would fail here.
    EXPECT_GT(CheckMidi(longest.data(), longest.size()).seconds, 270000);
}

TEST(SoundFormat, WaveFormatsTheMixerTakes) {
    // 4194303 is the highest rate taken, and the next one up must be refused.
    for (uint32_t rate : {8000u, 44100u, 384000u, 4194303u, 4194304u, 20971520u}) {
        Bytes wave = test::WaveBytes({1, 2}, 2, int(rate));
        EXPECT_EQ(WaveFormatFits(wave.data(), wave.size()), rate <= 4194303u) << rate;
    }
    for (int channels : {0, 1, 8}) {
        Bytes wave = test::WaveBytes({1, 2}, channels);
        EXPECT_EQ(WaveFormatFits(wave.data(), wave.size()), channels > 0) << channels;
    }
    Bytes noFormat = Of("RIFF\x04\0\0\0WAVE"s);
    // With no format chunk there is nothing to refuse, so true does not mean that the file is a
    // playable wave.
    EXPECT_TRUE(WaveFormatFits(noFormat.data(), noFormat.size()));
}

// A native FLAC stream's metadata: the stream information, then a comment
// block (marked last) of a vendor text and the given comments, each behind
// its length; `commentLength` overrides the comment block's length field.
Bytes Flac(const std::vector<std::string>& comments, uint32_t commentLength = 0) {
    // Lengths inside a comment block are lowest byte first, while the block's own length below is
    // highest byte first.
    auto little = [](Bytes* out, uint32_t v) {
        for (int i = 0; i < 4; ++i) out->push_back(uint8_t(v >> (8 * i)));
    };
    Bytes block;
    little(&block, 6);
    block.insert(block.end(), {'v', 'e', 'n', 'd', 'o', 'r'});
    little(&block, uint32_t(comments.size()));
    for (const std::string& c : comments) {
        little(&block, uint32_t(c.size()));
        block.insert(block.end(), c.begin(), c.end());
    }
    // 0 stands for the real size, so a length field of 0 cannot be asked for.
    uint32_t length = commentLength ? commentLength : uint32_t(block.size());
    Bytes out = Of("fLaC\x00\x00\x00\x22"s);
    out.resize(out.size() + 34);
    // 0x84 is the last-block flag (0x80) with type 4, a comment block. It lands at byte 42, behind
    // 4 bytes of signature, 4 of block header and 34 of stream information; the tests patch it
    // there.
    out.insert(out.end(), {0x84, uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length)});
    out.insert(out.end(), block.begin(), block.end());
    return out;
}

TEST(SoundFormat, FlacMetadataMustLieInsideTheFile) {
    Bytes good = Flac({"TITLE=a", "ARTIST=b"});
    EXPECT_TRUE(FlacMetadataFits(good.data(), good.size()));
    Bytes wave = test::WaveBytes({1, 2});
    // Data that is not FLAC passes, as the check refuses only damaged FLAC metadata.
    EXPECT_TRUE(FlacMetadataFits(wave.data(), wave.size()));

    Bytes longBlock = Flac({"TITLE=a"}, 0xFFFFFF);
    // Ten bytes hold just the vendor length and text (4 + 6), so even the comment count lies
    // outside.
    Bytes shortBlock = Flac({"TITLE=a"}, 10);  // the comments run past the block
    Bytes countTooLarge = good;
    // Past the block header, the vendor length and the vendor text: byte 56, the low byte of the
    // count.
    countTooLarge[42 + 4 + 4 + 6] = 9;  // nine comments claimed, two there
    Bytes noLastBlock = good;
    noLastBlock[42] = 0x04;  // the comment block is not marked last, and nothing follows
    // Ends right after the vendor length, before its text.
    Bytes truncated(good.begin(), good.begin() + 50);
    // All lengths agree here; a comment of no bytes is refused for itself.
    Bytes emptyComment = Flac({"TITLE=a", ""});
    Bytes secondInfo = good, invalidType = good, infoNotFirst = good, shortInfo = Flac({});
    secondInfo[42] = 0x80;   // the comment block becomes a second stream information
    invalidType[42] = 0xFF;  // type 127
    infoNotFirst[4] = 0x04;
    shortInfo[7] = 0x21;     // 33 bytes
    const std::pair<const char*, const Bytes*> damaged[] = {
        {"block past the end", &longBlock},   {"comments past the block", &shortBlock},
        {"comment count", &countTooLarge},    {"no last block", &noLastBlock},
        {"truncated", &truncated},            {"second stream information", &secondInfo},
        {"invalid type", &invalidType},       {"stream information not first", &infoNotFirst},
        {"short stream information", &shortInfo}, {"empty comment", &emptyComment},
    };
    for (const auto& [what, bytes] : damaged) EXPECT_FALSE(FlacMetadataFits(bytes->data(), bytes->size())) << what;
}

}  // namespace
}  // namespace rv::sound
