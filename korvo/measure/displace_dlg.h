// "Distortiona and Displacement" (dialog 160): a loudspeaker or amplifier
// driven at one frequency f1, the voltage stepped from a start to a stop
// value; at every step THD, D2 and D3 of the response channel, with the IMD
// switch MD2 and MD3 of a second tone f2 = 8.5 f1 at a quarter of f1's
// amplitude, and with the sensor switch the cone displacement from a distance
// sensor on the other input. The run ends after the last voltage or at the
// first step whose THD reaches the break value. The results are the
// process-wide displacement record, drawn live by CDisplaceView, saved and
// opened as .vdx files and exported as text or CSV.
#pragma once

#include "korvo/measure/displace_model.h"
#include "korvo/measure/displace_view.h"
#include "korvo/measure/korvo_measure_dlg.h"

class wxCheckBox;
class wxChoice;
class wxTextCtrl;

class CDisplaceDlg : public KorvoMeasureDlg {
public:
    static constexpr int kTemplateId = 160;
    enum Control {
        kGraph = 1134, kRespCh = 1171, kRate = 1012, kSensor = 1103, kSensitivity = 1018, kStart = 1121, kStop = 1123,
        kSteps = 1141, kLogSteps = 1137, kThdBreak = 1138, kF1 = 1130, kImd = 1075, kIntgTime = 1014, kTransTime = 1026,
    };

    // The fields from DisplaceSetup; a record without steps takes its header
    // from them.
    explicit CDisplaceDlg(wxWindow* parent);

    CDisplaceView& Graph() { return view_; }

    DisplaceDlgValues values;

    bool DataExchange(bool in) override;

protected:
    void StoreSettings() override;
    bool Plan(KorvoVoltagePlan& plan, std::string& message) override;
    bool HasPoints() const override;
    void OpenFile() override;
    void SaveFile() override;
    std::string ExportTitle() const override;
    void ExportText(const std::filesystem::path& file) override;
    void ExportCsv(const std::filesystem::path& file) override;
    void Info() override;
    // At opening, then at every run's start.
    void UpdateCaption() override;
    std::string GraphFailureText() const override { return "Can't create DisplaceView object...\n"; }

private:
    // The edits of floats, with their labels and ranges.
    std::vector<FloatField> Fields();
    // After Open or Save: the file's name, with or without displacement.
    void FileCaption();
    void OnImd();

    CDisplaceView view_;
    bool opened_ = false;
};

// Record > Loudspeaker displacement/distortion: the window, modal.
void KorvoRunDisplacement(wxWindow* parent);
