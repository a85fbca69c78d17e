/*
 * Runs compiled scripts on the real machine: Load attaches an image to the machine and the object
 * binding, and Run then alternates frame-task updates with script statements. Host calls made from
 * inside a method change the same MachineState that Run tests, so a wait or a quit takes effect
 * right after the statement that asked for it. The plug-in finds its host through one pointer per
 * program, so it serves the player constructed last, and destroying a player clears it.
 */
#include "fuzz/stand_in_player.h"

#include "contract/exports.h"
#include "fuzz/targets.h"
#include "platform/library.h"
#include "player/opcodes.h"
#include "player/state_files.h"

namespace rv::fuzz {

StandInPlayer::StandInPlayer(bool stateFiles)
    : stateFiles_(stateFiles), module_(platform::ProgramModule()), machine_(state_, *this), objects_(*this, machine_) {
    // The stand-in plug-in gets its host through export 1, as every plug-in does.
    // Without it every creation would fail and the targets would test little.
    auto setHost = reinterpret_cast<SetHostExport>(platform::FindExport(module_, 1));
    Require(setHost && platform::FindExport(module_, 4),
            "the program does not export the stand-in plug-in (ENABLE_EXPORTS)");
    setHost(this);
}

StandInPlayer::~StandInPlayer() {
    // The list is emptied first so that it holds no pointers to objects DestroyAll deletes; the
    // host pointer is cleared only once they are gone.
    tasks_.Clear();
    objects_.DestroyAll();
    if (auto setHost = reinterpret_cast<SetHostExport>(platform::FindExport(module_, 1))) setHost(nullptr);
    platform::FreeLibrary(module_);
}

bool StandInPlayer::Load(const uint8_t* file, std::size_t size) {
    if (player::ReadScriptImage(file, size, &image_) != player::LoadStatus::Loaded) return false;
    machine_.Attach(image_.get());
    objects_.Attach(image_.get(), this);
    state_ = player::MachineState{};
    state_.quit = false;
    return true;
}

void StandInPlayer::Run(int maxFrames, int maxStatements) {
    if (!image_) return;
    int64_t work = 4 * player::Machine::kEvaluationBudget;
    int statements = 0;
    for (frame_ = 0; frame_ < maxFrames && !state_.quit; ++frame_) {
        tasks_.UpdatePass(state_.quit);
        while (!state_.quit && state_.waitCount == 0) {
            // With a limit of 1000, the statement that would be number 1001 ends the whole run,
            // not just the frame.
            if (statements++ >= maxStatements || work <= 0) return;
            machine_.Step();
            work -= player::Machine::kEvaluationBudget - machine_.BudgetLeft();
        }
        // The frame that sets a wait counts too: a wait of 2 set in frame 5 reaches 0 at the end
        // of frame 6, and statements resume in frame 7.
        if (state_.waitCount > 0) --state_.waitCount;
    }
}

ScriptObject* StandInPlayer::AddFrameTask(ScriptObject* task, int32_t priority) {
    if (task) tasks_.Add(task, priority);
    return task;
}

ScriptObject* StandInPlayer::RemoveFrameTask(ScriptObject* task) {
    // A task that is not on the list comes back undestroyed, still the caller's.
    if (!task || !tasks_.Remove(task)) return task;
    objects_.Destroy(task);
    return nullptr;
}

void StandInPlayer::JumpToLabel(const char* label) {
    if (image_ && label) machine_.JumpToLabel(label);
}

void StandInPlayer::LoadVariables(const char* file) { RunStateStatement(player::op::LoadVariables, file); }
void StandInPlayer::SaveVariables(const char* file) { RunStateStatement(player::op::SaveVariables, file); }

void StandInPlayer::RunStateStatement(int32_t opcode, const char* file) {
    if (stateFiles_ && image_) player::RunStateFileStatement(opcode, file, *image_, objects_);
}

}  // namespace rv::fuzz
