// "Acoustical Energy Decay": the window over CRevView that the impulse-
// response view opens for Analysis > Acoustical energy decay. It routes the
// band, noise-tail, method and dB-range choices, T60 (the decay time between
// cursor and marker, with the band's result line and its entry in the log),
// Log (the log as a table), the zoom and scroll controls, Max and Min, the
// marker items, Copy, B/W and Ctrl+P, and the automatic ISO 3382 evaluation
// of the window's own set with its setup.
#pragma once

#include <string>

#include "room/rev_est.h"
#include "room/ui/rev_view.h"
#include "shell/ui/command_ids.h"
#include "shell/ui/graph_dialog.h"

class CPirView;
class wxChoice;
class wxMenu;
class wxStaticText;

class CRevDlg : public GraphDialog {
public:
    static constexpr int kTemplateId = 138;
    static constexpr int kMenuId = 148;
    enum Command { kSetMarker = 37667, kDeleteMarker = 37668 };
    // Controls above 0x7FFF go through CommandId as the menu commands do.
    static constexpr int kGraph = CommandId(37647), kResult = CommandId(37656), kFilterLabel = CommandId(37657),
                         kBand = CommandId(37652), kT60 = CommandId(37653), kTailLabel = CommandId(37658),
                         kTail = CommandId(37654), kMethod = 1150, kRangeLabel = CommandId(37661),
                         kRange = CommandId(37655), kLog = 1147, kZoomLabel = CommandId(37659),
                         kZoomSpin = CommandId(37648), kZoomMax = CommandId(37650), kZoomMin = CommandId(37649),
                         kScrollLabel = CommandId(37660), kScrollSpin = CommandId(37651);

    explicit CRevDlg(CPirView& view);

    bool OnInitDialog() override;

    // The choices as their combos report them.
    void BandChanged();
    // Reads the controls, computes the band and redraws; with a marker the
    // result line. t60: without a marker only the message.
    void Recompute(bool t60);
    void SetRange(int range);
    void ShowLog();
    // One of the four ISO 3382 presentations of the window's own set.
    void RunIso(int command);

    std::string ResultText() const { return result_; }
    const CRevEstData& Log() const { return log_; }
    const CRevEstData& IsoSet() const { return iso_; }

    CRevView graph;
    wxMenu* EditMenu() const { return edit_; }
    wxMenu* IsoMenu() const { return iso_menu_; }

private:
    void Step(void (RevViewModel::*op)());

    CPirView& pirView_;
    const float* samples_ = nullptr;
    PirParams header_{};
    CRevEstData log_;
    CRevEstData iso_;
    std::string result_;
    wxStaticText* resultText_ = nullptr;
    wxChoice* band_ = nullptr;
    wxChoice* tail_ = nullptr;
    wxChoice* method_ = nullptr;
    wxChoice* range_ = nullptr;
    wxMenu* edit_ = nullptr;
    wxMenu* iso_menu_ = nullptr;
};

// The opener of Analysis > Acoustical energy decay: the window modally. True when it ran.
bool RunRevWindow(CPirView& view, int command);
