#include "korvo/core/korvo_app.h"
#include "korvo/measure/korvo_ovr_mng_dlg.h"

wxIMPLEMENT_APP(CKorvoApp);

namespace {

// The windows of the libraries above the view register before the
// application starts, so the view finds them.
const bool windowsRegistered = [] {
    KorvoMeasureRegisterWindows();
    return true;
}();

}  // namespace
