// CSVLOADER: reads a whole CSV resource and hands it to the script one line
// at a time, split into fields. The object is a frame task (registered at
// creation) whose Update and Draw do nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "contract/host_services.h"
#include "contract/script_object.h"
#include "csv/csv_text.h"

namespace rv::csv {

class CsvLoader final : public ScriptObject {
public:
    explicit CsvLoader(HostServices* host) : host_(host) {}
    // Frees the resource buffer, which the host's ReadResource allocated on
    // the process heap and this object owns.
    ~CsvLoader() override;
    CsvLoader(const CsvLoader&) = delete;
    CsvLoader& operator=(const CsvLoader&) = delete;

    Value* CallMethod(Value* result, int32_t method, ArgumentList* args) override;

private:
    int32_t Load(const char* name);
    int32_t SetLine(int64_t line);
    void Forget();

    HostServices* host_;
    void* buffer_ = nullptr;  // process heap; reused and grown by every Load
    bool loaded_ = false;     // false until a Load succeeds, and after one fails
    std::string_view data_;   // the loaded bytes, up to the first zero byte
    bool hasNext_ = false;
    std::size_t next_ = 0;    // start of the line behind the current one
    int32_t lineNumber_ = kNoLine;
    std::string lineText_;
    std::vector<FieldSpan> fields_;  // spans of lineText_

    // The line number before the first line is read: higher than any line a
    // Load reads first, so SetLine(0) always starts from the top.
    static constexpr int32_t kNoLine = 99;
};

}  // namespace rv::csv
