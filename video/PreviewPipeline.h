#pragma once

#include "GstObjectRef.h"
#include "PreviewPlayerContext.h"
#include "PreviewPolicy.h"

#include <QString>
#include <QVariantMap>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <vector>

namespace mavo::video {

// The running preview pipeline of one player as its builder left it: the
// pipeline (the player's own reference), the elements later steps reach for,
// the probes on them, the preview policy and the source format it is applied
// to. The player and its recording read it; GUI thread only.
class PreviewPipeline
{
public:
    using NewSampleCallback = GstFlowReturn (*)(GstAppSink*, gpointer);

    // The preview's tail shared by both pipelines: colour conversion,
    // scaling, rate limit, the BGRA caps and the appsink.
    struct Tail
    {
        GstElement* convert = nullptr;
        GstElement* scale = nullptr;
        GstElement* rate = nullptr;
        GstElement* bgra = nullptr;
        GstElement* sink = nullptr;
    };
    // Makes the tail's elements into `tail` and `created`; false (with the
    // reason in *error) at the first one that cannot be made.
    static bool createTail(Tail& tail, std::vector<GstElement*>& created, QString* error);
    // Sets up a made tail (its appsink delivering to `onNewSample` with a
    // reference to the context) and remembers its elements.
    void adoptTail(const Tail& tail, const PreviewPlayerContextPtr& ctx, NewSampleCallback onNewSample);
    // Links `upstream` into the adopted tail.
    bool linkTail(GstElement* upstream) const;

    // Links each pad `from` adds to `target`'s sink pad; the handler holds a
    // reference to `target` for as long as it is connected.
    static void linkAddedPads(GstElement* from, GstElement* target);
    // Threads for the tail's conversion and scaling.
    static void spreadConversion(GstElement* convert, GstElement* scale);

    void setPolicy(const PreviewPolicy& newPolicy);
    void applyPolicy();
    // Reads the format of the caps on `pad` into sourceFormat and applies the policy to it.
    void updateSourceFormat(GstPad* pad);
    // Readies every buffer into the rate limit (readyForRateLimit) and drops
    // the ones without a timestamp, counting them in the context. It stays
    // on the pad for as long as the pipeline lives, through its teardown.
    void installRateGuard(const PreviewPlayerContextPtr& ctx);
    void removeProbes();
    // The appsink calls nothing from here on.
    void detachAppSink();
    // Source pads of the tee the wired recording hangs on; 0 without a pipeline.
    int teeSourcePadCount() const;
    // Forgets the elements, the probe ids, the source format and the policy.
    void clear();

    int sourceWidth() const { return sourceFormat.value(QStringLiteral("width")).toInt(); }
    int sourceHeight() const { return sourceFormat.value(QStringLiteral("height")).toInt(); }
    int sourceFps() const { return sourceFormat.value(QStringLiteral("fps")).toInt(); }

    // The player's own reference on the pipeline.
    GstObjectRef<GstElement> pipeline;
    // Borrowed: the pipeline holds these elements as long as it is there.
    GstElement* tee = nullptr;
    GstElement* rawTee = nullptr;
    GstElement* padAddedTarget = nullptr;
    GstElement* sourceCapsFilter = nullptr;
    GstElement* previewConvert = nullptr;
    GstElement* previewScale = nullptr;
    GstElement* previewRate = nullptr;
    GstElement* bgraFilter = nullptr;
    GstElement* appSink = nullptr;
    gulong sourceProbeId = 0;
    gulong rateProbeId = 0;

    PreviewPolicy policy;
    QVariantMap sourceFormat;

    // What the last start was ("wired" or "wireless"); it outlives a stop,
    // for the metadata of a recording that a stop ends.
    QString cameraType;
};

} // namespace mavo::video
