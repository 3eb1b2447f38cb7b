/*
 * Runs a modal window that shows the spectrum of a time record and routes its menus, radios and
 * lists to the graph and its model. RunTranSpectrumWindow checks the document and prepares the
 * analysis before it builds the dialog; OnInitDialog then gives the graph its data. The setters
 * change graph.model first and then call Changed, which repaints. The overlay is a global object
 * outside the dialog, so it does not end with the window.
 */
#include "frwin/transient_fft_dlg.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>

#include "analyzer/overlay_record.h"
#include "platform/ui.h"
#include "res/sorv/sorv_resources.h"
#include "shell/pir_view.h"
#include "shell/core/sorv_records.h"
#include "shell/transient_rec.h"
#include "shell/ui/file_chooser.h"
#include "shell/vam_doc.h"

namespace {

constexpr const char* kCantCreate = "Cant create file";
constexpr const char* kNoOverlay = "Overlay curve is not defined!";

}  // namespace

// The dialog keeps a reference to the view and goes back to it for the document and for recording,
// so the view must outlive the dialog.
CTranSpectrumDlg::CTranSpectrumDlg(CPirView& view)
    : GraphDialog(kTemplateId, view.Canvas(), wxS("Spectrum"), wxSize(636, 506), wxSize(550, 330)), pirView_(view) {
    using namespace graphcmd;
    SetIcon(SorvProgramIcon());

    file_ = new wxMenu;
    file_->Append(CommandId(kExportAscii), wxS("Export &ASCII file"));
    file_->Append(CommandId(kExportCsv), wxS("Export &CSV file"));
    file_->Append(CommandId(kRepeatRecording), wxS("&Repeat recording"));
    overlay_ = new wxMenu;
    overlay_->Append(CommandId(kOverlaySet), wxS("&Set as overlay\tCtrl+A"));
    // The menu shows Ctrl+A, but the key does nothing in this window.
    LeaveShownKeyUnbound(CommandId(kOverlaySet));
    overlay_->Append(CommandId(kOverlayDelete), wxS("&Delete overlay"));
    overlay_->Append(CommandId(kOverlayLoad), wxS("&Load overlay"));
    overlay_->Append(CommandId(kOverlaySave), wxS("Sa&ve overlay"));
    edit_ = new wxMenu;
    // Copy, black and white, and colours get no Bind below: they are shared graph-window commands
    // that GraphDialog handles.
    edit_->Append(kCopy, wxS("&Copy\tCtrl+C"));
    edit_->AppendCheckItem(kBlackWhite, wxS("&B/W background color\tCtrl+B "));
    edit_->Append(kColors, wxS("C&olors and grid style"));
    view_ = new wxMenu;
    view_->Append(CommandId(kSetupItem), wxS("&Setup"));
    view_->Append(kFitTop, wxS("&Fit graph top"));
    AddMenuButton(wxS("File"), file_, wxPoint(0, 0), wxSize(50, 24));
    AddMenuButton(wxS("Overlay"), overlay_, wxPoint(52, 0), wxSize(64, 24));
    AddMenuButton(wxS("Edit"), edit_, wxPoint(118, 0), wxSize(50, 24));
    AddMenuButton(wxS("View"), view_, wxPoint(170, 0), wxSize(50, 24));

    // A plain window that marks the graph's place. It must exist before SetGraph is given its id
    // further down.
    new wxWindow(this, kGraph, wxPoint(0, 26), wxSize(520, 344));
    // The right column: each spin beside its label; buttons in pairs, so that
    // the upper and the lower group still clear each other at the minimum size.
    new wxStaticText(this, kTopLabel, wxS("Top"), wxPoint(528, 32));
    AddSpin(kTopSpin, wxPoint(588, 28), wxDefaultSize);
    new wxStaticText(this, kRangeLabel, wxS("Range"), wxPoint(528, 60));
    AddSpin(kRangeSpin, wxPoint(588, 56), wxDefaultSize);
    new wxButton(this, kFitButton, wxS("Fit"), wxPoint(528, 86), wxSize(47, 26));
    new wxButton(this, kSetButton, wxS("Set"), wxPoint(577, 86), wxSize(47, 26));
    new wxButton(this, kCopyButton, wxS("&Copy"), wxPoint(528, 400), wxSize(47, 26));
    new wxButton(this, kBlackWhiteButton, wxS("&B/W"), wxPoint(577, 400), wxSize(47, 26));
    new wxStaticText(this, kLowLabel, wxS("Low Fr"), wxPoint(528, 436));
    AddSpin(kLowSpin, wxPoint(588, 432), wxDefaultSize);
    new wxStaticText(this, kHighLabel, wxS("High Fr"), wxPoint(528, 466));
    AddSpin(kHighSpin, wxPoint(588, 462), wxDefaultSize);
    // Below the graph: the scaling radios, then the lists under their labels,
    // two to a row, each as wide as its entries, clear of the right column
    // at the minimum size.
    const char* radios[] = {"dB FS", "dB (V, SPL)", "PSD"};
    // Id and position both follow from i: i = 2 gives kScalingPsd at x = 224. wxRB_GROUP on the
    // first button starts the group, so the three exclude one another.
    for (int i = 0; i < 3; ++i)
        new wxRadioButton(this, kScalingFs + i, wxString::FromUTF8(radios[i]), wxPoint(4 + 110 * i, 374), wxDefaultSize,
                          i == 0 ? wxRB_GROUP : 0);
    struct ListSpec {
        int label, id;
        const char* title;
        int row;
        std::initializer_list<const char*> items;
    };
    // The order of the entries matters: the handlers pass the chosen position straight to the
    // model, and only the smoothing list is translated first, by IndexToOctaveFraction.
    const ListSpec lists[] = {
        {kVoltageLabel, kVoltageUnit, "Voltage", 0, {"dBV", "dBu"}},
        {kPressureLabel, kPressureUnit, "Pressure", 0, {"dB re 20 uPa", "dB re 1Pa"}},
        {kAxisLabel, kAxisType, "Axis", 1, {"Linear frequency", "Log. frequency", "Octave smoothing", "Octave bands"}},
        {kFractionLabel, kFraction, "Smoothing", 1,
         {"1/1 octave", "1/3 octave", "1/6 octave", "1/12 octave", "1/24 octave"}},
    };
    int x = 4, row = 0;
    for (const ListSpec& l : lists) {
        // A new row starts again at the left edge, so the specs must stay sorted by row. Row 0
        // puts its labels at y = 398, row 1 at y = 452.
        if (l.row != row) x = 4, row = l.row;
        const int y = 398 + 54 * l.row;
        auto* label = new wxStaticText(this, l.label, wxString::FromUTF8(l.title), wxPoint(x, y));
        auto* c = new wxChoice(this, l.id, wxPoint(x, y + 16));
        for (const char* item : l.items) c->Append(wxString::FromUTF8(item));
        // Measured after the entries are appended, because the best width depends on them; 80 is
        // the least width.
        const int width = std::max(80, c->GetBestSize().x);
        c->SetSize(wxSize(width, -1));
        // The wider of list and label sets the next column: a list of 80 under a label of 60 moves
        // x from 4 to 92.
        x += std::max(width, label->GetBestSize().x) + 8;
    }

    AddControl(kGraph, kAnchorStretchWidth | kAnchorStretchHeight);
    // The element type is spelled out because the list mixes Control ids with ids declared
    // elsewhere, whose types need not match.
    for (int id : std::initializer_list<int>{kTopLabel, kTopSpin, kRangeLabel, kRangeSpin, kFitButton, kSetButton})
        AddControl(id, kAnchorMoveRight);
    for (int id : std::initializer_list<int>{kCopyButton, kBlackWhiteButton, kLowLabel, kLowSpin, kHighLabel, kHighSpin})
        AddControl(id, kAnchorMoveRight | kAnchorMoveDown);
    for (int id : std::initializer_list<int>{kScalingFs, kScalingVolts, kScalingPsd, kVoltageLabel, kVoltageUnit,
                                             kPressureLabel, kPressureUnit, kAxisLabel, kAxisType, kFractionLabel,
                                             kFraction})
        AddControl(id, kAnchorMoveDown);
    SetGraph(&graph, kGraph);

    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnExport(false); }, CommandId(kExportAscii));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnExport(true); }, CommandId(kExportCsv));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnRepeatRecording(); }, CommandId(kRepeatRecording));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnOverlaySet(); }, CommandId(kOverlaySet));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnOverlayDelete(); }, CommandId(kOverlayDelete));
    // The item is greyed while no overlay exists, which is why OnOverlayDelete makes no test of
    // its own.
    Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(theTranSpectrumOverlay.Exists()); }, CommandId(kOverlayDelete));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnOverlayLoad(); }, CommandId(kOverlayLoad));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnOverlaySave(); }, CommandId(kOverlaySave));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnSetup(); }, CommandId(kSetupItem));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        graph.FitVertical();
        graph.Refresh(true);
    }, kFitTop);
    // i is captured by value, so each handler keeps its own number, which is both the id offset
    // and the scaling passed to the model.
    for (int i = 0; i < 3; ++i)
        Bind(wxEVT_RADIOBUTTON, [this, i](wxCommandEvent&) { SetScaling(i); }, kScalingFs + i);
    // The setter is captured by value as well, since onList has long returned when a choice is
    // made.
    auto onList = [this](int id, void (CTranSpectrumDlg::*set)(int)) {
        Bind(wxEVT_CHOICE, [this, set](wxCommandEvent& e) { (this->*set)(e.GetSelection()); }, id);
    };
    onList(kVoltageUnit, &CTranSpectrumDlg::SetVoltageUnit);
    onList(kPressureUnit, &CTranSpectrumDlg::SetPressureUnit);
    onList(kAxisType, &CTranSpectrumDlg::SetAxisType);
    onList(kFraction, &CTranSpectrumDlg::SetFractionIndex);
}

