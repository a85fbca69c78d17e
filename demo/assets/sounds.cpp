/*
 * Synthesises short sounds and a music loop from oscillators and noise, and encodes them to files.
 * For the music, Note plays a voice function into a Track, Drums adds percussion, Room derives an
 * echo from the finished Track, and Normalise sets the level once the two are mixed. The other
 * sounds fill a SoundData directly and end with Normalise too. WriteSounds makes the music, click
 * and voice and picks an encoder by file name, while OpeningSound is left to its callers. Noise
 * generators have fixed seeds, so it repeats from run to run.
 */
#include "demo/assets/sounds.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

namespace rv::demo {

namespace {

constexpr double kPi = 3.14159265358979;
// Seconds per beat at 84 beats a minute, about 0.714.
constexpr double kBeat = 60.0 / 84.0;
constexpr int kBars = 8;
// 32 beats of 31500 samples make 1008000. Rounding matters, since plain truncation could lose a
// sample if the product came out slightly low.
const int kLoopSamples = int(std::lround(kBars * 4 * kBeat * kSampleRate));

// Smooth step from 0 to 1 with level ends, held constant outside the edges, which must differ.
// Ease(0.06, 0.14, 0.08) has t = 0.25 and gives about 0.156.
double Ease(double edge0, double edge1, double x) {
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// Note 69 is 440 Hz and each 12 steps double it, so 81 gives 880. Fractions are allowed.
double Frequency(double midiNote) { return 440.0 * std::pow(2.0, (midiNote - 69) / 12); }

// A stereo buffer that wraps around, so what rings past the end of the loop
// sounds at its start, as it will when the music repeats.
struct Track {
    // Both channels start as silence, which Add relies on because it mixes with +=.
    std::vector<double> left = std::vector<double>(std::size_t(kLoopSamples)),
                        right = std::vector<double>(std::size_t(kLoopSamples));

    void Add(int64_t at, double value, double pan) {  // pan -1 left .. 1 right
        // The second remainder brings negative positions into range: -1 becomes the last sample,
        // and kLoopSamples + 5 becomes 5.
        const std::size_t i = std::size_t(((at % kLoopSamples) + kLoopSamples) % kLoopSamples);
        // Square roots keep the combined power equal wherever the note sits: at pan 0 each side
        // gets about 0.707. A pan outside -1 to 1 would take the root of a negative number.
        left[i] += value * std::sqrt((1 - pan) / 2);
        right[i] += value * std::sqrt((1 + pan) / 2);
    }
};

// A note of `beats` length starting at beat `start`, made by `voice(t, f)`
// with t seconds from the note's start; the voice is heard for `ring` seconds
// past the note's length.
template <typename Voice>
void Note(Track& track, double start, double beats, double note, double level, double pan, double ring, Voice voice) {
    const double f = Frequency(note), length = beats * kBeat;
    const int64_t first = int64_t(start * kBeat * kSampleRate), count = int64_t((length + ring) * kSampleRate);
    for (int64_t i = 0; i < count; ++i) {
        const double t = double(i) / kSampleRate;
        // Released notes fade over `ring`.
        const double release = t < length ? 1.0 : std::max(0.0, 1 - (t - length) / ring);
        // Positions may run past the loop's end. The last melody note ends exactly there, and its
        // 1.2 seconds of ringing land at the start.
        track.Add(first + i, level * release * voice(t, f), pan);
    }
}

// Electric piano: a sine carrier whose modulator's depth dies away.
double Piano(double t, double f) {
    // The modulation depth falls from 1.85 to 0.25, so a note starts bright and mellows towards a
    // plain sine.
    const double index = 1.6 * std::exp(-t * 3.0) + 0.25;
    // A 4 ms ramp from zero avoids a click at the start.
    const double attack = std::min(1.0, t / 0.004);
    return attack * std::exp(-t * 1.4) * std::sin(2 * kPi * f * t + index * std::sin(2 * kPi * f * t));
}

// A glassy bell for the melody.
double Bell(double t, double f) {
    const double attack = std::min(1.0, t / 0.003);
    // The modulator runs at 3.01 times the pitch, slightly off a whole multiple, so its overtones
    // do not quite line up and sound metallic.
    const double body = std::sin(2 * kPi * f * t + 1.2 * std::exp(-t * 4) * std::sin(2 * kPi * f * 3.01 * t));
    return attack * std::exp(-t * 1.1) * (body + 0.3 * std::sin(2 * kPi * f * 0.5 * t));
}

// A soft pad: detuned harmonics fading in slowly.
double Pad(double t, double f) {
    const double swell = std::min(1.0, t / 0.6);
    double v = 0;
    // Each harmonic is a pair tuned 0.2 percent up and down, which beat slowly against each other:
    // about once a second for a 262 Hz fundamental. Harmonic h is weakened by h squared.
    for (int h = 1; h <= 5; ++h)
        v += (std::sin(2 * kPi * f * h * 1.002 * t) + std::sin(2 * kPi * f * h * 0.998 * t + 1)) / (h * h);
    // The second sine of each pair does not start at zero, so the swell is also what keeps the
    // start from clicking.
    return swell * v * 0.5;
}

double Bass(double t, double f) {
    const double attack = std::min(1.0, t / 0.006);
    // The fundamental plus weaker second and third harmonics, which help a low note to be heard on
    // small speakers.
    return attack * std::exp(-t * 2.2) *
           (std::sin(2 * kPi * f * t) + 0.35 * std::sin(4 * kPi * f * t) + 0.1 * std::sin(6 * kPi * f * t));
}

// Drums: a soft kick, a brushed snare and a shaker.
void Drums(Track& track, std::mt19937& random) {
    std::uniform_real_distribution<double> noise(-1, 1);
    for (int beat = 0; beat < kBars * 4; ++beat) {
        const int64_t at = int64_t(beat * kBeat * kSampleRate);
        // Kicks fall on beats 0 and 2 of a bar, snares on 1 and 3.
        if (beat % 2 == 0)
            for (int64_t i = 0; i < kSampleRate / 5; ++i) {
                const double t = double(i) / kSampleRate;
                // This is the integral of a frequency that drops from 110 Hz to 50 Hz. Multiplying
                // the changing frequency by t instead would bend the pitch wrongly.
                const double phase = 2 * kPi * (50 * t + 60 * (1 - std::exp(-t * 30)) / 30);
                track.Add(at + i, 0.5 * std::exp(-t * 18) * std::sin(phase), 0);
            }
        else {
            double low = 0;
            for (int64_t i = 0; i < kSampleRate / 4; ++i) {
                const double t = double(i) / kSampleRate, n = noise(random);
                // `low` follows the noise slowly, and subtracting it below leaves the hiss without
                // the rumble.
                low += (n - low) * 0.3;
                track.Add(at + i, 0.12 * std::exp(-t * 16) * (n - low), 0.1);
            }
        }
        for (int half = 0; half < 2; ++half) {
            const int64_t start = at + int64_t(half * kBeat / 2 * kSampleRate);
            double previous = 0;
            for (int64_t i = 0; i < kSampleRate / 20; ++i) {
                const double t = double(i) / kSampleRate, n = noise(random);
                // The difference of neighbouring noise values favours high frequencies. The stroke
                // between beats is the louder one.
                track.Add(start + i, (half ? 0.05 : 0.035) * std::exp(-t * 70) * (n - previous), -0.35);
                previous = n;
            }
        }
    }
}

// A small room: four combs and two all-passes a channel, the channels
// slightly apart.
std::vector<double> Room(const std::vector<double>& dry, int spread) {
    std::vector<double> wet(dry.size() * 2);  // run twice so the tail wraps
    // Unequal delays, roughly 32 to 37 ms, keep the echoes from piling up on one pitch.
    const int combs[] = {1557 + spread, 1617 + spread, 1491 + spread, 1422 + spread};
    for (int length : combs) {
        std::vector<double> line(static_cast<std::size_t>(length));
        std::size_t p = 0;
        for (std::size_t i = 0; i < wet.size(); ++i) {
            const double out = line[p];
            // The old value is read before this write, so the delay is exactly `length` samples.
            // The feedback has to stay below 1 or the echo would grow without end.
            line[p] = dry[i % dry.size()] + out * 0.8;
            wet[i] += out * 0.25;
            p = (p + 1) % line.size();
        }
    }
    for (int length : {225 + spread, 556 + spread}) {
        std::vector<double> line(static_cast<std::size_t>(length));
        std::size_t p = 0;
        for (double& v : wet) {
            const double delayed = line[p];
            // The line has to be fed from the incoming v before the next statement replaces it.
            // These short delays thicken the combs' separate echoes.
            line[p] = v + delayed * 0.5;
            v = delayed - v * 0.5;
            p = (p + 1) % line.size();
        }
    }
    // The second pass starts with the delay lines still holding the loop's end, so its half is the
    // one that joins up with itself.
    return std::vector<double>(wet.begin() + std::ptrdiff_t(dry.size()), wet.end());
}

// Loudest sample at 0.9, and a gentle limit on peaks.
void Normalise(std::vector<float>& samples, double target = 0.9) {
    float peak = 0;
    for (float s : samples) peak = std::max(peak, std::fabs(s));
    // Silence stays as it is; dividing by a zero peak would give NaN.
    if (peak <= 0) return;
    // The peak lands exactly on `target`, while quieter samples are lifted in proportion: half the
    // peak comes out at about 0.64 of `target`.
    for (float& s : samples) s = float(std::tanh(s / peak * 1.2) / std::tanh(1.2) * target);
}

}  // namespace

SoundData Music() {
    // Eight bars of C, G, Am, Em, F, C, F, G: each chord's root and its notes.
    const int roots[kBars] = {48, 43, 45, 40, 41, 48, 41, 43};
    // Indexed by bar together with `roots`, so both tables need kBars rows in the same order.
    const int chords[kBars][3] = {{60, 64, 67}, {59, 62, 67}, {60, 64, 69}, {59, 64, 67},
                                  {60, 65, 69}, {60, 64, 67}, {60, 65, 69}, {59, 62, 67}};
    struct MelodyNote {
        double beat, length;
        int note;
    };
    const MelodyNote melody[] = {
        {0, 1, 76},     {1, 1, 79},     {2, 1.5, 84},   {3.5, 0.5, 83}, {4, 1, 86},     {5, 1, 83},
        {6, 2, 79},     {8, 1, 84},     {9, 0.5, 83},   {9.5, 0.5, 81}, {10, 2, 76},    {12, 1, 79},
        {13, 1, 76},    {14, 2, 71},    {16, 1, 81},    {17, 1, 84},    {18, 1.5, 89},  {19.5, 0.5, 88},
        {20, 1, 88},    {21, 0.5, 86},  {21.5, 0.5, 84}, {22, 2, 79},   {24, 1, 81},    {25, 1, 84},
        {26, 1, 86},    {27, 1, 84},    {28, 2, 83},    {30, 1, 86},    {31, 1, 79},
    };
    Track track;
    for (int bar = 0; bar < kBars; ++bar) {
        const double start = bar * 4.0;
        // An octave below the written chord, with its three notes placed left, centre and right.
        for (int i = 0; i < 3; ++i) Note(track, start, 4, chords[bar][i] - 12, 0.05, i - 1.0, 0.5, Pad);
        // The piano rocks through the chord in eighths.
        const int order[8] = {0, 1, 2, 1, 0, 1, 2, 1};
        // The second half of the bar repeats the pattern an octave higher. Bar 0 plays 60, 64, 67,
        // 64, 72, 76, 79, 76.
        for (int e = 0; e < 8; ++e)
            Note(track, start + e * 0.5, 0.5, chords[bar][order[e]] + (e >= 4 ? 12 : 0), 0.07, 0.35, 0.8, Piano);
        // Start and length in beats within the bar. The third note is raised by a fifth: in bar 0
        // the bass plays 36, 36, 43, 36.
        const double bassBeats[][2] = {{0, 1.5}, {1.5, 0.5}, {2, 1}, {3, 1}};
        for (int b = 0; b < 4; ++b)
            Note(track, start + bassBeats[b][0], bassBeats[b][1], roots[bar] - 12 + (b == 2 ? 7 : 0), 0.22, 0, 0.1,
                 Bass);
    }
    for (const MelodyNote& m : melody) Note(track, m.beat, m.length, m.note, 0.11, -0.25, 1.2, Bell);
    std::mt19937 random(1);
    Drums(track, random);

    // Runs after the last note and drum has been added, as later additions would get no echo. The
    // offset of 23 samples makes the right side differ from the left.
    const std::vector<double> wetLeft = Room(track.left, 0), wetRight = Room(track.right, 23);
    SoundData sound;
    sound.channels = 2;
    sound.samples.resize(std::size_t(kLoopSamples) * 2);
    for (std::size_t i = 0; i < std::size_t(kLoopSamples); ++i) {
        sound.samples[2 * i] = float(track.left[i] + 0.3 * wetLeft[i]);
        sound.samples[2 * i + 1] = float(track.right[i] + 0.3 * wetRight[i]);
    }
    // Both channels are scaled by one common peak, which keeps the stereo balance.
    Normalise(sound.samples, 0.8);
    return sound;
}

SoundData Click() {
    SoundData sound;
    // 40 ms, or 1764 samples, by which time the tone has decayed to under 0.2 percent.
    const int count = kSampleRate * 40 / 1000;
    std::mt19937 random(2);
    std::uniform_real_distribution<double> noise(-1, 1);
    for (int i = 0; i < count; ++i) {
        const double t = double(i) / kSampleRate;
        const double tone = std::exp(-t * 160) * (std::sin(2 * kPi * 2300 * t) + 0.5 * std::sin(2 * kPi * 1250 * t));
        // A burst of noise in the first 2 ms gives the click its hard edge.
        const double tick = t < 0.002 ? noise(random) * (1 - t / 0.002) : 0;
        sound.samples.push_back(float(tone + 0.4 * tick));
    }
    Normalise(sound.samples, 0.5);
    return sound;
}

SoundData Voice() {
    // "n" humming into "e", the pitch rising as a question's does.
    struct Formants {
        double f1, f2, f3, level;
    };
    // Centre frequencies in Hz of three resonances, and a loudness, for each of the two sounds.
    const Formants nasal{260, 1650, 2500, 0.35}, vowel{500, 1900, 2600, 1.0};
    const double seconds = 0.42;
    const int count = int(seconds * kSampleRate);
    double phase = 0;
    double y[3][2] = {};
    std::mt19937 random(3);
    std::uniform_real_distribution<double> noise(-1, 1);
    SoundData sound;
    for (int i = 0; i < count; ++i) {
        const double t = double(i) / kSampleRate;
        // Moves from the hum to the vowel between 60 and 140 ms.
        const double glide = Ease(0.06, 0.14, t);
        const Formants f{nasal.f1 + (vowel.f1 - nasal.f1) * glide, nasal.f2 + (vowel.f2 - nasal.f2) * glide,
                         nasal.f3 + (vowel.f3 - nasal.f3) * glide, nasal.level + (vowel.level - nasal.level) * glide};
        const double pitch = 235 + 95 * Ease(0.12, 0.38, t) + 4 * std::sin(2 * kPi * 5.5 * t);
        // Adding up small steps keeps the wave continuous while the pitch climbs from about 235 to
        // 330 Hz. Phase counts cycles and is wrapped to stay below 1.
        phase += pitch / kSampleRate;
        phase -= std::floor(phase);
        // A glottal pulse: a falling ramp with a little breath in it.
        const double source = (1 - 2 * phase) * 0.8 + noise(random) * 0.08;
        double out = 0;
        const double centres[3] = {f.f1, f.f2, f.f3}, widths[3] = {80, 120, 160}, gains[3] = {1.0, 0.6, 0.3};
        for (int k = 0; k < 3; ++k) {
            // The bandwidth sets how quickly the resonance dies away. r stays below 1, so the
            // filter remains stable.
            const double r = std::exp(-kPi * widths[k] / kSampleRate);
            const double b1 = 2 * r * std::cos(2 * kPi * centres[k] / kSampleRate), b2 = -r * r;
            // A two-pole resonator: y[k] keeps its last two outputs, newest first. They persist
            // across samples while the coefficients follow the moving centres, so the older one
            // must be shifted before v is stored.
            const double v = (1 - r) * source + b1 * y[k][0] + b2 * y[k][1];
            y[k][1] = y[k][0];
            y[k][0] = v;
            out += v * gains[k];
        }
        // Fades in over 30 ms and out over the last 90 ms, so neither end clicks.
        const double envelope = Ease(0, 0.03, t) * (1 - Ease(seconds - 0.09, seconds, t));
        sound.samples.push_back(float(out * f.level * envelope));
    }
    Normalise(sound.samples, 0.7);
    return sound;
}

SoundData OpeningSound(double seconds) {
    const int count = int(seconds * kSampleRate);
    SoundData sound;
    sound.samples.resize(std::size_t(count));
    // An F major chord swelling in, then a chime as the star falls.
    for (int note : {53, 60, 65, 69, 72}) {
        const double f = Frequency(note);
        for (int i = 0; i < count; ++i) {
            const double t = double(i) / kSampleRate;
            // For 10 seconds the chord is full at 6 and fades from 8.8 to the end. Below 3 seconds
            // the fade begins before the swell is complete.
            const double swell = Ease(0, seconds * 0.6, t) * (1 - Ease(seconds - 1.2, seconds, t));
            sound.samples[std::size_t(i)] += float(0.1 * swell * Pad(t, f));
        }
    }
    // The chime enters shortly before the chord reaches full strength.
    const double chimeAt = seconds * 0.55;
    for (int note : {84, 91, 96}) {
        const double f = Frequency(note);
        for (int i = int(chimeAt * kSampleRate); i < count; ++i) {
            const double t = double(i) / kSampleRate - chimeAt;
            sound.samples[std::size_t(i)] += float(0.12 * Bell(t, f));
        }
    }
    Normalise(sound.samples, 0.7);
    return sound;
}

bool WriteWav(const std::string& path, const SoundData& sound) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    // Writes the lowest byte first, as WAV requires, whatever the byte order of the machine.
    auto word = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) std::fputc(int((v >> (8 * i)) & 0xFF), file);
    };
    const uint32_t dataBytes = uint32_t(sound.samples.size() * 2), channels = uint32_t(sound.channels);
    std::fputs("RIFF", file);
    // The size that follows RIFF leaves out the first 8 bytes: 36 bytes of header remain, then the
    // data.
    word(36 + dataBytes, 4);
    std::fputs("WAVEfmt ", file);
    word(16, 4);
    word(1, 2);  // PCM
    word(channels, 2);
    word(kSampleRate, 4);
    word(kSampleRate * channels * 2, 4);
    word(channels * 2, 2);
    word(16, 2);
    std::fputs("data", file);
    word(dataBytes, 4);
    // Clamping comes before the conversion so that loud samples cannot wrap around. -1 becomes
    // -32767, stored as the bytes 01 80.
    for (float s : sound.samples) word(uint32_t(int16_t(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767))), 2);
    return std::fclose(file) == 0;
}

