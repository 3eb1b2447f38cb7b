// The room-acoustical parameter overlays: earlier estimate sets that every
// parameter graph of the run draws beside its own set. The store owns its
// records; it is empty at start-up and its records are destroyed at exit.
// The operations on it are AcParGraphModel's (ac_par_graph_model.h).
#pragma once

#include <memory>
#include <vector>

#include "room/rev_est.h"

std::vector<std::unique_ptr<CRevEstData>>& AcParOverlays();
