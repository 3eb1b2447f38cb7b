#include "platform/printers.h"

#include <dlfcn.h>

#include <algorithm>
#include <vector>

#include <wx/button.h>
#include <wx/cmndata.h>
#include <wx/dialog.h>
#include <wx/filename.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#ifdef __WXGTK__
#include <wx/gtk/print.h>
#endif

namespace plat {

#ifdef __WXGTK__
namespace {

// The print system's calls are looked up in the toolkit already loaded by
// the program (no headers needed).
using PrinterFunc = int (*)(void* printer, void* data);
using Destroy = void (*)(void* data);
using Enumerate = void (*)(PrinterFunc func, void* data, Destroy destroy, int wait);
using PrinterName = const char* (*)(void* printer);
using PrinterFlag = int (*)(void* printer);
using ObjectRef = void* (*)(void* object);
using ObjectUnref = void (*)(void* object);

struct PrinterApi {
    Enumerate enumerate = reinterpret_cast<Enumerate>(dlsym(RTLD_DEFAULT, "gtk_enumerate_printers"));
    PrinterName name = reinterpret_cast<PrinterName>(dlsym(RTLD_DEFAULT, "gtk_printer_get_name"));
    PrinterFlag isDefault = reinterpret_cast<PrinterFlag>(dlsym(RTLD_DEFAULT, "gtk_printer_is_default"));
    PrinterFlag isVirtual = reinterpret_cast<PrinterFlag>(dlsym(RTLD_DEFAULT, "gtk_printer_is_virtual"));
    PrinterFlag isAccepting = reinterpret_cast<PrinterFlag>(dlsym(RTLD_DEFAULT, "gtk_printer_is_accepting_jobs"));
    PrinterName stateMessage = reinterpret_cast<PrinterName>(dlsym(RTLD_DEFAULT, "gtk_printer_get_state_message"));
    ObjectRef ref = reinterpret_cast<ObjectRef>(dlsym(RTLD_DEFAULT, "g_object_ref"));
    ObjectUnref unref = reinterpret_cast<ObjectUnref>(dlsym(RTLD_DEFAULT, "g_object_unref"));
    bool Ok() const {
        return enumerate && name && isDefault && isVirtual && isAccepting && stateMessage && ref && unref;
    }
};

const PrinterApi& Api() {
    static const PrinterApi api;
    return api;
}

// One listing, shared with the print system until it lets go of it (which a
// server that never answers may never do: then the listing is left to it).
// The printers it keeps are held (referenced) until it goes: the print
// system fills in a printer's state message just after it lists it.
struct Listing {
    std::string wanted;  // empty: the default printer
    void* first = nullptr;  // the first real printer
    void* found = nullptr;  // the wanted (or default) one
    bool listed = false;     // the print system is done with it
    bool abandoned = false;  // the caller stopped waiting
    ~Listing() {
        if (first) Api().unref(first);
        if (found) Api().unref(found);
    }
};

int OnPrinter(void* printer, void* data) {
    auto* l = static_cast<Listing*>(data);
    const PrinterApi& api = Api();
    if (api.isVirtual(printer)) return 0;
    const char* name = api.name(printer);
    if (!name) return 0;
    if (!l->first) l->first = api.ref(printer);
    if (l->wanted.empty() ? api.isDefault(printer) != 0 : l->wanted == name) {
        l->found = api.ref(printer);
        return 1;  // stops the listing
    }
    return 0;
}

// The print settings' own keys.
using SettingsGet = const char* (*)(void* settings, const char* key);
using SettingsSet = void (*)(void* settings, const char* key, const char* value);
constexpr const char* kOutputUri = "output-uri";

#if wxUSE_GTKPRINT
// The toolkit's side of the settings, which every copy of them shares.
wxGtkPrintNativeData* NativeOf(const wxPrintData& data) {
    return dynamic_cast<wxGtkPrintNativeData*>(data.GetNativeData());
}
#endif

void* PrintSettingsOf(const wxPrintData& data) {
#if wxUSE_GTKPRINT
    auto* native = NativeOf(data);
    return native ? static_cast<void*>(native->GetPrintConfig()) : nullptr;
#else
    (void)data;
    return nullptr;
#endif
}

// The operation the toolkit runs for the print on these settings, while one runs.
void* PrintOperationOf(const wxPrintData& data) {
#if wxUSE_GTKPRINT
    auto* native = NativeOf(data);
    return native ? static_cast<void*>(native->GetPrintJob()) : nullptr;
#else
    (void)data;
    return nullptr;
#endif
}

void OnListed(void* data) {
    auto* l = static_cast<Listing*>(data);
    if (l->abandoned) delete l;
    else l->listed = true;
}

}  // namespace
#endif

PrinterLookup FindPrinter(const std::string& wanted, std::chrono::milliseconds limit, wxWindow* parent) {
    PrinterLookup lookup;
#ifdef __WXGTK__
    const PrinterApi& api = Api();
    if (!api.Ok()) return lookup;
    auto* l = new Listing;
    l->wanted = wanted == "Print to File" ? std::string() : wanted;
    api.enumerate(&OnPrinter, l, &OnListed, 0);
    {
        // The listing arrives through the event loop: a modal wait, which its
        // Cancel ends (so does the end of the program, as for any dialog).
        const auto end = std::chrono::steady_clock::now() + limit;
        wxDialog wait(parent, wxID_ANY, wxS("Printing"), wxDefaultPosition, wxDefaultSize, wxCAPTION);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(new wxStaticText(&wait, wxID_ANY, wxS("Looking for the printer...")), 0, wxALL, 16);
        sizer->Add(new wxButton(&wait, wxID_CANCEL, wxS("Cancel")), 0, wxALIGN_CENTRE | wxLEFT | wxRIGHT | wxBOTTOM, 12);
        wait.SetSizerAndFit(sizer);
        wait.CentreOnParent();
        wxTimer poll;
        poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if ((l->listed || std::chrono::steady_clock::now() >= end) && wait.IsModal()) wait.EndModal(wxID_OK);
        });
        poll.Start(20);
        lookup.cancelled = wait.ShowModal() == wxID_CANCEL;
    }
    if (!lookup.cancelled) {
        void* printer = l->found ? l->found : l->wanted.empty() ? l->first : nullptr;
        if (printer) {
            if (const char* name = api.name(printer)) lookup.printer = name;
            lookup.accepting = api.isAccepting(printer) != 0;
            if (const char* state = api.stateMessage(printer)) lookup.state = state;
        }
    }
    if (l->listed) delete l;
    else l->abandoned = true;
