// Probe.rvl: a plug-in for whole-run tests of the player. It reaches the
// player only through the host it is given, as every plug-in does.
//
// Export 100 hands out an address that differs in every copy of the library,
// so a test can tell copies apart. SetHost appends "SetHost" to the file named
// by PROBE_LOG (when set), so a test can see that the host arrived before the
// script was loaded.
//
// Class 100 "Probe": a frame task (priority = argument 0, default 50) whose
// methods report and steer what the host does:
//   1 updates so far          2 draws so far           3 IsDrawSkipped
//   4 SetFrameTaskPriority(own, arg 0)                  5 GetFps
//   6 at the next Update: JumpToLabel(arg 0)            7 at the next Update: SetWaitFrames(arg 0)
//   8 at the next Update: RemoveFrameTask(own)          9 ReadResourceShared(arg 0) as text, or 0
//   10 keep arg 0 as save data (text)                   11 the save data, as text
//   12 RemoveFrameTask(own) right now (from inside the call)
//   13 the arguments joined with "|" (nested-list tests)
//   14 the constructor argument count
//   15 GetResourceSize(arg 0)                            16 ObjectId
//   17 sleeps arg 0 ms (work that overruns a frame on the virtual clock)
//   18 the millisecond clock                             19 the update log (then cleared)
//   20 AddFrameTask(own, arg 0) once more
//   21 1 when CallPluginExport(arg 0, 100) hands out this copy's marker, else 0
// Export 3 names every method (see the method table) for compiled scripts.
// Constructor arguments: priority (default 50), then a name; a named probe
// writes its name into the module's update log at every Update.
// Class 101 "Plain": not a frame task; method 1 answers its ObjectId, 2 the
// text of argument 0. Any other class id: null (a failed creation).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "contract/exports.h"
#include "contract/host_services.h"
#include "contract/tables.h"
#include "platform/clock.h"
#include "tests/plugins/probe_methods.h"

