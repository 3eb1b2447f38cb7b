/*
 * Builds a target response whose three zeroed arrays share one clamped count.
 */
#include "shell/core/target_fr.h"

#include <algorithm>

CTargetFr::CTargetFr(int count)
    : m_count(std::max(count, 0)),
      m_freq(std::size_t(m_count)),
      m_value(std::size_t(m_count)),
      m_phase(std::size_t(m_count)) {}