bool WriteOggVorbis(const std::string& path, const SoundData& sound) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    vorbis_info info;
    vorbis_info_init(&info);
    // If the encoder refuses the settings, the encoding is skipped, but the file is still closed
    // and the function returns false.
    bool written = vorbis_encode_init_vbr(&info, sound.channels, kSampleRate, 0.4f) == 0;
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    ogg_stream_state stream;
    ogg_page page;
    ogg_packet packet;
    if (written) {
        vorbis_analysis_init(&dsp, &info);
        vorbis_block_init(&dsp, &block);
        ogg_stream_init(&stream, 1);
        ogg_packet header, commentHeader, codeHeader;
        vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
        ogg_stream_packetin(&stream, &header);
        ogg_stream_packetin(&stream, &commentHeader);
        ogg_stream_packetin(&stream, &codeHeader);
        // Flushing forces the three headers onto pages of their own, since Vorbis audio must begin
        // on a fresh page.
        while (ogg_stream_flush(&stream, &page) != 0) {
            std::fwrite(page.header, 1, std::size_t(page.header_len), file);
            std::fwrite(page.body, 1, std::size_t(page.body_len), file);
        }
        const std::size_t frames = sound.samples.size() / std::size_t(sound.channels);
        constexpr std::size_t kChunk = 4096;
        // 10000 frames go in as 4096, 4096, 1808 and 0. The loop ends only after the empty chunk
        // has been drained, or the last packets would be lost.
        for (std::size_t at = 0;; at += kChunk) {
            // A chunk of zero frames tells the encoder the sound has ended.
            const std::size_t count = at < frames ? std::min(kChunk, frames - at) : 0;
            float** buffer = vorbis_analysis_buffer(&dsp, int(count));
            for (std::size_t i = 0; i < count; ++i)
                for (int c = 0; c < sound.channels; ++c)
                    buffer[c][i] = sound.samples[(at + i) * std::size_t(sound.channels) + std::size_t(c)];
            vorbis_analysis_wrote(&dsp, int(count));
            // One chunk may yield no block or several, and packets gather until a page is full, so
            // each stage is emptied before more samples go in.
            while (vorbis_analysis_blockout(&dsp, &block) == 1) {
                vorbis_analysis(&block, nullptr);
                vorbis_bitrate_addblock(&block);
                while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                    ogg_stream_packetin(&stream, &packet);
                    while (ogg_stream_pageout(&stream, &page) != 0) {
                        std::fwrite(page.header, 1, std::size_t(page.header_len), file);
                        std::fwrite(page.body, 1, std::size_t(page.body_len), file);
                    }
                }
            }
            if (count == 0) break;
        }
        // Released in reverse order of dependence: the block before the encoder state, and that
        // before `info`.
        ogg_stream_clear(&stream);
        vorbis_block_clear(&block);
        vorbis_dsp_clear(&dsp);
    }
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return std::fclose(file) == 0 && written;
}

bool WriteSounds(const std::string& folder) {
    // The music is compressed, as a game's music is: the player streams it
    // from a buffer of some hundred kilobytes instead of four megabytes.
    const std::pair<const char*, SoundData> sounds[] = {
        {"theme.ogg", Music()}, {"click.wav", Click()}, {"voice.wav", Voice()}};
    // The sounds have all been made by now. The first failure stops the loop and leaves files
    // already written in place. `folder` must exist, as opening a file does not create it.
    for (const auto& [file, sound] : sounds) {
        const std::string path = folder + "/" + file;
        const bool ogg = std::string(file).ends_with(".ogg");
        if (!(ogg ? WriteOggVorbis(path, sound) : WriteWav(path, sound))) {
            std::fprintf(stderr, "demo_assets: cannot write %s\n", path.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace rv::demo
