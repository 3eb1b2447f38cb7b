// The order of every start of a measurement whose run replaces what a
// document or a record holds (a curve, a meter's history or bands, a
// recorder's result): the devices first, the old contents only after.
//
// open() opens the devices and starts the first record; when a device (or a
// [Loopback] key) refuses, it has said why, and close() closes whatever it
// opened. The contents then stay as they were: the curve, the document's
// name and its modified flag. Only a start whose devices opened calls
// replace(), which clears the document or record (and keeps what the run
// replaces, as an automatic overlay does). A record completes through the
// GUI thread's queue, so replace() always runs before the first record is
// taken. GUI thread only; no toolkit.
#pragma once

#include <functional>

namespace audio {

bool StartMeasurement(const std::function<bool()>& open, const std::function<void()>& replace,
                      const std::function<void()>& close = {});

}  // namespace audio
