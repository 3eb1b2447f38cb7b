#include "shell/analysis_windows.h"

namespace {

std::vector<AnalysisWindowEntry>& Entries() {
    static std::vector<AnalysisWindowEntry> entries;
    return entries;
}

}  // namespace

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

const AnalysisWindowEntry* SorvAnalysisWindow(int command) {
    for (const AnalysisWindowEntry& e : Entries())
        if (e.command == command) return &e;
    return nullptr;
}

const std::vector<AnalysisWindowEntry>& SorvAnalysisWindows() { return Entries(); }

void SorvClearAnalysisWindows() { Entries().clear(); }
