// Panefold: the script object bound to one layout file. It opens and closes
// the file's pages, runs them as a frame task (update once a frame, drawing in
// each pass) and keeps the event text of the last update for the script.
#pragma once

#include <cstdint>

#include "contract/script_object.h"
#include "layout/layout_services.h"
#include "layout/page_reader.h"
#include "layout/page_table.h"

namespace rv::layout {

class PanefoldObject final : public ScriptObject {
public:
    // `file` is the layout file's name (its first 31 bytes count); pages are
    // read from the folder "Layout" until SetFolder changes it.
    PanefoldObject(const LayoutServices& services, const char* file);
    PanefoldObject(const PanefoldObject&) = delete;
    PanefoldObject& operator=(const PanefoldObject&) = delete;

    // Closes every page, giving back its pictures and fonts.
    void ReleaseResources() override;
    void Update() override;
    void Draw() override;
    Value* CallMethod(Value* result, int32_t method, ArgumentList* args) override;
    // Some open, unlocked page is still in its opening transition.
    bool IsBusy() override { return table_.TransitionRunning(); }

    void OpenPage(int32_t id) { reader_.Open(id, folder_, file_); }
    const char* EventText() const { return event_; }
    const char* FileName() const { return file_; }
    const char* Folder() const { return folder_; }
    bool Hidden() const { return hidden_; }
    PageTable& Pages() { return table_; }

private:
    LayoutServices services_;
    PageTable table_;
    PageReader reader_{table_, services_};
    bool hidden_ = false;
    char folder_[256] = "Layout";
    char event_[256] = {};
    char file_[32] = {};
};

}  // namespace rv::layout
