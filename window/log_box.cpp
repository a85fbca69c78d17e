/*
 * Routes script calls to the shared log: opening needs a current main window, and text put while
 * the log is closed is dropped.
 */
#include "window/log_box.h"

#include "window/arguments.h"
#include "window/log_window.h"
#include "window/main_window.h"
#include "window/method_ids.h"
#include "window/module_state.h"

namespace rv::window {

Value* LogBox::CallMethod(Value* result, int32_t method, ArgumentList* args) {
    try {
        LogWindow& log = Log();
        switch (method) {
            case kOpen:
                // The log exists only beside a window object.
                if (MainWindow* main = Module().current; main && !log.IsOpen())
                    if (!log.Open(static_cast<SDL_Window*>(main->GetWindowHandle()))) return Answer(result, 0);
                break;
            case kPut:
                if (log.IsOpen()) {
                    Value text = Argument(args, 0);
                    log.Put(text.ToText());
                }
                break;
            default: break;
        }
    } catch (...) {
    }
    // Unknown methods, ignored calls and caught exceptions end here too, so 0 means just one
    // thing: log.Open returned false.
    return Answer(result, 1);
}

}  // namespace rv::window
