// The drawing preparation of the analyser's per-bin curves (spectrum,
// overlay, difference): the bins of the shown range mapped to pixels and
// reduced to at most four vertices per pixel column (its entry, extremes and
// exit), so a paint draws a few lines per column instead of one per bin and
// draws the same pixels. Window-free; the buffers are made once.
#pragma once

#include <vector>

#include "analyzer/vam_model.h"
#include "shell/ui/column_polyline.h"
#include "shell/ui/pixel_mapping.h"

class VamCurvePoints {
public:
    VamCurvePoints();

    // The curve values[k] (less minus[k] when minus is given) of a spectrum of
    // n points at rate over the bins m.BinRange(n, rate) gives, at the bin
    // frequencies (their log10 when logX), mapped through map. With reduce
    // false every bin is a vertex. The points stay valid until the next Build.
    const std::vector<PixelPoint>& Build(const VamModel& m, const PixelMapping& map, bool logX, const float* values,
                                         int n, float rate, const float* minus, bool reduce = true);
    // The same over the bins RtBinRange gives between the limits low and high.
    const std::vector<PixelPoint>& Build(float low, float high, const PixelMapping& map, bool logX,
                                         const float* values, int n, float rate, const float* minus,
                                         bool reduce = true);

private:
    std::vector<PixelPoint> all_, reduced_;
};
