// The title's sounds: the cue definitions (sound\cues.txt), one short effect
// for every cue the match fires, the front end's chime and its looping music.
// Everything is synthesised here; the effects are 16-bit PCM WAVE files, the
// music is Ogg Vorbis, encoded with libvorbisenc. The whole sounds are also
// listed in the resource lists of start-up ("loadstart") and of the
// match ("loadmatch"), which register them before their groups are bound.
//
// Sound groups and cue groups pair up by position (the front end fires the
// cue "music" of the cue group at the position of the sound group "frontend"):
//   0 sound group "match"    (one effect per match cue)   cue group "match"
//   1 sound group "ui"       (the chime)                   cue group "crowd"
//   2 sound group "frontend" (the music)                   cue group "frontend"
// The match cues are in both "match" and "crowd": the presentation fires some
// from one bank and some from the other.

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/demo_game/demo_game.h"

namespace demo_game {

namespace {

constexpr int kEffectRate = 22050;
constexpr int kMusicRate = 44100;
// Peaks of the effects' tones and of the crowd, of full scale.
constexpr double kEffectAmplitude = 0.35;
constexpr double kCrowdAmplitude = 0.35;
// The level of the match's cues, in the cue file's unit (a level of x is a
// gain of 10^(x / 20)): with the mix's flat level of 0.8 a tone reaches the
// speakers at 0.35 x 0.5 x 0.8 = 0.14 of full scale, and seven at once still
// stay below it.
constexpr int kMatchCueLevel = -6;

// Every cue the match presentation fires by name.
constexpr const char* kMatchCues[] = {
    "pass",         "bounce",     "grab",        "stride",      "skid",        "block",       "crowd_oh",
    "jump",         "land",       "whistle",     "cheer",       "horn",        "dribble",     "reset",
    "buzzer",       "timeout",    "position",    "pair_1",      "pair_2",      "clock",       "period",
    "shot_clock",   "applause",   "level_state", "level_high",  "level_late",  "level_early", "level",
    "change_2",     "change_3",   "change",      "announce_1",  "announce_2",  "announce_3",  "announce_6",
    "announce_7",   "announce_8", "announce_9",  "announce_10", "announce_11", "announce_13", "restart",
    "restart_tone", "swish",      "score_1",     "score_2",     "score_3",     "rebound",     "turnover",
    "made",         "dunk",       "steal",       "rejection",   "three_high",  "three",       "overlay_4",
    "overlay_5",    "overlay_6",  "overlay_7",   "overlay_8",
};

// The crowd's cues are noise; every other cue a tone of its own pitch.
bool IsCrowdCue(std::string_view name) { return name == "crowd_oh" || name == "cheer" || name == "applause"; }

void PutLe(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(char((value >> (8 * i)) & 0xFF));
}

std::string Wave(const std::vector<int16_t>& samples, int rate, int channels) {
    const uint32_t data_bytes = uint32_t(samples.size() * 2);
    std::string out = "RIFF";
    PutLe(out, 36 + data_bytes, 4);
    out += "WAVEfmt ";
    PutLe(out, 16, 4);
    PutLe(out, 1, 2);  // PCM
    PutLe(out, uint32_t(channels), 2);
    PutLe(out, uint32_t(rate), 4);
    PutLe(out, uint32_t(rate * channels * 2), 4);
    PutLe(out, uint32_t(channels * 2), 2);
    PutLe(out, 16, 2);
    out += "data";
    PutLe(out, data_bytes, 4);
    for (int16_t s : samples) PutLe(out, uint16_t(s), 2);
    return out;
}

// A short fade at both ends keeps the sound free of clicks.
float Envelope(size_t i, size_t count, size_t fade) {
    const float in = i < fade ? float(i) / float(fade) : 1.0f;
    const float out = i + fade > count ? float(count - i) / float(fade) : 1.0f;
    return in * out;
}

// A sine sweeping from `from` to `to` Hz over `seconds`.
std::vector<int16_t> Sweep(double from, double to, double seconds, double amplitude, int rate) {
    const size_t count = size_t(seconds * rate);
    std::vector<int16_t> out(count);
    double phase = 0;
    for (size_t i = 0; i < count; ++i) {
        const double f = from + (to - from) * double(i) / double(count);
        phase += 2 * M_PI * f / rate;
        out[i] = int16_t(std::lround(32767 * amplitude * Envelope(i, count, count / 10) * std::sin(phase)));
    }
    return out;
}

// Noise from a fixed seed, shaped to swell and fall like a crowd.
std::vector<int16_t> CrowdNoise(uint32_t seed, double seconds, int rate) {
    const size_t count = size_t(seconds * rate);
    std::vector<int16_t> out(count);
    uint32_t state = seed * 2654435761u + 1;
    float smooth = 0;
    for (size_t i = 0; i < count; ++i) {
        state = state * 1664525u + 1013904223u;
        const float white = float(int32_t(state >> 8) - (1 << 23)) / float(1 << 23);
        smooth += 0.3f * (white - smooth);
        const float swell = float(std::sin(M_PI * double(i) / double(count)));
        out[i] = int16_t(std::lround(32767 * kCrowdAmplitude * swell * smooth));
    }
    return out;
}

// Effect `index`: half a second of crowd for the crowd's cues, else 0.15 s of
// a tone or a sweep at a pitch of its own (a semitone above the one before).
// A match plays several at once (four in its loudest moments: the crowd over
// a block and a pass, a dribble's bounces over a rebound and the buzzer), so
// each peaks well below full scale.
std::vector<int16_t> Effect(size_t index, std::string_view name) {
    if (IsCrowdCue(name)) return CrowdNoise(uint32_t(index), 0.5, kEffectRate);
    const double base = 220.0 * std::pow(2.0, double(index) / 12.0);
    switch (index % 3) {
        case 0:
            return Sweep(base, base, 0.15, kEffectAmplitude, kEffectRate);
        case 1:
            return Sweep(base, base * 1.5, 0.15, kEffectAmplitude, kEffectRate);
        default:
            return Sweep(base * 1.5, base, 0.15, kEffectAmplitude, kEffectRate);
    }
}

// The music: a four-second phrase of eight notes, a melody over a bass a
// twelfth below it, the melody leaning left and the bass right.
std::vector<int16_t> Music() {
    constexpr double kNotes[] = {523.25, 659.25, 783.99, 659.25, 587.33, 698.46, 880.00, 493.88};
    constexpr double kNoteSeconds = 0.5;
    const size_t note_frames = size_t(kNoteSeconds * kMusicRate);
    std::vector<int16_t> out;
    out.reserve(std::size(kNotes) * note_frames * 2);
    double melody = 0, bass = 0;
    for (double note : kNotes) {
        for (size_t i = 0; i < note_frames; ++i) {
            const float env = Envelope(i, note_frames, note_frames / 20) *
                              float(std::exp(-1.5 * double(i) / double(note_frames)));
            melody += 2 * M_PI * note / kMusicRate;
            bass += 2 * M_PI * (note / 3) / kMusicRate;
            const double m = 0.35 * env * std::sin(melody), b = 0.25 * env * std::sin(bass);
            out.push_back(int16_t(std::lround(32767 * (0.7 * m + 0.3 * b))));
            out.push_back(int16_t(std::lround(32767 * (0.3 * m + 0.7 * b))));
        }
    }
    return out;
}

// Ogg Vorbis of interleaved 16-bit stereo at `rate`. The stream's serial
// number is fixed, so the same samples give the same file.
std::string EncodeVorbis(const std::vector<int16_t>& interleaved, int rate) {
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 2, rate, 0.3f) != 0) {
        vorbis_info_clear(&info);
        throw std::runtime_error("demo game: the Vorbis encoder refused its settings");
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x4b454c54);

