// The open and save file dialogs of commands, behind one replaceable
// function, so tests can answer them with a path. Every dialog of a run
// starts in the folder of the file last opened or saved through one of them
// (the first in the user's home folder), unless it proposes a file in a
// folder of its own.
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
// Replaces the dialogs (tests), starting afresh as a new run does (the next
// dialog starts in the home folder); a path the replacement returns counts
// as one the user chose. An empty function restores the dialogs, the run
// going on.
void SetFileChooser(FileChooser chooser);

// The folder the dialog of `choice` starts in: the folder of its proposed
// name when it has one, else that of the file last opened or saved through a
// dialog in this run, at first the user's home folder.
std::filesystem::path FileDialogFolder(const FileChoice& choice);
// A file the user chose to write or read through a dialog of another kind
// (printing to a file): the next dialogs start in its folder.
void NoteFileDialogChoice(const std::filesystem::path& file);
