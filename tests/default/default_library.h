// Default.rvl loaded from the build's PlugIn folder, as the player loads it,
// with a recording host, and helpers that create objects and call methods
// through its exports.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "contract/exports.h"
#include "contract/script_object.h"
#include "contract/tables.h"
#include "platform/library.h"
#include "tests/support/fake_host.h"
#include "tests/support/values.h"

namespace rv::test {

class DefaultLibrary {
public:
    // Loaded once for the test program and never unloaded, so objects and the
    // random state behave as in one run.
    static DefaultLibrary& Get() {
        static DefaultLibrary library;
        return library;
    }

    void* Export(int number) const { return library_ ? platform::FindExport(library_, number) : nullptr; }

    std::unique_ptr<ScriptObject> Create(int32_t classId, Args args = {}) const {
        auto create = reinterpret_cast<CreateObjectExport>(Export(4));
        return std::unique_ptr<ScriptObject>(create ? create(classId, &args) : nullptr);
    }

    FakeHost host;

private:
    DefaultLibrary() : library_(platform::LoadLibrary(RV_BIN_DIR "/PlugIn/Default.rvl")) {
        if (auto setHost = reinterpret_cast<SetHostExport>(Export(1))) setHost(&host);
    }
    void* library_;
};


// Class ids and method ids as a compiled script carries them.
constexpr int32_t kSystem = 100, kDataList = 101;
constexpr int32_t kRandom = 100, kOpenExe = 101, kTextOmitted = 102, kGetTextLength = 103, kGetFileType = 104,
                  kCheckFile = 105, kCompChar = 106, kShiftChar = 107, kGetDate = 108;
constexpr int32_t kPush = 200, kSize = 201, kGet = 202, kClear = 203;

inline testing::AssertionResult IsInteger(const Value& v, int32_t n) {
    if (v.type == kInteger && v.integer == n) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "expected Integer " << n << ", got type " << v.type << " ("
                                       << (v.type == kString ? std::string(v.text) : std::to_string(v.integer)) << ")";
}

inline testing::AssertionResult IsString(const Value& v, const std::string& text) {
    if (v.type == kString && text == v.text) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "expected String \"" << text << "\", got type " << v.type << " ("
                                       << (v.type == kString ? std::string(v.text) : std::to_string(v.integer)) << ")";
}

}  // namespace rv::test
