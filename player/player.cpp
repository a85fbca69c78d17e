/*
 * Runs one game from start-up to shutdown: plug-ins are loaded and given this object as their
 * host, the script image is attached to the machine and the object binding, and then frames repeat
 * until the quit flag is set. A frame updates the tasks, draws them unless drawing is skipped,
 * steps the script until it waits, runs replay checkpoints and paces itself. Host calls act on the
 * run by changing state_, tasks_ or framePeriod_, which the loop reads again. MainLoop needs a
 * successful StartUp; ShutDown follows in either case.
 */
#include "player/player.h"

#include <algorithm>
#include <cstdint>

#include "contract/graphics_service.h"
#include "contract/window_service.h"
#include "platform/library.h"
#include "player/state_files.h"

namespace rv::player {

namespace {

// The plug-in whose service holds the screen.
constexpr const char* kGraphicsPlugin = "Pixmoor.rvl";

}  // namespace

// The machine works on state_ and the binding on the machine, so their declaration order in the
// class matters: members are built in that order and destroyed in the reverse one.
Player::Player(void* instance, TextCallback callback)
    : instance_(instance), callback_(callback), machine_(state_, *this), objects_(*this, machine_) {}

Player::~Player() = default;

int32_t Player::Run() {
    if (StartUp()) MainLoop();
    // Finish decides the outcome from the frame the run stopped in, even when start-up failed
    // after the recording was loaded. Without a replay the outcome set by StartUp stands.
    if (replay_) outcome_ = replay_->Finish(frame_);
    ShutDown();
    return outcome_;
}

// Start-up stops silently at the first missing piece; the quit flag then stays
// set and the main loop ends in its first frame.
bool Player::StartUp() {
    state_.result = Value::Zero();
    state_.quit = true;
    state_.waitCount = 0;
    fps_ = 0;
    framePeriod_ = 50;
    frame_ = 0;
    replay_.reset();
    outcome_ = kRunPassed;
    // A recording that cannot be replayed stops the run before anything starts.
    if (auto settings = ReplaySettingsFromEnvironment()) {
        auto replay = std::make_unique<Replay>(std::move(*settings));
        if (!replay->Load()) {
            outcome_ = kRunReplayUnusable;
            return false;
        }
        // Kept only once loaded: Run takes the outcome from an existing replay, which would
        // otherwise replace kRunReplayUnusable.
        replay_ = std::move(replay);
    }

    managerLibrary_ = platform::LoadLibrary("Hubrel.rvl");
    if (!managerLibrary_) return false;
    auto getLoader = reinterpret_cast<GetLoaderExport>(platform::FindExport(managerLibrary_, 1));
    loader_ = getLoader ? getLoader() : nullptr;
    if (!loader_ || !loader_->LoadAll()) return false;

    ModuleHandle const* begin;
    ModuleHandle const* end;
    loader_->ModulesBegin(&begin);
    loader_->ModulesEnd(&end);
    // Plug-ins receive their host before the script image is loaded, so it is in place when the
    // first script statement runs. One without export 1 is passed over.
    for (ModuleHandle const* m = begin; m != end; ++m)
        if (auto setHost = reinterpret_cast<SetHostExport>(platform::FindExport(*m, 1))) setHost(this);
    if (ModuleHandle window = loader_->FindModule("Window.rvl")) {
        windowService_ = reinterpret_cast<ServiceExport>(platform::FindExport(window, 100));
        auto count = reinterpret_cast<ServiceOperationCountExport>(platform::FindExport(window, 101));
        // With no export 101, or fewer than 21 operations, this is false and PumpWaiting does not
        // call WaitMessage.
        windowWaits_ = count && count() >= 21;
    }

    if (LoadScriptImage(kScriptFile, &image_) != LoadStatus::Loaded) {
        image_.reset();
        return false;
    }
    machine_.Attach(image_.get());
    objects_.Attach(image_.get(), loader_);
    store_.MountPacks();
    // Cleared last, so every earlier return leaves the flag set.
    state_.quit = false;
    return true;
}

void Player::MainLoop() {
    for (;;) {
        tasks_.UpdatePass(state_.quit);
        if (state_.quit) return;
        if (!drawSkipped_) {
            for (int pass = 0; pass < 2; ++pass) {
                tasks_.DrawPass(state_.quit);
                if (state_.quit) return;
            }
        }
        RunScriptSlice();
        // A replay's checkpoints see the frame as its script slice left it.
        if (replay_ && replay_->AtFrameEnd(frame_, *image_, *this)) state_.quit = true;
        if (state_.quit) return;
        // The frame that sets the wait counts as its first: a wait of 3 set in frame 10 falls to
        // 2, 1 and 0 at the ends of frames 10, 11 and 12, and the script goes on in frame 13.
        if (state_.waitCount > 0) --state_.waitCount;
        PaceFrame(framePeriod_, &fps_, &drawSkipped_, *this);
        // A quit returns before this, so frame_ still names the frame the run ended in when Finish
        // compares it with the recording's end.
        ++frame_;
    }
}

void Player::RunScriptSlice() {
    while (state_.waitCount == 0) {
        machine_.Step();
        if (state_.quit) return;
        // The String is replaced by Integer 0 once delivered; left in place, it would be sent
        // again after the next step.
        if (callback_ && state_.result.type == kString) {
            callback_(state_.result.text);
            state_.result = Value::Integer(0);
        }
    }
}

// The window service may appear at any frame (when the script creates its
// window), so it is asked for at every step; the export itself is looked up once.
WindowService* Player::Window() const {
    return windowService_ ? static_cast<WindowService*>(windowService_()) : nullptr;
}

bool Player::Pump() {
    WindowService* window = Window();
    if (!window) return false;
    window->PumpMessage();
    return true;
}

bool Player::PumpWaiting(uint32_t ms) {
    WindowService* window = windowWaits_ ? Window() : nullptr;
    if (!window) return false;
    // Clamped before the cast, so that 0xFFFFFFFF becomes 2147483647 and not a negative wait.
    window->WaitMessage(int32_t(std::min<uint32_t>(ms, INT32_MAX)));
    return true;
}

// The back buffer as the graphics plug-in's service gives it, reached as
// plug-ins reach it. The window shows it opaque, whatever its alpha says.
ScreenRead Player::ReadScreen(platform::ArgbPicture* screen) {
    auto* graphics = static_cast<GraphicsService*>(CallPluginExport(kGraphicsPlugin, 100));
    if (!graphics)
        return loader_ && loader_->FindModule(kGraphicsPlugin) ? ScreenRead::NoBackBuffer
                                                               : ScreenRead::NoGraphicsPlugin;
    DeviceSurface* back = graphics->GetBackBuffer();
    const int32_t width = back ? back->GetWidth() : 0, height = back ? back->GetHeight() : 0;
    if (width <= 0 || height <= 0) return ScreenRead::NoBackBuffer;
    screen->width = width;
    screen->height = height;
    // Both factors are widened first, so the product is not computed in 32 bits.
    screen->pixels.assign(std::size_t(width) * std::size_t(height), 0);
    // The second argument is the row length in bytes: a screen 640 pixels wide passes 2560.
    if (!back->ReadPixels(screen->pixels.data(), width * 4)) return ScreenRead::Unreadable;
    // Sets only the alpha byte, 0x00123456 becoming 0xFF123456. The replay's comparison looks at
    // alpha too, so stray values there would count as differences.
    for (uint32_t& pixel : screen->pixels) pixel |= 0xFF000000u;
    return ScreenRead::Read;
}

void Player::ShutDown() {
    // Tasks and objects go while the loader and its library are still there. Only then is the
    // library freed and the pointers obtained through it cleared; the image is released after the
    // machine and the binding have let go of it.
    tasks_.Clear();
    objects_.DestroyAll();
    windowService_ = nullptr;
    windowWaits_ = false;
    if (managerLibrary_) platform::FreeLibrary(managerLibrary_);
    managerLibrary_ = nullptr;
    loader_ = nullptr;
    machine_.Attach(nullptr);
    objects_.Attach(nullptr, nullptr);
    image_.reset();
}

void Player::RequestQuit() { state_.quit = true; }

void* Player::GetInstance() { return instance_; }

ScriptObject* Player::AddFrameTask(ScriptObject* task, int32_t priority) {
    if (task) tasks_.Add(task, priority);
    return task;
}

// The task leaves the list before it is released and destroyed, so nothing
// that runs meanwhile can reach a destroyed object through the list.
ScriptObject* Player::RemoveFrameTask(ScriptObject* task) {
    // The result tells the caller what is left of its pointer: the task itself when it was not in
    // the list and so was not destroyed, null when it was.
    if (!task || !tasks_.Remove(task)) return task;
    objects_.Destroy(task);
    return nullptr;
}

void Player::SetFrameTaskPriority(ScriptObject* task, int32_t priority) { tasks_.SetPriority(task, priority); }

void* Player::CallPluginExport(const char* file, int32_t number) {
    // There is no loader before start-up has found one or after shutdown, and both cases give null
    // like a missing export.
    if (!loader_) return nullptr;
    ModuleHandle module = loader_->FindModule(file);
    auto entry = reinterpret_cast<ServiceExport>(platform::FindExport(module, number));
    return entry ? entry() : nullptr;
}

void* Player::ReadResource(const char* name, void** buffer) { return store_.ReadResource(name, buffer); }
void* Player::ReadResourceShared(const char* name) { return store_.ReadResourceShared(name); }
uint32_t Player::GetResourceSize(const char* name) { return store_.GetResourceSize(name); }
void* Player::ReadResourceSized(const char* name, void** buffer, uint32_t* size) {
    // The store writes to *size before it checks anything else, so a null pointer has to stop
    // here.
    if (!size) return nullptr;
    return store_.ReadResourceSized(name, buffer, size);
}
int32_t Player::GetFps() { return fps_; }
void Player::SetFramePeriod(int32_t period) { framePeriod_ = period; }
bool Player::IsDrawSkipped() { return drawSkipped_; }
int32_t Player::GetScriptPosition() { return machine_.Position(); }

void Player::JumpToLabel(const char* label) {
    // The machine has a script to move in only while an image is loaded; without one the call does
    // nothing.
    if (image_ && label) machine_.JumpToLabel(label);
}

void Player::SetScriptPosition(int32_t position) {
    if (image_) machine_.SetPosition(position);
}

void Player::SetWaitFrames(int32_t frames) { state_.waitCount = frames; }

// Loading and saving take the same path as the machine's own state statements, so the image check
// in RunStateStatement covers both.
void Player::LoadVariables(const char* file) { RunStateStatement(27, file); }
void Player::SaveVariables(const char* file) { RunStateStatement(26, file); }
int32_t Player::GetFrameNumber() { return frame_; }

void Player::RunCallSequence(int32_t first, Value* result) { objects_.RunCallSequence(first, result); }

void Player::RunStateStatement(int32_t opcode, const char* file) {
    if (image_) RunStateFileStatement(opcode, file, *image_, objects_);
}
void Player::DeleteObjects(int32_t kind, int32_t value) { objects_.Delete(kind, value); }

}  // namespace rv::player
