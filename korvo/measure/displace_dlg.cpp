/*
 * Sets up, starts and files a stepped voltage run from one modal window. Field values go from the
 * controls through DataExchange into `values`, from there through StoreSettings into the
 * process-wide setup, and Plan reads that setup, so edits count for a run only after both steps.
 * Results stay in the process-wide displacement record, which the graph, the captions and the file
 * commands share, so they outlive the window.
 */
#include "korvo/measure/displace_dlg.h"

#include <array>
#include <vector>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "shell/ui/dialog_range.h"
#include "shell/ui/file_chooser.h"
#include "shell/ui/graph_dialog.h"

namespace {

const std::string kFilter = "Displacement/distortions files (*.vdx)";

// The window's own check boxes and their fields ("Logarithmic step" goes
// with the voltage fields).
struct Switch {
    int id;
    const char* label;
    // A pointer to member lets one table drive both directions of DataExchange; a new switch needs
    // only an entry here and a check() call in the constructor.
    int DisplaceDlgValues::*value;
};
const Switch kSwitches[] = {
    {CDisplaceDlg::kSensor, "Use displacement sensor\n on other channel", &DisplaceDlgValues::sensor},
    {CDisplaceDlg::kImd, "Use f2 =  8.5 f1  (U1 = 4 U2)", &DisplaceDlgValues::imd},
};

}  // namespace

// The base class is built before `values`, so the crest factor has to come straight from the setup
// here and not from `values.imd`.
CDisplaceDlg::CDisplaceDlg(wxWindow* parent)
    : KorvoMeasureDlg(kTemplateId, parent, wxS("Distortiona and Displacement"), wxSize(780, 600), view_, kGraph,
                      DisplaceCrest(DisplaceSetupGet()->DisplacementMeasureIMD != 0)),
      values(DisplaceValuesFrom(*DisplaceSetupGet())) {
    // An empty record shows the legend and axes of the coming run.
    DisplacePrepareEmpty(values, KorvoDisplaceData());

    // The graph's place; the graph takes it over when the window opens.
    new wxWindow(this, kGraph, wxPoint(6, 28), wxSize(540, 520));
    // Rows appear in the order of the calls below. An id that is not in the table adds no row and
    // gives no message.
    auto check = [&](int id) {
        for (const Switch& s : kSwitches)
            if (s.id == id) AddRow(nullptr, new wxCheckBox(Column(), id, wxString::FromUTF8(s.label)));
    };
    const std::vector<FloatField> fields = Fields();
    // Only the label of the stop voltage gets an id of its own, kStopText; the others need none.
    auto field = [&](int id) {
        for (const FloatField& f : fields)
            if (f.id == id) AddRow(Label(wxString::FromUTF8(f.label), id == kStop ? int(kStopText) : wxID_ANY), EditField(id));
    };
    // The position in the list is the stored value: Left is 0 and Right is 1, so the order must
    // not change.
    auto* channel = new wxChoice(Column(), kRespCh);
    channel->Append(wxArrayString(2, std::array<wxString, 2>{wxS("Left"), wxS("Right")}.data()));
    AddRow(Label(wxS("Response channel")), channel);
    auto* rate = new wxChoice(Column(), kRate);
    // `values.rateIndex` is the position in this list, so the entries have to follow kKorvoRates.
    for (int r : kKorvoRates) rate->Append(wxString::Format(wxS("%d"), r));
    AddRow(Label(wxS("Sampling rate (Hz)")), rate);
    check(kSensor);
    field(kSensitivity);
    field(kStart);
    field(kStop);
    AddRow(Label(wxS("Number of steps")), EditField(kSteps));
    AddRow(nullptr, new wxCheckBox(Column(), kLogSteps, wxS("Logarithmic step  increment")));
    field(kThdBreak);
    field(kF1);
    check(kImd);
    field(kIntgTime);
    field(kTransTime);

    AddButtonsAndAnchors(0);

    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnImd(); }, kImd);
    // The graph's area is left to its own paint.
    Bind(wxEVT_ERASE_BACKGROUND, [this](wxEraseEvent& e) { EraseAroundGraph(*this, HasGraph() ? &view_ : nullptr, e); });
}

// Each entry points into `values`, so a list must not outlive the dialog. The constructor takes
// only ids and labels from it, while DataExchange uses the ranges and pointers too. The number of
// steps is an int and is passed on separately.
std::vector<KorvoMeasureDlg::FloatField> CDisplaceDlg::Fields() {
    return {{kSensitivity, "Sensitivity (mV/mm)", 0.001f, 10000.0f, &values.sensitivity},
            {kStart, "Start value (V rms)", 0.001f, 1000.0f, &values.start},
            {kStop, "Stop value (V rms)", 0.001f, 1000.0f, &values.stop},
            {kThdBreak, "THD break value (%)", 0.01f, 100.0f, &values.thdBreak},
            {kF1, "Frequency f1 (Hz)", 1.0f, 100000.0f, &values.f1},
            {kIntgTime, "Integration time (ms)", 0.0f, 2000.0f, &values.intgMs},
            {kTransTime, "Transient time (ms)", 0.0f, 2000.0f, &values.transMs}};
}

