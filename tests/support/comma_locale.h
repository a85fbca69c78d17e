// A locale whose decimal point is a comma, set for the life of the object, as
// a plug-in that calls setlocale would leave it. Where the system has no such
// locale installed, one is generated with localedef into a temporary folder.
#pragma once

#include <string>

namespace rv::test {

class CommaDecimalLocale {
public:
    CommaDecimalLocale();
    ~CommaDecimalLocale();
    CommaDecimalLocale(const CommaDecimalLocale&) = delete;
    CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

    // True when the comma locale is in effect; otherwise Problem says why.
    bool Active() const { return active_; }
    const std::string& Problem() const { return problem_; }

private:
    bool active_ = false;
    std::string problem_;
    std::string folder_;
};

}  // namespace rv::test
