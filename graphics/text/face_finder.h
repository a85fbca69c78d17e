// Finds font files by family name through fontconfig. A family that is not
// installed falls back to the Japanese face the set-up guarantees (IPA P
// Gothic), else to whatever face fontconfig finds for Japanese text.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>

struct _FcConfig;

namespace rv::graphics::text {

inline constexpr const char* kGuaranteedFamily = "IPAPGothic";

struct FaceFile {
    std::string path;
    int index = 0;           // face index inside the file (collections)
    std::string family;      // the family found, UTF-8
    bool fellBack = false;   // the family asked for is not installed
};

class FaceFinder {
public:
    FaceFinder();
    ~FaceFinder();
    FaceFinder(const FaceFinder&) = delete;
    FaceFinder& operator=(const FaceFinder&) = delete;

    // The face of `family` (UTF-8; matched without regard to case and
    // blanks) nearest to `weight`, or the fallback; nothing when no face at
    // all is installed. Answers are kept: fontconfig is asked once per
    // family and weight.
    std::optional<FaceFile> Find(const std::string& family, int weight);
    // The guaranteed Japanese face, or failing that fontconfig's choice for
    // Japanese text; it fills in glyphs other faces lack.
    std::optional<FaceFile> Fallback(int weight);

private:
    std::optional<FaceFile> Match(const std::string& family, int weight, bool anyFamily);
    _FcConfig* Config();

    _FcConfig* config_ = nullptr;
    bool configTried_ = false;
    std::map<std::pair<std::string, int>, std::optional<FaceFile>> found_;
    std::map<int, std::optional<FaceFile>> fallback_;
};

}  // namespace rv::graphics::text
