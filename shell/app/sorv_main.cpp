#include "decay/ui/decay_register.h"
#include "frwin/frwin_register.h"
#include "meters/ui/meters_register.h"
#include "room/ui/room_register.h"
#include "shell/vam_app.h"

wxIMPLEMENT_APP(CVamApp);

namespace {

// The analysis windows register with the impulse-response view before the
// application starts, so the main frame finds them.
const bool windowsRegistered = [] {
    FrwinRegisterWindows();
    RoomRegisterWindows();
    DecayRegisterWindows();
    MetersRegisterWindows();
    return true;
}();

}  // namespace
