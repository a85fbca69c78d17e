/*
 * Ties one layout file to its open pages and answers the script's numbered method calls.
 * CallMethod changes the page table, the folder or the hidden flag; Update and Draw then act on
 * that state once the frame task runs. The event text links the two sides: Update writes it and
 * GetEvent reads it later.
 */
#include "layout/panefold_object.h"

#include <cstring>

#include "layout/draw_step.h"
#include "layout/method_ids.h"
#include "layout/object_values.h"
#include "layout/update_step.h"

namespace rv::layout {

namespace {

int32_t IntegerArgument(ArgumentList* args, int32_t index) { return Argument(args, index).ToInteger(); }

// Copies at most size - 1 bytes and ends the text with a zero, so a 32-byte field keeps 31 bytes.
// The source must not be null, which is why the constructor replaces a null name with an empty
// text.
void CopyCut(char* to, std::size_t size, const char* from) {
    const std::size_t n = strnlen(from, size - 1);
    std::memcpy(to, from, n);
    to[n] = 0;
}

}  // namespace

PanefoldObject::PanefoldObject(const LayoutServices& services, const char* file) : services_(services) {
    CopyCut(file_, sizeof file_, file ? file : "");
}

void PanefoldObject::ReleaseResources() { table_.CloseAll(); }

void PanefoldObject::Update() {
    // While hidden the event text keeps what the last step left in it.
    if (hidden_) return;
    // An event lasts for one visible step. The text is cleared even when the table is locked or
    // has no pages, so an old click is not reported again.
    event_[0] = 0;
    if (table_.OpenCount() == 0) return;
    UpdatePages(table_, SamplePointer(services_), event_);
}

void PanefoldObject::Draw() {
    if (!hidden_) DrawPages(table_, services_);
}

Value* PanefoldObject::CallMethod(Value* result, int32_t method, ArgumentList* args) {
    // Nothing leaves the plug-in as an exception; a method that fails
    // answers Integer 0.
    *result = Value::Integer(0);
    try {
        switch (method) {
            // The answer stays Integer 0 whether or not the page could be opened.
            case kOpenPage: OpenPage(IntegerArgument(args, 0)); break;
            case kClosePage: {
                const int32_t id = IntegerArgument(args, 0);
                // A negative id closes all pages instead of looking for one.
                if (id < 0) table_.CloseAll();
                else table_.Close(id);
                break;
            }
            case kGetEvent: *result = Value::String(event_); break;
            case kLockPage: table_.SetLocked(true); break;
            case kUnLockPage: table_.SetLocked(false); break;
            case kGetValue:
                *result = GetObjectValue(table_, IntegerArgument(args, 0), IntegerArgument(args, 1),
                                         IntegerArgument(args, 2));
                break;
            case kSetValue:
                SetObjectValue(table_, services_, IntegerArgument(args, 0), IntegerArgument(args, 1),
                               Argument(args, 2), IntegerArgument(args, 3));
                break;
            // Only later OpenPage calls use the new folder; pages already open keep their
            // contents.
            case kSetFolder: {
                Value folder = Argument(args, 0);
                CopyCut(folder_, sizeof folder_, folder.ToText());
                break;
            }
            case kActive: *result = Value::Integer(table_.TransitionRunning() ? 1 : 0); break;
            case kSkip: table_.SkipTransitions(); break;
            case kShow: hidden_ = false; break;
            // Hiding stops both update and drawing but closes nothing. Transition counters stand
            // still meanwhile, so Active can go on answering 1 until the object is shown again or
            // the transitions are skipped.
            case kHide: hidden_ = true; break;
            default: break;  // CommandTxt and unknown ids
        }
    } catch (...) {
        *result = Value::Integer(0);
    }
    return result;
}

}  // namespace rv::layout
