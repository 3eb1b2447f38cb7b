// The open and save file dialogs of commands, behind one replaceable
// function, so tests can answer them with a path.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

class wxWindow;

struct FileChoice {
    bool save = false;           // a save dialog (asks before overwriting), else an open dialog
    std::string defaultExt;      // "pir", added when the user types none
    std::string filterName;      // "Pir Files (*.pir)"
    std::string filterPattern;   // "*.pir"
    std::string proposedName;    // the file name the dialog starts with; with a folder, in that folder
    bool mustExist = true;       // open dialogs: the file must exist
};

using FileChooser = std::function<std::optional<std::filesystem::path>(const FileChoice&, wxWindow* parent)>;

// The chosen path, or nothing when the user cancelled.
std::optional<std::filesystem::path> ChooseFile(const FileChoice& choice, wxWindow* parent = nullptr);
// Replaces the dialogs (tests); an empty function restores them.
void SetFileChooser(FileChooser chooser);
