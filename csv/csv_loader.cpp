#include "csv/csv_loader.h"

#include <cstring>

#include "csv/method_ids.h"
#include "platform/heap.h"
#include "platform/message.h"

namespace rv::csv {

namespace {

Value StringOfBytes(std::string_view bytes) {
    Value v = Value::String("");
    std::memcpy(v.text, bytes.data(), bytes.size() < kMaxTextBytes ? bytes.size() : kMaxTextBytes);
    return v;
}

}  // namespace

CsvLoader::~CsvLoader() { platform::HeapFree(buffer_); }

void CsvLoader::Forget() {
    loaded_ = false;
    data_ = {};
    hasNext_ = false;
    lineText_.clear();
    fields_.clear();
}

int32_t CsvLoader::Load(const char* name) {
    lineNumber_ = kNoLine;
    if (!host_->ReadResource(name, &buffer_)) {
        // A failed Load leaves the object as if nothing had been read: the
        // earlier file's lines are gone, Next and SetLine answer 0, CheckEnd
        // answers 1 and there are no fields.
        Forget();
        platform::ShowMessageCp932(name, "csv not found.");
        return 0;
    }
    // The data ends at its first zero byte. A resource that fills its buffer
    // exactly has none, so the buffer's own size bounds the data as well.
    const char* bytes = static_cast<const char*>(buffer_);
    std::size_t size = platform::HeapSize(buffer_);
    const void* zero = std::memchr(bytes, 0, size);
    data_ = std::string_view(bytes, zero ? std::size_t(static_cast<const char*>(zero) - bytes) : size);
    loaded_ = true;
    hasNext_ = true;
    next_ = 0;
    return SetLine(0);
}

int32_t CsvLoader::SetLine(int64_t line) {
    if (!loaded_) return 0;
    // Line -1 is the place before the first line: a jump there rewinds the
    // walk and reads nothing, and the line number becomes -1 so that Next
    // and later jumps count from the top. Lower numbers are no move at all.
    if (line < -1) return 0;
    int64_t steps = line - lineNumber_;
    if (steps < 0) {
        // Backwards: walk again from the top of the data.
        hasNext_ = true;
        next_ = 0;
        steps = line + 1;
        if (steps == 0) lineNumber_ = -1;
    }
    if (steps == 0) return 1;
    if (!hasNext_ || line > INT32_MAX) return 0;

    Line target{};
    std::size_t at = next_;
    for (int64_t i = 0; i < steps; ++i) {
        // A line that ended at the end of the data leaves `at` there too.
        if (!ReadLine(data_, at, &target)) {
            hasNext_ = false;
            return 0;
        }
        at = target.next;
    }
    // Built aside first, so a failure leaves the current line whole.
    std::string text(target.text);
    std::vector<FieldSpan> fields = SplitFields(text);
    lineText_.swap(text);
    fields_.swap(fields);
    hasNext_ = !target.last;
    next_ = target.next;
    lineNumber_ = int32_t(line);
    return 1;
}

Value* CsvLoader::CallMethod(Value* result, int32_t method, ArgumentList* args) {
    // Nothing may leave the plug-in as an exception; a method that fails
    // answers Integer 0. A method that needs an argument and has none answers
    // Integer 0 and does nothing.
    try {
        bool hasArgument = args && args->Count() >= 1;
        switch (method) {
            case kLoad: {
                Value name = Argument(args, 0);
                *result = Value::Integer(hasArgument ? Load(name.ToText()) : 0);
                break;
            }
            case kNext: *result = Value::Integer(SetLine(int64_t(lineNumber_) + 1)); break;
            case kGet: {
                int32_t index = hasArgument ? Argument(args, 0).ToInteger() : -1;
                if (index >= 0 && std::size_t(index) < fields_.size()) {
                    const FieldSpan& f = fields_[std::size_t(index)];
                    *result = StringOfBytes(std::string_view(lineText_).substr(f.offset, f.size));
                } else {
                    *result = Value::Integer(0);
                }
                break;
            }
            case kSetLine:
                *result = Value::Integer(hasArgument ? SetLine(Argument(args, 0).ToInteger()) : 0);
                break;
            case kCheckEnd: *result = Value::Integer(hasNext_ ? 0 : 1); break;
            case kWordCount: *result = Value::Integer(int32_t(fields_.size())); break;
            default: *result = Value::Integer(0); break;
        }
    } catch (...) {
        *result = Value::Integer(0);
    }
    return result;
}

}  // namespace rv::csv
