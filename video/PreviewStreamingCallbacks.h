#pragma once

#include "PreviewPlayerContext.h"

#include <QString>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

namespace mavo::video {

// What GStreamer calls of a preview player: the bus sync handler, the
// appsink callback and the frame probes. They run on streaming threads,
// touch only the context and the image provider, and post the rest to the
// player's thread. Bus handling is in CameraPreviewPlayerBus.cpp, frames
// in CameraPreviewPlayerFrames.cpp.
struct PreviewStreamingCallbacks
{
    static GstBusSyncReply onBusMessage(GstBus* bus, GstMessage* message, gpointer data);
    static void onBusError(PreviewPlayerContext* ctx, GstMessage* message, const QString& source);
    static void onBusWarning(PreviewPlayerContext* ctx, GstMessage* message, const QString& source);
    static void onBusEos(PreviewPlayerContext* ctx, GstMessage* message, const QString& source);
    static void onBusForwarded(PreviewPlayerContext* ctx, GstMessage* message);
    static void reportPreviewBusError(PreviewPlayerContext* ctx, const QString& text, const QString& details,
                                      const QString& source, const QString& domainAndCode);
    static GstFlowReturn onNewSample(GstAppSink* sink, gpointer data);
    static void noteRtspFrameGap(PreviewPlayerContext* ctx);
    static GstPadProbeReturn onSourceFrameProbe(GstPad* pad, GstPadProbeInfo* info, gpointer data);
    static GstPadProbeReturn onRateInputProbe(GstPad* pad, GstPadProbeInfo* info, gpointer data);
};

} // namespace mavo::video
