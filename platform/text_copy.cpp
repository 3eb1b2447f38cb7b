/*
 * Copies the control's full text, and leaves the clipboard as it was when Open() fails.
 */
#include "platform/text_copy.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/textctrl.h>

void CopyInfoText(wxTextCtrl* text) {
    if (!text) return;
    text->SetSelection(-1, -1);
    text->ShowPosition(0);
    wxString value = text->GetValue();
    // Down to LF first: widening LF at once would turn an existing CR LF into CR CR LF.
    value.Replace(wxS("\r\n"), wxS("\n"));
    value.Replace(wxS("\n"), wxS("\r\n"));
    if (wxTheClipboard->Open()) {
        wxTheClipboard->Clear();
        wxTheClipboard->SetData(new wxTextDataObject(value));  // the clipboard owns it
        wxTheClipboard->Close();
    }
}