// Gives null when the view has no document or one of another type, so callers must test the
// result.
CVamDoc* CTranSpectrumDlg::Doc() const { return dynamic_cast<CVamDoc*>(pirView_.GetDocument()); }

wxString TranSpectrumCaption(const CVamDoc* doc) {
    wxString path;
    // A document without a file name shows its title; with no document at all the caption is
    // "Spectrum ()".
    if (doc) path = doc->GetFilename().empty() ? doc->GetTitle() : doc->GetFilename();
    return wxString::Format(wxS("Spectrum (%s)"), path);
}

bool CTranSpectrumDlg::OnInitDialog() {
    GraphDialog::OnInitDialog();
    const CVamDoc* doc = Doc();
    if (HasGraph()) {
        if (graph.IsBlackWhite()) graph.SetBlackWhite();
        else graph.SetColor();
        if (doc) {
            // The parameters come from the document but the signal from a shared buffer, which is
            // why RunTranSpectrumWindow calls PrepareAnalysis before the dialog opens.
            graph.SetData(doc->params, SorvSignalBufferHalf2Get(), *SorvPirAnalysisParamsGet());
            graph.SetSourceFileName(doc->GetFilename().empty() ? doc->GetTitle().utf8_string()
                                                              : doc->GetFilename().utf8_string());
        }
    }
    SetTitle(TranSpectrumCaption(doc));
    // Must follow SetData, so that the controls show the parameters the graph ends up with.
    ShowSettings();
    return true;
}