    std::string out;
    ogg_page page;
    const auto take_page = [&] {
        out.append(reinterpret_cast<const char*>(page.header), size_t(page.header_len));
        out.append(reinterpret_cast<const char*>(page.body), size_t(page.body_len));
    };
    {
        ogg_packet header, comments, codebooks;
        vorbis_analysis_headerout(&dsp, &comment, &header, &comments, &codebooks);
        ogg_stream_packetin(&stream, &header);
        ogg_stream_packetin(&stream, &comments);
        ogg_stream_packetin(&stream, &codebooks);
        while (ogg_stream_flush(&stream, &page) != 0) take_page();
    }
    const auto drain = [&] {
        ogg_packet packet;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) take_page();
            }
        }
    };
    constexpr size_t kChunk = 4096;
    const size_t frames = interleaved.size() / 2;
    for (size_t at = 0; at < frames; at += kChunk) {
        const size_t n = std::min(kChunk, frames - at);
        float** buffer = vorbis_analysis_buffer(&dsp, int(n));
        for (size_t i = 0; i < n; ++i) {
            buffer[0][i] = float(interleaved[2 * (at + i)]) / 32768.0f;
            buffer[1][i] = float(interleaved[2 * (at + i) + 1]) / 32768.0f;
        }
        vorbis_analysis_wrote(&dsp, int(n));
        drain();
    }
    vorbis_analysis_wrote(&dsp, 0);
    drain();
    while (ogg_stream_flush(&stream, &page) != 0) take_page();

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

// One sound of a layer: sound `index` of sound group `group`, once or looped.
struct LayerSound {
    int group;
    size_t index;
    bool loop;
};

