/*
 * Starts Tumo through the platform's application skeleton, which gets its name.
 */
#include "platform/skeleton.h"

class TumoApp : public plat::SkeletonApp {
public:
    TumoApp() : plat::SkeletonApp("Tumo") {}
};

wxIMPLEMENT_APP(TumoApp);
