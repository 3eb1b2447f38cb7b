// Commands the frequency-response windows share: saving the impulse response
// and gating the view's document again after a repeated measurement.
#pragma once

class CPirView;
class CVamDoc;
class wxWindow;

// Save PIR as: the save dialog ("untitled.pir", "Pir Files (*.Pir)", with an
// overwrite prompt), then the document saved to that path; only a save that
// worked gives the document its new path, title and recent-file entry. False
// when the user cancelled or the save failed (its message shown).
bool FrSavePirAs(CVamDoc& doc, wxWindow* parent);

// Gates the view's document again at the view's cursor and marker into the
// analysis scratch (the second half of the signal buffer): the dual gate when
// `dual`, else the single gate, whose "longer than the FFT" question the
// window asks. False after the refusal's message or the user's Cancel.
bool FrGateAgain(CPirView& view, bool dual, wxWindow* parent);
