// "Impulse Response Envelope (ETC)": the window over CEtcView that the
// impulse-response view opens for Analysis > ETC. It routes the dB range and
// window choices, the zoom and scroll controls, Max and Min, the marker
// items, Copy, B/W and Ctrl+P; closing keeps the zoom for the next window.
#pragma once

#include "room/ui/etc_view.h"
#include "shell/ui/command_ids.h"
#include "shell/ui/graph_dialog.h"

class CPirView;
class wxChoice;
class wxMenu;

class CEtcDlg : public GraphDialog {
public:
    static constexpr int kTemplateId = 139;
    static constexpr int kMenuId = 151;
    enum Command { kSetMarker = 37665, kDeleteMarker = 37666 };
    // Controls; the toolkit takes window ids only below 0x7FFF, so the higher
    // numbers go through CommandId as the menu commands do.
    static constexpr int kGraph = CommandId(37669), kRangeLabel = CommandId(37661), kRange = CommandId(37644),
                         kWindowLabel = 1116, kWindow = 1295, kZoomLabel = CommandId(37659),
                         kZoomSpin = CommandId(37639), kZoomMax = CommandId(37642), kZoomMin = CommandId(37640),
                         kScrollLabel = CommandId(37660), kScrollSpin = CommandId(37643);

    explicit CEtcDlg(CPirView& view);
    ~CEtcDlg() override;

    bool OnInitDialog() override;

    // The window choice: stored, the envelope computed again.
    void SetWindow(int type);
    void SetRange(int range);

    CEtcView graph;
    wxMenu* EditMenu() const { return edit_; }

private:
    CPirView& pirView_;
    wxChoice* range_ = nullptr;
    wxChoice* window_ = nullptr;
    wxMenu* edit_ = nullptr;
};

// The opener of Analysis > ETC: the window modally (for any record). True when it ran.
bool RunEtcWindow(CPirView& view, int command);
