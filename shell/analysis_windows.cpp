/*
 * Keeps two process-wide tables from command id to window opener, one for analysis windows and one
 * for frame windows. Registering fills them, lookups search them in order, and clearing empties
 * both.
 */
#include "shell/analysis_windows.h"

namespace {

// A local static is built at first use, so registering works even during static initialisation.
std::vector<AnalysisWindowEntry>& Entries() {
    static std::vector<AnalysisWindowEntry> entries;
    return entries;
}

std::vector<std::pair<int, FrameOpener>>& FrameEntries() {
    static std::vector<std::pair<int, FrameOpener>> entries;
    return entries;
}

}  // namespace

// A repeated command replaces its entry in place, keeping ids unique and the order unchanged.
void SorvRegisterAnalysisWindow(int command, AnalysisOpener open, AnalysisEnabled enabled) {
    for (AnalysisWindowEntry& e : Entries()) {
        if (e.command == command) {
            e.open = std::move(open);
            e.enabled = std::move(enabled);
            return;
        }
    }
    Entries().push_back({command, std::move(open), std::move(enabled)});
}

// The pointer holds until a new command is registered, which may move the entries, or the tables
// are cleared.
const AnalysisWindowEntry* SorvAnalysisWindow(int command) {
    for (const AnalysisWindowEntry& e : Entries())
        if (e.command == command) return &e;
    return nullptr;
}

const std::vector<AnalysisWindowEntry>& SorvAnalysisWindows() { return Entries(); }

void SorvRegisterFrameWindow(int command, FrameOpener open) {
    for (auto& e : FrameEntries()) {
        if (e.first == command) {
            e.second = std::move(open);
            return;
        }
    }
    FrameEntries().emplace_back(command, std::move(open));
}

const FrameOpener* SorvFrameWindow(int command) {
    for (const auto& e : FrameEntries())
        if (e.first == command) return &e.second;
    return nullptr;
}

const std::vector<std::pair<int, FrameOpener>>& SorvFrameWindows() { return FrameEntries(); }

void SorvClearAnalysisWindows() {
    Entries().clear();
    FrameEntries().clear();
}
