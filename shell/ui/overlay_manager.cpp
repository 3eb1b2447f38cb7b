/*
 * Applies edits to an overlay list by row number and decides when a colour change is refused.
 * Edited names reach the records only through Ok, and only after NameEdited was called.
 */
#include "shell/ui/overlay_manager.h"

#include <algorithm>
#include <functional>

void OverlayManagerModel::DeleteSelection(const std::vector<int>& selectedRows) {
    std::vector<int> rows = selectedRows;
    // Going from the highest row down keeps the remaining indexes valid. For {1, 3, 1}, row 3
    // goes, then row 1; a repeated 1 would erase the record that moved into its place.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int row : rows)
        if (row >= 0 && row < list_.Count()) list_.Erase(row);
}

void OverlayManagerModel::DeleteAll() {
    if (list_.Count() > 0) list_.Clear();
}

bool OverlayManagerModel::ToggleVisible(int row) {
    if (row < 0 || row >= list_.Count()) return false;
    list_.SetVisible(row, !list_.Visible(row));
    return true;
}

void OverlayManagerModel::CheckAll() {
    for (int i = 0; i < list_.Count(); ++i) list_.SetVisible(i, true);
}

void OverlayManagerModel::Ok(const std::vector<std::string>& rowTexts) {
    if (!namesChanged_) return;
    // Extra rows or extra records are left alone when the counts differ.
    const int n = std::min(list_.Count(), static_cast<int>(rowTexts.size()));
    for (int i = 0; i < n; ++i)
        if (rowTexts[static_cast<std::size_t>(i)] != list_.Name(i))
            list_.SetName(i, rowTexts[static_cast<std::size_t>(i)]);
}

std::string OverlayManagerModel::ColorRefusal(bool individualColors, int selectedCount,
                                              const OverlayManagerTexts& texts) const {
    if (!individualColors) return texts.singleColor;
    if (selectedCount < 1) return texts.colorNoSelection;
    if (selectedCount > 1) return texts.colorMany;
    return {};
}
