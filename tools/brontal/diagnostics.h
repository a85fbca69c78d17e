// Diagnostics of one compile: errors and warnings with the place they point
// at, printed as "file:line:column: error: message" (lines and columns from
// 1, columns counted in characters). Any error means no output file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace rv::brontal {

// A place in a source file: its index in the compile's file list, the line
// and the column (both from 1). Line 0 means the file as a whole; file -1 a
// place outside every source (the command line, the plug-in folder).
struct Pos {
    int32_t file = -1;
    int32_t line = 0;
    int32_t column = 0;
};

enum class Severity { Error, Warning, Note };

struct Diagnostic {
    Severity severity;
    Pos pos;
    std::string message;
};

class Diagnostics {
public:
    // Errors beyond this many are counted but not kept.
    static constexpr std::size_t kMaxErrors = 100;

    // File names as they are printed, indexed by Pos::file.
    int32_t AddFile(std::string name);
    const std::string& FileName(int32_t file) const { return files_[std::size_t(file)]; }

    void Error(Pos pos, std::string message);
    void Warning(Pos pos, std::string message);
    // A note belongs to the error or warning before it.
    void Note(Pos pos, std::string message);

    std::size_t ErrorCount() const { return errors_; }
    bool TooManyErrors() const { return errors_ >= kMaxErrors; }
    const std::vector<Diagnostic>& All() const { return list_; }

    std::string Format(const Diagnostic& d) const;
    // Every diagnostic, one a line, and a closing count of the errors.
    void Print(std::FILE* out) const;

private:
    void Add(Severity severity, Pos pos, std::string message);

    std::vector<std::string> files_;
    std::vector<Diagnostic> list_;
    std::size_t errors_ = 0;
    std::size_t dropped_ = 0;
    bool dropping_ = false;  // notes of a dropped error are dropped too
};

}  // namespace rv::brontal