// A layer playing its sounds together from the start, at its level (theirs
// at 0, full volume). Its mode is the sound category its sounds play in, whose
// user level the sound levels scene sets: "mix" category 0 (the effects),
// "solo" category 1 (the music).
std::string Layer(const std::string& name, std::initializer_list<LayerSound> sounds,
                  const std::string& mode = "mix", int level = 0) {
    std::string s = "  Layer\n  {\n    name = " + name + ";\n    level = " + std::to_string(level) + ";\n" +
                    "    ModeName\n    {\n      name = " + mode + ";\n    }\n";
    for (const LayerSound& sound : sounds) {
        s += "    Level\n    {\n      level = 0;\n      Item\n      {\n        loop = " +
             std::string(sound.loop ? "1" : "0") +
             ";\n        Delay\n        {\n          ms = 0;\n        }\n" +
             "        SoundId\n        {\n          group = " + std::to_string(sound.group) +
             ";\n          index = " + std::to_string(sound.index) + ";\n        }\n      }\n    }\n";
    }
    return s + "  }\n";
}

// A cue playing its layers one after the other, each as soon as the one
// before has started all its sounds.
std::string Cue(const std::string& name, std::initializer_list<size_t> layers) {
    std::string s = "  Cue\n  {\n    name = " + name +
                    ";\n    VarMode\n    {\n      select = 0;\n      repeat = 1;\n    }\n";
    for (size_t layer : layers)
        s += "    Variation\n    {\n      layer = " + std::to_string(layer) + ";\n    }\n";
    return s + "  }\n";
}

std::string Sound(const std::string& name, const std::string& file) {
    return "  Sound\n  {\n    name = " + name + ";\n    file = " + file + ";\n  }\n";
}

// A cue group with one single-sound cue per match cue, all from sound group 0.
std::string MatchCueGroup(const std::string& name) {
    std::string s = "CueGroup\n{\n  name = " + name + ";\n";
    for (size_t i = 0; i < std::size(kMatchCues); ++i)
        s += Layer(kMatchCues[i], {{0, i, false}}, "mix", kMatchCueLevel);
    for (size_t i = 0; i < std::size(kMatchCues); ++i) s += Cue(kMatchCues[i], {i});
    return s + "}\n";
}

std::string CueFile() {
    std::string s = "// The demo game's sounds and cues.\n";
    s += "SoundGroup\n{\n  name = match;\n";
    for (const char* cue : kMatchCues) s += Sound(cue, std::string("resource:/sound/") + cue + ".wav");
    s += "}\n";
    s += "SoundGroup\n{\n  name = ui;\n" + Sound("chime", "resource:/sound/chime.wav") + "}\n";
    // Music is streamed: opened by its file name when it plays.
    s += "SoundGroup\n{\n  name = frontend;\n" + Sound("theme", "sound/theme.ogg") + "}\n";
    s += MatchCueGroup("match");
    s += MatchCueGroup("crowd");
    // The front end's cue: the chime once (an effect), then at once the music
    // looping (in the music's category).
    s += "CueGroup\n{\n  name = frontend;\n";
    s += Layer("chime", {{1, 0, false}});
    s += Layer("music", {{2, 0, true}}, "solo");
    s += Cue("music", {0, 1}) + "}\n";
    return s;
}

// Resource-list entries registering whole sounds by the names the cue file
// gives them ("resource:/sound/x.wav" is looked up as "/sound/x.xma").
std::string SoundEntries(const std::vector<std::string>& names, bool keep) {
    std::string s;
    for (const std::string& name : names)
        s += "  <sound path=\"/sound/" + name + ".xma\" keep=\"" + (keep ? "1" : "0") + "\"/>\n";
    return s;
}

}  // namespace

void WriteSoundFiles(DemoGameWriter& out) {
    for (size_t i = 0; i < std::size(kMatchCues); ++i) {
        out.Put(std::string("sound/") + kMatchCues[i] + ".xma",
                Wave(Effect(i, kMatchCues[i]), kEffectRate, 1),
                "the match cue's sound, bound when a match starts");
    }
    // The chime: a rising sweep the front end plays once as its music starts.
    out.Put("sound/chime.xma", Wave(Sweep(600, 2400, 0.3, kEffectAmplitude, kEffectRate), kEffectRate, 1),
            "the front end's chime, bound at start-up");
    out.Put("sound/theme.ogg", EncodeVorbis(Music(), kMusicRate), "the front end's music, streamed");
    out.Put("sound/cues.txt", CueFile(), "the cue definitions at start-up");
}

// Binding a sound group finds its sounds among the registered resources: the
// front end's lists register the chime, and the music as a sound without data
// (it is streamed from its file when it plays); the match's list the effects.
std::string FrontEndSoundEntries() {
    return SoundEntries({"chime"}, true) + "  <sound path=\"sound/theme.ogg\" keep=\"1\" stream=\"1\"/>\n";
}

std::string MatchSoundEntries() {
    return SoundEntries({std::begin(kMatchCues), std::end(kMatchCues)}, false);
}

}  // namespace demo_game
