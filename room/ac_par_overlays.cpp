/*
 * One process-wide list, handed out by reference so callers edit it directly.
 */
#include "room/ac_par_overlays.h"

namespace {

std::vector<std::unique_ptr<CRevEstData>> theAcParOverlays;

}  // namespace

std::vector<std::unique_ptr<CRevEstData>>& AcParOverlays() { return theAcParOverlays; }