void CTranSpectrumDlg::ShowSettings() {
    const VamViewParams& p = graph.model.params;
    // The clamp makes sure that one radio is found: a stored mode of 5 selects the third,
    // kScalingPsd. SetValue sends no event, so SetScaling is not called back.
    if (auto* r = dynamic_cast<wxRadioButton*>(FindWindow(kScalingFs + std::clamp(p.spectrumMode, 0, 2))))
        r->SetValue(true);
    auto select = [this](int id, int index) {
        auto* c = dynamic_cast<wxChoice*>(FindWindow(id));
        if (!c) return;
        // An index outside the list, such as 4 in a list of four, clears the selection instead of
        // reaching wxChoice as an invalid position.
        c->SetSelection(index >= 0 && index < int(c->GetCount()) ? index : wxNOT_FOUND);
    };
    select(kVoltageUnit, p.levelUnits);
    select(kPressureUnit, p.splUnits);
    select(kAxisType, p.freqAxisType);
    // frSmoothing holds a fraction, not a list position; SetFractionIndex makes the reverse
    // conversion.
    select(kFraction, OctaveFractionToIndex(p.frSmoothing));
}

void CTranSpectrumDlg::Changed() {
    if (HasGraph()) {
        // Refresh only marks the window for painting; Update paints it at once, before the handler
        // returns.
        graph.Refresh(true);
        graph.Update();
    }
}

void CTranSpectrumDlg::SetScaling(int scaling) {
    graph.model.SetScaling(scaling);
    // Brings the radios and lists in line with the model, also when the call comes from code and
    // not from a click.
    ShowSettings();
    Changed();
}

