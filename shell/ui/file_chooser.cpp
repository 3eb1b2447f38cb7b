#include "shell/ui/file_chooser.h"

#include <wx/filedlg.h>
#include <wx/filename.h>

namespace {
FileChooser& Hook() {
    static FileChooser hook;
    return hook;
}
}  // namespace

void SetFileChooser(FileChooser chooser) { Hook() = std::move(chooser); }

std::optional<std::filesystem::path> ChooseFile(const FileChoice& choice, wxWindow* parent) {
    if (Hook()) return Hook()(choice, parent);
    long style = choice.save ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT : wxFD_OPEN;
    if (!choice.save && choice.mustExist) style |= wxFD_FILE_MUST_EXIST;
    const wxString wildcard = wxString::FromUTF8(choice.filterName + "|" + choice.filterPattern);
    const std::filesystem::path proposed(choice.proposedName);
    wxFileDialog dlg(parent, wxString::FromUTF8(choice.save ? "Save As" : "Open"), wxString::FromUTF8(proposed.parent_path().string()),
                     wxString::FromUTF8(proposed.filename().string()), wildcard, style);
    if (dlg.ShowModal() != wxID_OK) return std::nullopt;
    wxFileName name(dlg.GetPath());
    if (choice.save && !name.HasExt() && !choice.defaultExt.empty()) name.SetExt(wxString::FromUTF8(choice.defaultExt));
    return std::filesystem::path(name.GetFullPath().utf8_string());
}
