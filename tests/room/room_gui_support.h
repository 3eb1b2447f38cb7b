// What the room windows' GUI tests share beside the frame fixture.
#pragma once

#include <string>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

namespace roomtest {

// The text on the clipboard, empty when there is none.
inline std::string ClipboardText() {
    std::string text;
    if (wxTheClipboard->Open()) {
        wxTextDataObject data;
        if (wxTheClipboard->GetData(data)) text = data.GetText().utf8_string();
        wxTheClipboard->Close();
    }
    return text;
}

}  // namespace roomtest
