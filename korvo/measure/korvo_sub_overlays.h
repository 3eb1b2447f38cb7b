// The overlay curves of Korvo's voltage-stepped graphs (distortion against
// amplitude, linearity): copies of the window's current record, kept in a
// process-wide list of records that carry `name`, `path`, `shown` and
// `colorIndex`. Add, Replace, the legend rows and the list as the shared
// overlay manager sees it are the same for every such record.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "korvo/core/korvo_records.h"
#include "korvo/measure/korvo_graph_rules.h"
#include "shell/ui/overlay_manager.h"
#include "shell/ui/path.h"

// A copy of the current curve named by its file title, with an empty path,
// the given colour and shown.
template <class Record>
std::unique_ptr<Record> KorvoOverlayCopy(const Record& cur, int colorIndex) {
    auto copy = std::make_unique<Record>(cur);
    copy->name = cur.path.GetFileTitle();
    copy->path = CPath();
    copy->colorIndex = colorIndex;
    copy->shown = 1;
    return copy;
}

// A copy at the list's end, its colour (records before it) mod 15; 1.
template <class Record>
int KorvoAddOverlay(std::vector<std::unique_ptr<Record>>& list, const Record& cur) {
    list.push_back(KorvoOverlayCopy(cur, static_cast<int>(list.size() % kKorvoOverlayColors)));
    return 1;
}

// The record at index by such a copy keeping the old colour; 0 for an index
// outside the list.
template <class Record>
int KorvoReplaceOverlay(std::vector<std::unique_ptr<Record>>& list, int index, const Record& cur) {
    if (index < 0 || index >= static_cast<int>(list.size())) return 0;
    auto& slot = list[static_cast<std::size_t>(index)];
    const int color = slot ? slot->colorIndex : 0;
    slot = KorvoOverlayCopy(cur, color);
    return 1;
}

// The current curve's file title, then every shown overlay; none without
// overlays; at most rowsThatFit rows (the legend stops at the plot's bottom).
template <class Record>
std::vector<KorvoLegendRow> KorvoOverlayLegend(const Record& current,
                                               const std::vector<std::unique_ptr<Record>>& overlays,
                                               int rowsThatFit) {
    std::vector<KorvoLegendRow> rows;
    if (overlays.empty() || rowsThatFit <= 0) return rows;
    rows.push_back({current.path.GetFileTitle(), KorvoColors::kPlot1});
    for (const auto& o : overlays) {
        if (static_cast<int>(rows.size()) >= rowsThatFit) break;
        if (!o || !o->shown) continue;
        rows.push_back({o->name, KorvoColors::kOverlay1 + KorvoOverlaySlot(o->colorIndex)});
    }
    return rows;
}

// The list as the shared overlay manager sees it; a record's `shown` is its
// visible flag.
template <class Record>
using KorvoSubOverlayList = OverlayVector<Record, &Record::name, &Record::shown>;
