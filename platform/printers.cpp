#include "platform/printers.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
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
    bool any = false;       // a real printer was listed
    void* found = nullptr;  // the wanted (or default) one
    bool listed = false;     // the print system is done with it
    bool abandoned = false;  // the caller stopped waiting
    ~Listing() {
        if (found) Api().unref(found);
    }
};

int OnPrinter(void* printer, void* data) {
    auto* l = static_cast<Listing*>(data);
    const PrinterApi& api = Api();
    if (api.isVirtual(printer)) return 0;
    const char* name = api.name(printer);
    if (!name) return 0;
    l->any = true;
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
    // A server that does not answer would be waited for in vain (the print
    // system keeps the printers it listed before it went).
    if (!PrintServerAnswers(std::min<std::chrono::milliseconds>(limit, std::chrono::seconds(3)), &lookup.server)) {
        lookup.serverAnswers = false;
        return lookup;
    }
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
        if (void* printer = l->found) {
            if (const char* name = api.name(printer)) lookup.printer = name;
            lookup.accepting = api.isAccepting(printer) != 0;
            if (const char* state = api.stateMessage(printer)) lookup.state = state;
        } else {
            lookup.noDefault = l->wanted.empty() && l->listed && l->any;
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

namespace {
// Removes the keys from the toolkit's settings of `data` (which its copies share).
void UnsetSettings(const wxPrintData& data, std::initializer_list<const char*> keys) {
#ifdef __WXGTK__
    static const auto unset = reinterpret_cast<void (*)(void*, const char*)>(dlsym(RTLD_DEFAULT, "gtk_print_settings_unset"));
    if (void* settings = PrintSettingsOf(data); unset && settings)
        for (const char* key : keys) unset(settings, key);
#else
    (void)data;
    (void)keys;
#endif
}
}  // namespace

void ForgetPageSetupPrinter(wxPrintData& data) { UnsetSettings(data, {"format-for-printer"}); }

void ForgetJobStart(wxPrintData& data) {
    // The dialog's own keys for its choice, and the job attribute it makes
    // of it: every "cups-" key goes to the print server with the job.
    UnsetSettings(data, {"print-at", "print-at-time", "cups-job-hold-until"});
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

bool PrintServerAnswers(std::chrono::milliseconds limit, std::string* server) {
#ifdef __WXGTK__
    // The print library the toolkit's print system uses, asked as it asks:
    // its server, a connection, then the smallest request (the default
    // printer's name), each bounded by `limit`.
    using Server = const char* (*)();
    using Port = int (*)();
    using Connect = void* (*)(const char* host, int port, void* addresses, int family, int encryption, int blocking,
                              int msec, int* cancel);
    using GiveUp = int (*)(void* http, void* data);
    using SetTimeout = void (*)(void* http, double seconds, GiveUp giveUp, void* data);
    using NewRequest = void* (*)(int operation);
    using DoRequest = void* (*)(void* http, void* request, const char* resource);
    using Close = void (*)(void* http);
    using Delete = void (*)(void* ipp);
    static void* const cups = [] {
        void* lib = dlopen("libcups.so.2", RTLD_NOW | RTLD_NOLOAD);
        return lib ? lib : dlopen("libcups.so.2", RTLD_NOW);
    }();
    if (!cups) return true;
    static const auto serverName = reinterpret_cast<Server>(dlsym(cups, "cupsServer"));
    static const auto port = reinterpret_cast<Port>(dlsym(cups, "ippPort"));
    static const auto httpConnect = reinterpret_cast<Connect>(dlsym(cups, "httpConnect2"));
    static const auto setTimeout = reinterpret_cast<SetTimeout>(dlsym(cups, "httpSetTimeout"));
    static const auto newRequest = reinterpret_cast<NewRequest>(dlsym(cups, "ippNewRequest"));
    static const auto doRequest = reinterpret_cast<DoRequest>(dlsym(cups, "cupsDoRequest"));
    static const auto httpClose = reinterpret_cast<Close>(dlsym(cups, "httpClose"));
    static const auto ippDelete = reinterpret_cast<Delete>(dlsym(cups, "ippDelete"));
    if (!serverName || !port || !httpConnect || !setTimeout || !newRequest || !doRequest || !httpClose || !ippDelete)
        return true;
    const char* name = serverName();
    if (!name || !*name) return true;
    if (server) *server = name[0] == '/' ? std::string(name) : std::string(name) + ":" + std::to_string(port());
    constexpr int kAnyFamily = 0, kEncryptIfRequested = 0, kGetDefault = 0x4001;
    void* http = httpConnect(name, port(), nullptr, kAnyFamily, kEncryptIfRequested, 1, int(limit.count()), nullptr);
    if (!http) return false;
    setTimeout(http, std::max(0.1, limit.count() / 1000.0), [](void*, void*) { return 0; }, nullptr);
    void* answer = doRequest(http, newRequest(kGetDefault), "/");
    if (answer) ippDelete(answer);
    httpClose(http);
    return answer != nullptr;
#else
    (void)limit;
    (void)server;
    return true;
#endif
}

#ifdef __WXGTK__
// The print operation's signals, seen through GObject's calls (the toolkit
// already loaded them). An emission hook sees every print operation's
// signal before its handlers run.
struct DialogHooks {
    struct Value {  // GValue's layout
        std::size_t type;
        std::uint64_t data[2];
    };
    using Hook = int (*)(void* hint, unsigned count, const Value* values, void* data);
    using Callback = void (*)();

    static void* Fn(const char* name) { return dlsym(RTLD_DEFAULT, name); }
    template <class F>
    static F Get(const char* name) {
        return reinterpret_cast<F>(Fn(name));
    }
    static std::size_t OperationType() {
        static const std::size_t t = [] {
            const auto type = Get<std::size_t (*)()>("gtk_print_operation_get_type");
            const auto classRef = Get<void* (*)(std::size_t)>("g_type_class_ref");
            if (!type || !classRef) return std::size_t(0);
            classRef(type());  // its signals exist from then on; the class stays
            return type();
        }();
        return t;
    }
    // The print dialog's type; its class (and its base classes, the
    // dialog's among them, with their signals) made once and kept.
    static std::size_t PrintDialogType() {
        static const std::size_t t = [] {
            const auto type = Get<std::size_t (*)()>("gtk_print_unix_dialog_get_type");
            const auto classRef = Get<void* (*)(std::size_t)>("g_type_class_ref");
            if (!type || !classRef) return std::size_t(0);
            classRef(type());
            return type();
        }();
        return t;
    }
    static unsigned Signal(const char* name, std::size_t type) {
        static const auto lookup = Get<unsigned (*)(const char*, std::size_t)>("g_signal_lookup");
        return lookup && type ? lookup(name, type) : 0;
    }
    static void* Operation(const Value* values) {
        static const auto object = Get<void* (*)(const Value*)>("g_value_get_object");
        return object ? object(&values[0]) : nullptr;
    }
    static unsigned long Connect(void* instance, const char* signal, Callback callback, void* data) {
        static const auto connect =
            Get<unsigned long (*)(void*, const char*, Callback, void*, void*, int)>("g_signal_connect_data");
        return connect ? connect(instance, signal, callback, data, nullptr, 0) : 0;
    }

    // The dialog is made: the operation's Preview is the program's.
    static int DialogMade(void*, unsigned count, const Value* values, void* data) {
        if (void* op = count ? Operation(values) : nullptr)
            Connect(op, "preview", reinterpret_cast<Callback>(&Preview), data);
        return 1;
    }
    // Handled here (the toolkit's own handler runs no more): the pages go to
    // a one-pixel picture, and the preview ends once they are counted.
    static int Preview(void* op, void* preview, void* context, void*, void* data) {
        static const auto surface = Get<void* (*)(int, int, int)>("cairo_image_surface_create");
        static const auto create = Get<void* (*)(void*)>("cairo_create");
        static const auto destroy = Get<void (*)(void*)>("cairo_destroy");
        static const auto surfaceDestroy = Get<void (*)(void*)>("cairo_surface_destroy");
        static const auto setCairo = Get<void (*)(void*, void*, double, double)>("gtk_print_context_set_cairo_context");
        if (!surface || !create || !destroy || !surfaceDestroy || !setCairo || !Fn("gtk_print_operation_preview_end_preview"))
            return 0;
        void* s = surface(0, 1, 1);
        void* cr = create(s);
        setCairo(context, cr, 72, 72);
        destroy(cr);
        surfaceDestroy(s);
        static_cast<PrintDialogAnswers*>(data)->preview_ = true;
        Connect(preview ? preview : op, "ready", reinterpret_cast<Callback>(&Ready), nullptr);
        return 1;
    }
    static void Ready(void* preview, void*, void*) {
        Get<void (*)(void*)>("gtk_print_operation_preview_end_preview")(preview);
    }
    // Before the program's handler counts the pages: "Pages:" with none
    // given counts all (no page count of nought reaches the toolkit), and
    // unless previewed the print is dropped.
    static int BeginPrint(void*, unsigned count, const Value* values, void* data) {
        static const auto settingsOf = Get<void* (*)(void*)>("gtk_print_operation_get_print_settings");
        static const auto pagesOf = Get<int (*)(void*)>("gtk_print_settings_get_print_pages");
        static const auto setPages = Get<void (*)(void*, int)>("gtk_print_settings_set_print_pages");
        static const auto rangesOf = Get<void* (*)(void*, int*)>("gtk_print_settings_get_page_ranges");
        static const auto release = Get<void (*)(void*)>("g_free");
        static const auto cancel = Get<void (*)(void*)>("gtk_print_operation_cancel");
        auto* answers = static_cast<PrintDialogAnswers*>(data);
        answers->began_ = true;
        void* op = count ? Operation(values) : nullptr;
        void* settings = op && settingsOf ? settingsOf(op) : nullptr;
        if (!settings || !pagesOf || !setPages || !rangesOf || !release || !cancel) return 1;
        constexpr int kAll = 0, kRanges = 2;
        if (pagesOf(settings) != kRanges) return 1;
        int n = 0;
        release(rangesOf(settings, &n));
        if (n > 0) return 1;
        setPages(settings, kAll);
        if (!answers->preview_) {
            answers->noPages_ = true;
            cancel(op);
        }
        return 1;
    }

    // Any dialog's answer, before its handlers run: the print dialog's Print
    // notes the printer chosen, unless it is one of the toolkit's own
    // entries (the print-to-file one), which the print system does not list.
    static int Response(void*, unsigned count, const Value* values, void* data) {
        static const auto isA = Get<int (*)(void*, std::size_t)>("g_type_check_instance_is_a");
        static const auto intOf = Get<int (*)(const Value*)>("g_value_get_int");
        static const auto selected = Get<void* (*)(void*)>("gtk_print_unix_dialog_get_selected_printer");
        void* dialog = count >= 2 ? Operation(values) : nullptr;
        const std::size_t type = PrintDialogType();
        if (!dialog || !isA || !intOf || !selected || !type || !isA(dialog, type)) return 1;
        auto* answers = static_cast<PrintDialogAnswers*>(data);
        answers->printer_.clear();
        constexpr int kPrint = -5;  // GTK_RESPONSE_OK
        void* printer = intOf(&values[1]) == kPrint ? selected(dialog) : nullptr;
        const PrinterApi& api = Api();
        if (printer && api.Ok() && !api.isVirtual(printer))
            if (const char* name = api.name(printer)) answers->printer_ = name;
        return 1;
    }

    using AddHook = unsigned long (*)(unsigned, unsigned, Hook, void*, void*);
    using RemoveHook = void (*)(unsigned, unsigned long);
};
#endif

PrintDialogAnswers::PrintDialogAnswers() {
#ifdef __WXGTK__
    static const auto add = DialogHooks::Get<DialogHooks::AddHook>("g_signal_add_emission_hook");
    static const auto dialogType = DialogHooks::Get<std::size_t (*)()>("gtk_dialog_get_type");
    DialogHooks::PrintDialogType();  // the dialog's signals exist from then on
    const std::size_t operation = DialogHooks::OperationType(), dialog = dialogType ? dialogType() : 0;
    const struct {
        const char* name;
        std::size_t type;
        DialogHooks::Hook hook;
    } hooks[3] = {{"create-custom-widget", operation, &DialogHooks::DialogMade},
                  {"begin-print", operation, &DialogHooks::BeginPrint},
                  {"response", dialog, &DialogHooks::Response}};
    for (int i = 0; i < 3; ++i)
        if (const unsigned signal = DialogHooks::Signal(hooks[i].name, hooks[i].type); signal && add) {
            signals_[i] = signal;
            hooks_[i] = add(signal, 0, hooks[i].hook, this, nullptr);
        }
#endif
}

PrintDialogAnswers::~PrintDialogAnswers() {
#ifdef __WXGTK__
    static const auto remove = DialogHooks::Get<DialogHooks::RemoveHook>("g_signal_remove_emission_hook");
    for (int i = 0; i < 3; ++i)
        if (hooks_[i] && remove) remove(signals_[i], hooks_[i]);
#endif
}

void CopyApart(wxPrintData& into, const wxPrintData& from) {
    wxPrintData apart;  // settings of its own
    apart.SetPrinterName(from.GetPrinterName());
    apart.SetNoCopies(from.GetNoCopies());
    apart.SetCollate(from.GetCollate());
    apart.SetOrientation(from.GetOrientation());
    apart.SetPaperId(from.GetPaperId());
    apart.SetPaperSize(from.GetPaperSize());
    apart.SetColour(from.GetColour());
    apart.SetDuplex(from.GetDuplex());
    apart.SetQuality(from.GetQuality());
    apart.SetBin(from.GetBin());
    apart.SetMedia(from.GetMedia());
    apart.SetPrintMode(from.GetPrintMode());
    apart.SetFilename(from.GetFilename());
#if defined(__WXGTK__) && wxUSE_GTKPRINT
    // The toolkit's settings copied (wx takes a copy of what it is given).
    if (auto *source = NativeOf(from), *target = NativeOf(apart); source && target && source->GetPrintConfig())
        target->SetPrintConfig(source->GetPrintConfig());
#endif
    into = apart;
}

}  // namespace plat
