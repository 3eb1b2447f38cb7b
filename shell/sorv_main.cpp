#include "platform/skeleton.h"

class SorvApp : public plat::SkeletonApp {
public:
    SorvApp() : plat::SkeletonApp("Sorv") {}
};

wxIMPLEMENT_APP(SorvApp);