#else
    (void)limit;
    (void)parent;
    lookup.printer = wanted;
#endif
    return lookup;
}

void ForgetPageSetupPrinter(wxPrintData& data) {
#ifdef __WXGTK__
    static const auto unset = reinterpret_cast<void (*)(void*, const char*)>(dlsym(RTLD_DEFAULT, "gtk_print_settings_unset"));
    if (void* settings = PrintSettingsOf(data); unset && settings) unset(settings, "format-for-printer");
#else
    (void)data;
#endif
}

std::optional<std::filesystem::path> PrintFileOf(const wxPrintData& data) {
#ifdef __WXGTK__
    static const auto get = reinterpret_cast<SettingsGet>(dlsym(RTLD_DEFAULT, "gtk_print_settings_get"));
    void* settings = PrintSettingsOf(data);
    if (!get || !settings) return std::nullopt;
    const char* uri = get(settings, kOutputUri);
    if (!uri || !*uri) return std::nullopt;
    const wxString file = wxFileName::URLToFileName(wxString::FromUTF8(uri)).GetFullPath();
    if (file.empty()) return std::nullopt;
    return std::filesystem::path(file.utf8_string());
#else
    (void)data;
    return std::nullopt;
#endif
}

void ProposePrintFileIn(wxPrintData& data, const std::filesystem::path& folder) {
#ifdef __WXGTK__
    static const auto set = reinterpret_cast<SettingsSet>(dlsym(RTLD_DEFAULT, "gtk_print_settings_set"));
    void* settings = PrintSettingsOf(data);
    if (!set || !settings || folder.empty()) return;
    const std::optional<std::filesystem::path> held = PrintFileOf(data);
    const std::filesystem::path name = held && held->has_filename() ? held->filename() : "output.pdf";
    const wxString uri = wxFileName::FileNameToURL(wxFileName(wxString::FromUTF8((folder / name).string())));
    set(settings, kOutputUri, uri.utf8_str());
#else
    (void)data;
    (void)folder;
#endif
}

int PagesToDraw(const wxPrintData& data, int pages) {
    int copies = 1;
#ifdef __WXGTK__
    using SettingsOf = void* (*)(void* operation);
    using Copies = int (*)(void* settings);
    static const auto settingsOf =
        reinterpret_cast<SettingsOf>(dlsym(RTLD_DEFAULT, "gtk_print_operation_get_print_settings"));
    static const auto nCopies = reinterpret_cast<Copies>(dlsym(RTLD_DEFAULT, "gtk_print_settings_get_n_copies"));
    if (void* op = PrintOperationOf(data); op && settingsOf && nCopies)
        if (void* settings = settingsOf(op)) copies = nCopies(settings);
#else
    copies = data.GetNoCopies();
#endif
    return std::max(pages, 1) * std::max(copies, 1);
}

bool CancelPrint(const wxPrintData& data) {
#ifdef __WXGTK__
    using Cancel = void (*)(void* operation);
    static const auto cancel = reinterpret_cast<Cancel>(dlsym(RTLD_DEFAULT, "gtk_print_operation_cancel"));
    void* op = PrintOperationOf(data);
    if (!cancel || !op) return false;
    cancel(op);
    return true;
#else
    (void)data;
    return false;
#endif
}

}  // namespace plat
