// The tests' answers to the file, print and print-setup dialogs while a walk
// runs every command for real: each ask is counted and cancelled. With the
// counts, a document's modified flag and title and the frame's title make
// the state the effect walk compares (menu_walk.h). Header-only.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <wx/docview.h>
#include <wx/toplevel.h>

#include "shell/ui/file_chooser.h"
#include "shell/ui/print_setup.h"
#include "tests/support/gui_harness.h"
#include "tests/support/menu_walk.h"

namespace testgui {

class DialogHooks {
public:
    DialogHooks() {
        SetFileChooser([this](const FileChoice&, wxWindow*) -> std::optional<std::filesystem::path> {
            ++asked;
            return std::nullopt;
        });
        SetPrintSetupRunner([this](wxPrintData&, wxWindow*) {
            ++asked;
            return false;
        });
        SetPrintRunner([this](wxWindow*, wxPrintout&, bool) { ++asked; });
    }
    ~DialogHooks() {
        SetFileChooser({});
        SetPrintSetupRunner({});
        SetPrintRunner({});
    }
    DialogHooks(const DialogHooks&) = delete;
    DialogHooks& operator=(const DialogHooks&) = delete;

    // The document's flag and title, the window's title and the asks so far;
    // `data` adds what the document holds beside its file (its overlays).
    std::function<std::string()> State(std::function<wxDocument*()> doc, wxTopLevelWindow& window,
                                       std::function<std::string()> data = {}) {
        return [this, doc, &window, data] {
            const wxDocument* d = doc();
            return (d ? std::to_string(d->IsModified()) + d->GetTitle().utf8_string() : std::string("-")) + "|" +
                   window.GetTitle().utf8_string() + "|" + std::to_string(asked) + "|" + (data ? data() : "");
        };
    }

    // The probe of a program's main window over its one document: the state
    // above, the view's picture, and Exit tried with changes to save (the
    // program asks, Cancel keeps it running).
    EffectProbe ProbeOf(wxTopLevelWindow& window, std::function<wxDocument*()> doc, std::function<wxWindow*()> view,
                        std::function<std::string()> data = {}) {
        EffectProbe probe;
        probe.state = State(doc, window, std::move(data));
        probe.activeView = std::move(view);
        probe.before = [doc](int id) {
            if (id != wxID_EXIT) return;
            if (wxDocument* d = doc()) d->Modify(true);
            SetBoxAnswer(wxCANCEL);
        };
        return probe;
    }

    int asked = 0;
};

}  // namespace testgui