namespace {

namespace probe = rv::test::probe;

rv::HostServices* host = nullptr;
int marker;
std::string updateLog;

void Log(const char* what) {
    if (const char* log = std::getenv("PROBE_LOG")) {
        if (FILE* f = std::fopen(log, "a")) {
            std::fprintf(f, "%s\n", what);
            std::fclose(f);
        }
    }
}

std::string Text(rv::ArgumentList* args, int32_t i) {
    rv::Value v;
    args->Get(&v, i);
    return v.ToText();
}

int32_t Int(rv::ArgumentList* args, int32_t i) {
    rv::Value v;
    args->Get(&v, i);
    return v.ToInteger();
}

class Probe : public rv::ScriptObject {
public:
    Probe(int32_t argumentCount, std::string name) : argumentCount_(argumentCount), name_(std::move(name)) {}
    ~Probe() override { Log("Probe destroyed"); }
    void ReleaseResources() override { Log("Probe released"); }
    void Update() override {
        ++updates_;
        if (!name_.empty()) updateLog += name_ + " ";
        if (!jumpTo_.empty()) {
            std::string label = jumpTo_;
            jumpTo_.clear();
            host->JumpToLabel(label.c_str());
        }
        if (setWait_) {
            setWait_ = false;
            host->SetWaitFrames(waitFrames_);
        }
        if (removeSelf_) host->RemoveFrameTask(this);  // must be the last use of this
    }
    void Draw() override { ++draws_; }
    rv::Value* CallMethod(rv::Value* r, int32_t method, rv::ArgumentList* args) override {
        switch (method) {
            case probe::Updates: *r = rv::Value::Integer(updates_); break;
            case probe::Draws: *r = rv::Value::Integer(draws_); break;
            case probe::DrawSkipped: *r = rv::Value::Integer(host->IsDrawSkipped() ? 1 : 0); break;
            case probe::SetPriority: host->SetFrameTaskPriority(this, Int(args, 0)); *r = rv::Value::Integer(1); break;
            case probe::Fps: *r = rv::Value::Integer(host->GetFps()); break;
            case probe::JumpAtUpdate: jumpTo_ = Text(args, 0); *r = rv::Value::Integer(1); break;
            case probe::WaitAtUpdate: setWait_ = true; waitFrames_ = Int(args, 0); *r = rv::Value::Integer(1); break;
            case probe::RemoveAtUpdate: removeSelf_ = true; *r = rv::Value::Integer(1); break;
            case probe::ReadShared: {
                const char* data = static_cast<const char*>(host->ReadResourceShared(Text(args, 0).c_str()));
                *r = data ? rv::Value::String(data) : rv::Value::Integer(0);
                break;
            }
            case probe::KeepSave: save_ = Text(args, 0); *r = rv::Value::Integer(1); break;
            case probe::Saved: *r = rv::Value::String(save_.c_str()); break;
            case probe::RemoveNow: *r = rv::Value::Integer(host->RemoveFrameTask(this) ? 0 : 1); return r;
            case probe::Join: {
                std::string joined;
                for (int32_t i = 0; i < args->Count(); ++i) joined += (i ? "|" : "") + Text(args, i);
                *r = rv::Value::String(joined.c_str());
                break;
            }
            case probe::ArgumentCount: *r = rv::Value::Integer(argumentCount_); break;
            case probe::ResourceSize: *r = rv::Value::Integer(int32_t(host->GetResourceSize(Text(args, 0).c_str()))); break;
            case probe::Id: *r = rv::Value::Integer(ObjectId); break;
            case probe::SleepMs: rv::platform::Sleep(uint32_t(Int(args, 0))); *r = rv::Value::Integer(1); break;
            case probe::Clock: *r = rv::Value::Integer(int32_t(rv::platform::NowMs())); break;
            case probe::UpdateLog: *r = rv::Value::String(updateLog.c_str()); updateLog.clear(); break;
            case probe::AddAgain: host->AddFrameTask(this, Int(args, 0)); *r = rv::Value::Integer(1); break;
            case probe::FrameNumber: *r = rv::Value::Integer(host->GetFrameNumber()); break;
            case probe::FindsItself: *r = rv::Value::Integer(host->CallPluginExport(Text(args, 0).c_str(), 100) == &marker); break;
            default: *r = rv::Value::Integer(0); break;
        }
        return r;
    }
    void GetSaveData(void** data, int32_t* size) override {
        if (save_.empty()) return;
        *data = save_.data();
        *size = int32_t(save_.size());
    }
    void SetSaveData(const void* data, int32_t size) override {
        save_.assign(static_cast<const char*>(data), std::size_t(size));
    }

private:
    int32_t argumentCount_;
    std::string name_;
    int32_t updates_ = 0, draws_ = 0;
    std::string jumpTo_;
    bool setWait_ = false;
    int32_t waitFrames_ = 0;
    bool removeSelf_ = false;
    std::string save_;
};

class Plain : public rv::ScriptObject {
public:
    rv::Value* CallMethod(rv::Value* r, int32_t method, rv::ArgumentList* args) override {
        *r = method == probe::PlainId     ? rv::Value::Integer(ObjectId)
             : method == probe::PlainText ? rv::Value::String(Text(args, 0).c_str())
                                          : rv::Value::Integer(0);
        return r;
    }
};

const rv::NameIdRecord classes[] = {{"Probe", probe::kProbe}, {"Plain", probe::kPlain}, {nullptr, 0}};

// Names for compiled scripts. Plain reads ids 1 and 2 its own way, under
// names of its own.
const rv::NameIdRecord methods[] = {
    {"Updates", probe::Updates}, {"Draws", probe::Draws}, {"DrawSkipped", probe::DrawSkipped},
    {"SetPriority", probe::SetPriority}, {"Fps", probe::Fps}, {"JumpAtUpdate", probe::JumpAtUpdate},
    {"WaitAtUpdate", probe::WaitAtUpdate}, {"RemoveAtUpdate", probe::RemoveAtUpdate}, {"ReadShared", probe::ReadShared},
    {"KeepSave", probe::KeepSave}, {"Saved", probe::Saved}, {"RemoveNow", probe::RemoveNow},
    {"Join", probe::Join}, {"ArgumentCount", probe::ArgumentCount}, {"ResourceSize", probe::ResourceSize},
    {"Id", probe::Id}, {"SleepMs", probe::SleepMs}, {"Clock", probe::Clock},
    {"UpdateLog", probe::UpdateLog}, {"AddAgain", probe::AddAgain}, {"FindsItself", probe::FindsItself},
    {"ObjectNumber", probe::PlainId}, {"Echo", probe::PlainText}, {nullptr, 0}};

}  // namespace

RVL_EXPORT(void, 1)(rv::HostServices* h) {
    host = h;
    Log("SetHost");
}

RVL_EXPORT(const rv::NameIdRecord*, 2)() { return classes; }
RVL_EXPORT(const rv::NameIdRecord*, 3)() { return methods; }

RVL_EXPORT(rv::ScriptObject*, 4)(int32_t classId, rv::ArgumentList* args) {
    try {
        if (classId == probe::kProbe) {
            int32_t priority = args->Count() > 0 ? Int(args, 0) : 50;
            std::string name = args->Count() > 1 ? Text(args, 1) : std::string();
            return host->AddFrameTask(new Probe(args->Count(), name), priority);
        }
        if (classId == probe::kPlain) return new Plain;
    } catch (...) {
    }
    return nullptr;
}

RVL_EXPORT(void*, 100)() { return &marker; }