void CTranSpectrumDlg::SetVoltageUnit(int unit) {
    graph.model.SetLevelUnits(unit);
    Changed();
}

void CTranSpectrumDlg::SetPressureUnit(int unit) {
    graph.model.SetSplUnits(unit);
    Changed();
}

void CTranSpectrumDlg::SetAxisType(int axisType) {
    graph.model.SetAxisType(axisType);
    Changed();
}

void CTranSpectrumDlg::SetFractionIndex(int index) {
    // A list with nothing selected reports -1, which must not reach the conversion.
    if (index < 0 || index >= kOctaveFractionCount) return;
    graph.model.SetFraction(IndexToOctaveFraction(index));
    Changed();
}

void CTranSpectrumDlg::OnSetup() {
    if (HasGraph()) graph.EditSetup();
}

void CTranSpectrumDlg::OnExport(bool csv) {
    // The flag picks extension, filter and suggested name together, so that they match the
    // exporter called below. The leading true asks for a file to write; the overlay load passes
    // false.
    FileChoice c{true, csv ? "csv" : "txt", csv ? "CSV Files (*.csv)" : "Txt Files (*.txt)", csv ? "*.csv" : "*.txt",
                 csv ? "spectrum.csv" : "spectrum.txt", false};
    const auto path = ChooseFile(c, this);
    // No path means that no file was chosen, which ends the export without a message.
    if (!path) return;
    const bool written = csv ? graph.model.ExportCsv(*path) : graph.model.ExportText(*path);
    if (!written) plat::MessageBox(kCantCreate, wxOK | wxICON_EXCLAMATION, this);
}

void CTranSpectrumDlg::OnRepeatRecording() {
    // The document is renewed; the spectrum shown stays the one the window opened with.
    SorvSignalRecording(pirView_, this);
}

void CTranSpectrumDlg::OnOverlaySet() {
    // The model can decline, and then the picture has not changed and needs no repaint.
    if (graph.model.SetAsOverlay()) graph.Refresh(true);
}

void CTranSpectrumDlg::OnOverlayDelete() {
    theTranSpectrumOverlay.Clear();
    graph.Refresh(true);
}

void CTranSpectrumDlg::OnOverlayLoad() {
    FileChoice c{false, "ovs", "Spectrum overlay files (*.ovs)", "*.ovs", "", true};
    const auto path = ChooseFile(c, this);
    if (!path) return;
    std::string message;
    // On failure the reason is shown and the method leaves before the levels are recomputed or the
    // graph repainted.
    if (!theTranSpectrumOverlay.LoadOvs(*path, message)) {
        plat::MessageBox(message, wxOK | wxICON_EXCLAMATION, this);
        return;
    }
    // Belongs between the load and the repaint: otherwise the drawing would rest on levels
    // computed before the overlay changed.
    graph.model.ComputeLevels();
    graph.Refresh(true);
}

void CTranSpectrumDlg::OnOverlaySave() {
    // Unlike Delete, the Save item has no update handler here, so it can be chosen with no overlay
    // and the test has to be made now.
    if (!theTranSpectrumOverlay.Exists()) {
        plat::MessageBox(kNoOverlay, wxOK | wxICON_EXCLAMATION, this);
        return;
    }
    FileChoice c{true, "ovs", "Spectrum overlays (*.ovs)", "*.ovs", "sp_ovl.ovs", false};
    const auto path = ChooseFile(c, this);
    if (!path) return;
    std::string message;
    if (!theTranSpectrumOverlay.SaveOvs(*path, message)) plat::MessageBox(message, wxOK | wxICON_EXCLAMATION, this);
}

bool HoldsTimeRecord(CPirView& view) {
    const auto* doc = dynamic_cast<const CVamDoc*>(view.GetDocument());
    // A missing document, or one of another type, counts as no time record.
    return doc && doc->params.contentKind == 0;
}

bool RunTranSpectrumWindow(CPirView& view, int command) {
    // The order matters: PrepareAnalysis runs only once the document is known to hold a time
    // record, and a refusal by either test returns before a dialog is built.
    if (!HoldsTimeRecord(view) || !view.PrepareAnalysis(command)) return false;
    CTranSpectrumDlg dlg(view);
    // The dialog's result is ignored, because true only tells the caller that the window ran, not
    // how it was closed.
    dlg.ShowModal();
    return true;
}
