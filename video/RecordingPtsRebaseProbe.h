#pragma once

#include "PreviewPlayerContext.h"

#include <gst/gst.h>

namespace mavo::video {

// The probe in front of the recording's muxer: it counts what reaches the
// muxer, rebases the timestamps (RecordingPtsRebase) and reports the
// recording ready at the first buffer of its session. Its callback runs on
// the pad's streaming thread.
//
// Every probe added has a rebase state of its own, which the probe's data
// holds and frees with it, once its last callback has returned: removing a
// probe does not wait for a callback that is running, so a state shared from
// one probe to the next could still be written by the old callback after
// the new one had started from it. Returns the probe's id, or 0.
gulong addPtsRebaseProbe(GstPad* pad, const PreviewPlayerContextPtr& ctx, quint64 frameDurationNs);

} // namespace mavo::video
