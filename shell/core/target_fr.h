// A target frequency response as the frequency-response windows and views
// draw it: frequencies (Hz, ascending), values (dB, or degrees for a phase
// target) and phases, with a plot type, a visible flag, a colour and a name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shell/ui/graph_colors.h"

class CTargetFr {
public:
    // Arrays of `count` zeros (none for a count below 1), an empty name.
    explicit CTargetFr(int count);

    std::int32_t m_plotType = 0;
    std::int32_t m_count = 0;
    std::int32_t m_visible = 1;
    ColorRef m_color = 0;
    std::vector<float> m_freq;
    std::vector<float> m_value;
    std::vector<float> m_phase;
    std::string m_name;
};
