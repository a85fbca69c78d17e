/*
 * Collects the messages of one compile and turns them into text. Error, Warning and Note all go
 * through Add, which counts errors and limits how many are kept; Print then writes the kept list
 * in arrival order, followed by the totals. A Pos holds an index from AddFile, so a file has to be
 * registered before its messages are formatted.
 */
#include "tools/brontal/diagnostics.h"

namespace rv::brontal {

int32_t Diagnostics::AddFile(std::string name) {
    files_.push_back(std::move(name));
    return int32_t(files_.size() - 1);
}

void Diagnostics::Add(Severity severity, Pos pos, std::string message) {
    if (severity == Severity::Note) {
        if (!dropping_) list_.push_back({severity, pos, std::move(message)});
        return;
    }
    // With 100 errors counted, the next is dropped and raises errors_ to 101 and dropped_ to 1.
    // Testing after the increment would keep only 99. A warning clears dropping_, so its notes are
    // kept.
    dropping_ = severity == Severity::Error && errors_ >= kMaxErrors;
    if (severity == Severity::Error) ++errors_;
    if (dropping_) ++dropped_;
    else list_.push_back({severity, pos, std::move(message)});
}

void Diagnostics::Error(Pos pos, std::string message) { Add(Severity::Error, pos, std::move(message)); }
void Diagnostics::Warning(Pos pos, std::string message) { Add(Severity::Warning, pos, std::move(message)); }
void Diagnostics::Note(Pos pos, std::string message) { Add(Severity::Note, pos, std::move(message)); }

std::string Diagnostics::Format(const Diagnostic& d) const {
    std::string out;
    if (d.pos.file >= 0 && std::size_t(d.pos.file) < files_.size()) {
        out = files_[std::size_t(d.pos.file)] + ":";
        if (d.pos.line > 0) out += std::to_string(d.pos.line) + ":" + std::to_string(d.pos.column) + ":";
        out += " ";
    } else {
        out = "Brontal: ";
    }
    switch (d.severity) {
        case Severity::Error: out += "error: "; break;
        case Severity::Warning: out += "warning: "; break;
        case Severity::Note: out += "note: "; break;
    }
    return out + d.message;
}

void Diagnostics::Print(std::FILE* out) const {
    for (const Diagnostic& d : list_) std::fprintf(out, "%s\n", Format(d).c_str());
    if (dropped_) std::fprintf(out, "Brontal: ... and %zu more errors\n", dropped_);
    if (errors_) std::fprintf(out, "Brontal: %zu error%s; no script was written\n", errors_, errors_ == 1 ? "" : "s");
}

}  // namespace rv::brontal
