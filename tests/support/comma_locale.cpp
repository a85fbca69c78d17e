/*
 * Puts the whole process under a locale whose decimal point is a comma for as long as the object
 * lives. The constructor tries the installed locale first, then builds one with localedef in a
 * temporary folder, and ends with either the active flag set or a reason stored. The destructor
 * returns to the "C" locale and removes the folder if one was made.
 */
#include "tests/support/comma_locale.h"

#include <locale.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

extern char** environ;

namespace rv::test {

namespace {

constexpr const char* kLocale = "de_DE.UTF-8";

bool CommaInEffect() { return std::strcmp(localeconv()->decimal_point, ",") == 0; }

}  // namespace

CommaDecimalLocale::CommaDecimalLocale() {
    if (!setlocale(LC_ALL, kLocale)) {
        std::string base = std::filesystem::temp_directory_path().string() + "/rv-locale-XXXXXX";
        if (!mkdtemp(base.data())) {
            problem_ = "no temporary folder for the locale";
            return;
        }
        folder_ = base;
        std::string target = folder_ + "/" + kLocale;
        char* argv[] = {const_cast<char*>("localedef"), const_cast<char*>("-i"), const_cast<char*>("de_DE"),
                        const_cast<char*>("-f"), const_cast<char*>("UTF-8"), target.data(), nullptr};
        pid_t pid;
        int status = -1;
        if (posix_spawnp(&pid, "localedef", nullptr, nullptr, argv, environ) == 0) waitpid(pid, &status, 0);
        // The C library searches LOCPATH for locales, so it must be set before the second
        // setlocale, whose result also tells whether localedef worked.
        setenv("LOCPATH", folder_.c_str(), 1);
        if (!setlocale(LC_ALL, kLocale)) {
            problem_ = "the de_DE locale is neither installed nor can localedef make it (package locales)";
            return;
        }
    }
    active_ = CommaInEffect();
    if (!active_) problem_ = "de_DE.UTF-8 does not use a decimal comma here";
}

CommaDecimalLocale::~CommaDecimalLocale() {
    setlocale(LC_ALL, "C");
    if (!folder_.empty()) {
        unsetenv("LOCPATH");
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
}

}  // namespace rv::test
