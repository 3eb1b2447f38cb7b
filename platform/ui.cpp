#include "platform/ui.h"

#include <future>
#include <memory>

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/msgdlg.h>
#include <wx/thread.h>
#include <wx/utils.h>

#include "platform/messages.h"
#include "platform/mouse_capture.h"

namespace plat {

static_assert(kBoxYes == wxYES && kBoxOk == wxOK && kBoxNo == wxNO && kBoxCancel == wxCANCEL);
static_assert(kBoxIconWarning == wxICON_WARNING && kBoxIconError == wxICON_ERROR &&
              kBoxIconQuestion == wxICON_QUESTION && kBoxIconInformation == wxICON_INFORMATION);

namespace {

int ShowBox(const std::string& text, const std::string& caption, long style, wxWindow* parent) {
    return wxMessageBox(wxString::FromUTF8(text), wxString::FromUTF8(caption), style, parent);
}

// A box asked for by another thread (a worker reading a file) is shown on the
// GUI thread. A box with OK alone does not hold the worker; a question waits
// for its answer.
int ToolkitBox(const std::string& text, const std::string& caption, long style, wxWindow* parent) {
    if (wxIsMainThread() || !wxTheApp) return ShowBox(text, caption, style, parent);
    const bool question = (style & (kBoxYes | kBoxNo | kBoxCancel)) != 0;
    auto answer = std::make_shared<std::promise<int>>();
    std::future<int> result = answer->get_future();
    wxTheApp->CallAfter([=] { answer->set_value(ShowBox(text, caption, style, nullptr)); });
    return question ? result.get() : kBoxOk;
}

}  // namespace

void InstallToolkitServices() {
    // A bitmap goes to the clipboard as PNG: without the handler another
    // program is offered the format and receives nothing.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    SetMessageBoxService(ToolkitBox);
    InstallPostedMessageDelivery();
    InstallCaptureRelease();
}

bool OpenHelp(const std::string& program, wxWindow* parent) {
    auto file = FindHelpFile(program);
    if (!file) {
        MessageBox(HelpNotFoundText(program), wxOK | wxICON_EXCLAMATION, parent);
        return false;
    }
    // A file URL made from the path, handed to the desktop's browser launcher.
    const wxString url = wxFileName::FileNameToURL(wxFileName(wxString::FromUTF8(file->string())));
    return wxLaunchDefaultBrowser(url);
}

}  // namespace plat