// With `in` true the controls are read into `values`, otherwise they are filled from it. The lists
// and switches are read before the number fields, so a false result does not undo what they have
// already changed.
bool CDisplaceDlg::DataExchange(bool in) {
    if (!in) {
        DlgSelect(Combo(kRespCh), values.respCh);
        DlgSelect(Combo(kRate), values.rateIndex);
        for (const Switch& s : kSwitches) Check(s.id)->SetValue(values.*s.value != 0);
    } else {
        // A list without a selection keeps the former value, so wxNOT_FOUND (-1) does not get into
        // an index.
        for (auto [id, field] : {std::pair<int, int*>{kRespCh, &values.respCh}, {kRate, &values.rateIndex}})
            if (Combo(id)->GetSelection() != wxNOT_FOUND) *field = Combo(id)->GetSelection();
        for (const Switch& s : kSwitches) values.*s.value = Check(s.id)->GetValue() ? 1 : 0;
    }
    return ExchangeVoltageFields(Fields(), kLogSteps, values.logSteps, kSteps, values.numSteps, in);
}

// The result of the exchange is ignored on purpose of order: `values.imd` is already set when the
// number fields are read, so the new crest factor applies even if one of them is refused.
void CDisplaceDlg::OnImd() {
    DataExchange(true);
    SetStopLimitCrest(DisplaceCrest(values.imd != 0));
    ShowStopLimit();
    RepaintGraph();
}

void CDisplaceDlg::StoreSettings() { DisplaceValuesStore(values, *DisplaceSetupGet()); }

// Reads the stored setup and not `values`; call StoreSettings first or the plan follows the
// previous settings.
bool CDisplaceDlg::Plan(KorvoVoltagePlan& plan, std::string& message) {
    return KorvoPlanDisplacement(*DisplaceSetupGet(), *KorvoDeviceSetupGet(), plan, message);
}

bool CDisplaceDlg::HasPoints() const { return KorvoDisplaceData().count > 0; }

void CDisplaceDlg::UpdateCaption() {
    const wxString name = wxString::FromUTF8(KorvoDisplaceData().path.GetFileName());
    // The window's own spellings at opening and at a run's start.
    SetTitle(wxString::Format(opened_ ? wxS("Distortions and Displacement(%s)") : wxS("Distortons and Displacement (%s)"), name));
    opened_ = true;
}

// Takes the wording from the record's own flag and not from the sensor check box, as an opened
// file may have been measured with another switch setting.
void CDisplaceDlg::FileCaption() {
    const DisplaceKorvoData& data = KorvoDisplaceData();
    const wxString name = wxString::FromUTF8(data.path.GetFileName());
    SetTitle(wxString::Format(data.displacementMeasured ? wxS("Distortions and Displacement (%s)") : wxS("Distortions (%s)"),
                              name));
}

void CDisplaceDlg::OpenFile() {
    const auto file = ChooseFile(FileChoice{false, "vdx", kFilter, "*.vdx", "*.vdx", true}, this);
    if (!file) return;
    DisplaceKorvoData& data = KorvoDisplaceData();
    // A load that fails leaves the record as it was.
    if (!data.Load(*file)) return;
    // A loaded record without steps keeps the caption and the voltage axis, but the repaint below
    // still has to remove the former curves.
    if (data.count > 0) {
        FileCaption();
        view_.FitToData();
    }
    RepaintGraph();
}

void CDisplaceDlg::SaveFile() {
    DisplaceKorvoData& data = KorvoDisplaceData();
    const auto file = ChooseFile(FileChoice{true, "vdx", kFilter, "*.vdx", data.path.GetFileName(), false}, this);
    if (!file) return;
    // The caption changes only after a successful save; a cancelled or failed one leaves it alone.
    if (data.Save(*file)) FileCaption();
}

std::string CDisplaceDlg::ExportTitle() const { return KorvoDisplaceData().path.GetFileTitle(); }

void CDisplaceDlg::ExportText(const std::filesystem::path& file) { KorvoDisplaceData().ExportText(file); }

void CDisplaceDlg::ExportCsv(const std::filesystem::path& file) { KorvoDisplaceData().ExportCsv(file); }

void CDisplaceDlg::Info() { KorvoDisplaceData().Info(); }

void KorvoRunDisplacement(wxWindow* parent) {
    CDisplaceDlg dlg(parent);
    dlg.ShowModal();
}
