#include "graphics/text/face_finder.h"

#include <dlfcn.h>
#include <fontconfig/fontconfig.h>

namespace rv::graphics::text {

namespace {

// fontconfig keeps process-wide caches that only FcFini frees, which is not
// ours to call while other plug-ins use the library. Marking it never to be
// unloaded keeps those caches owned when this plug-in is unloaded.
void KeepFontconfigLoaded() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&FcInitLoadConfigAndFonts), &info) != 0 && info.dli_fname)
        dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

const FcChar8* Fc(const char* s) { return reinterpret_cast<const FcChar8*>(s); }

// Family names compare as the system's font matching compares them: without
// regard to ASCII case and blanks ("IPA P Gothic" names "IPAPGothic").
bool SameFamily(const char* a, const char* b) {
    auto next = [](const char*& s) {
        while (*s == ' ') ++s;
        char c = *s;
        if (c) ++s;
        return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    };
    for (;;) {
        char x = next(a), y = next(b);
        if (x != y) return false;
        if (!x) return true;
    }
}

// The face file of a match: a scalable face, of the asked family unless any
// family will do.
std::optional<FaceFile> Accept(FcPattern* match, const std::string& family, bool anyFamily) {
    FcChar8* path = nullptr;
    FcBool scalable = FcTrue;
    if (FcPatternGetString(match, FC_FILE, 0, &path) != FcResultMatch || !path) return {};
    FcPatternGetBool(match, FC_SCALABLE, 0, &scalable);
    if (!scalable) return {};
    FaceFile face;
    bool named = anyFamily;
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        if (i == 0) face.family = reinterpret_cast<const char*>(name);
        if (SameFamily(reinterpret_cast<const char*>(name), family.c_str())) named = true;
    }
    if (!named) return {};
    face.path = reinterpret_cast<const char*>(path);
    FcPatternGetInteger(match, FC_INDEX, 0, &face.index);
    return face;
}

}  // namespace

FaceFinder::FaceFinder() = default;

FaceFinder::~FaceFinder() {
    if (config_) FcConfigDestroy(config_);
}

// A configuration of our own, loaded on first use, leaves the process-wide
// one (which other plug-ins use) alone.
FcConfig* FaceFinder::Config() {
    if (!configTried_) {
        configTried_ = true;
        KeepFontconfigLoaded();
        config_ = FcInitLoadConfigAndFonts();
    }
    return config_;
}

std::optional<FaceFile> FaceFinder::Find(const std::string& family, int weight) {
    auto key = std::make_pair(family, weight);
    auto known = found_.find(key);
    if (known == found_.end()) {
        std::optional<FaceFile> face;
        if (!family.empty()) face = Match(family, weight, false);
        if (!face && (face = Fallback(weight))) face->fellBack = true;
        known = found_.emplace(key, face).first;
    }
    return known->second;
}

std::optional<FaceFile> FaceFinder::Fallback(int weight) {
    auto known = fallback_.find(weight);
    if (known == fallback_.end()) {
        std::optional<FaceFile> face = Match(kGuaranteedFamily, weight, false);
        if (!face) face = Match("", weight, true);
        known = fallback_.emplace(weight, face).first;
    }
    return known->second;
}

std::optional<FaceFile> FaceFinder::Match(const std::string& family, int weight, bool anyFamily) {
    FcConfig* config = Config();
    if (!config) return {};
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return {};
    // The name goes in as a value, never parsed, so no character in it can
    // ask fontconfig for anything but a family.
    if (anyFamily)
        FcPatternAddString(pattern, FC_LANG, Fc("ja"));
    else
        FcPatternAddString(pattern, FC_FAMILY, Fc(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return {};
    std::optional<FaceFile> face = Accept(match, family, anyFamily);
    FcPatternDestroy(match);
    return face;
}

}  // namespace rv::graphics::text
