/*
 * Answers a request for a file with a path, from the replacement function if one is set and
 * otherwise from a wxFileDialog. ChooseFile records the folder of each answer, and
 * FileDialogFolder reads it back for the next dialog.
 */
#include "shell/ui/file_chooser.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/utils.h>

namespace {
FileChooser& Hook() {
    static FileChooser hook;
    return hook;
}

std::filesystem::path& LastFolder() {
    static std::filesystem::path folder;
    return folder;
}

std::optional<std::filesystem::path> RunDialog(const FileChoice& choice, wxWindow* parent) {
    long style = choice.save ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT : wxFD_OPEN;
    if (!choice.save && choice.mustExist) style |= wxFD_FILE_MUST_EXIST;
    const wxString wildcard = wxString::FromUTF8(choice.filterName + "|" + choice.filterPattern);
    const std::filesystem::path proposed(choice.proposedName);
    wxFileDialog dlg(parent, wxString::FromUTF8(choice.save ? "Save As" : "Open"), wxString::FromUTF8(FileDialogFolder(choice).string()),
                     wxString::FromUTF8(proposed.filename().string()), wildcard, style);
    if (dlg.ShowModal() != wxID_OK) return std::nullopt;
    wxFileName name(dlg.GetPath());
    // With defaultExt "pir", a typed "a" becomes "a.pir", while "a.txt" stays as it is.
    if (choice.save && !name.HasExt() && !choice.defaultExt.empty()) name.SetExt(wxString::FromUTF8(choice.defaultExt));
    return std::filesystem::path(name.GetFullPath().utf8_string());
}
}  // namespace

void SetFileChooser(FileChooser chooser) {
    // Clearing happens only for a real replacement, so restoring the dialogs keeps the folder.
    if (chooser) LastFolder().clear();
    Hook() = std::move(chooser);
}

std::filesystem::path FileDialogFolder(const FileChoice& choice) {
    const std::filesystem::path beside = std::filesystem::path(choice.proposedName).parent_path();
    // If the last folder is /home/u, "/data/a.pir" starts in /data, "sub/a.pir" in /home/u/sub and
    // "a.pir" in /home/u.
    if (beside.is_absolute()) return beside;
    const std::filesystem::path last =
        LastFolder().empty() ? std::filesystem::path(wxGetHomeDir().utf8_string()) : LastFolder();
    return beside.empty() ? last : last / beside;
}

void NoteFileDialogChoice(const std::filesystem::path& file) {
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::absolute(file, ec).parent_path();
    // A path that cannot be made absolute leaves the remembered folder unchanged.
    if (!ec && !folder.empty()) LastFolder() = folder;
}

std::optional<std::filesystem::path> ChooseFile(const FileChoice& choice, wxWindow* parent) {
    auto chosen = Hook() ? Hook()(choice, parent) : RunDialog(choice, parent);
    if (chosen) NoteFileDialogChoice(*chosen);
    return chosen;
}
