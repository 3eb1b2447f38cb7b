#include "platform/skeleton.h"

class KorvoApp : public plat::SkeletonApp {
public:
    KorvoApp() : plat::SkeletonApp("Korvo") {}
};

wxIMPLEMENT_APP(KorvoApp);
