// Window messages of the stepped-sine and impedance play/record layers, posted
// with wParam = lParam = 0 (plat::PostMessage).
#pragma once

// The requested samples per channel are in the capture buffers (or, in the
// impedance program's calibration, one more period has been summed).
inline constexpr unsigned UM_RECORD_COMPLETE = 0x709;
// The impedance program's calibration capture has ended.
inline constexpr unsigned UM_CAPTURE_END = 0x70A;
// New input peaks are available.
inline constexpr unsigned UM_LEVELS_UPDATE = 0x70B;
