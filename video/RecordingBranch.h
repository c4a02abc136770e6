#pragma once

#include "GstElementHelpers.h"
#include "GstObjectRef.h"
#include "PreviewPlayerContext.h"
#include "StagingFileSync.h"
#include "TeeRequestPad.h"

#include <QList>
#include <QString>

#include <gst/gst.h>

#include <initializer_list>
#include <memory>
#include <vector>

namespace mavo::video {

class PreviewPipeline;
class RecordingPlan;

// References of their own on a branch's elements, for a worker that must
// reach them after the branch let them go.
using ElementRefs = std::vector<GstObjectRef<GstElement>>;

// The GStreamer side of one recording: the branch's elements in the running
// preview pipeline ("q_rec", "rec_*"), its link to a tee through a request
// pad, the probes that count, rebase and gate its buffers, its cut-off at
// the stop and its removal. Built and taken apart on the GUI thread; its
// probes run on streaming threads and touch only the player context.
class RecordingBranch
{
public:
    RecordingBranch(const PreviewPlayerContextPtr& ctx, PreviewPipeline& preview, QString& lastError);

    // A re-encoding branch (convert, optional scale, clock overlay, encoder,
    // parser, caps, muxer, file sink) or a stream copy of the camera's H.264.
    // The plan learns the encoder and its applied settings. False with
    // lastError set; what was added stays listed for the teardown.
    bool buildReencode(const QString& stagingPath, const QString& encoderName, bool wired, RecordingPlan& plan);
    bool buildStreamCopy(const QString& stagingPath, RecordingPlan& plan);

    // The tee the branch hangs on.
    void setTee(GstElement* tee) { m_tee = tee; }
    GstElement* tee() const { return m_tee; }
    // Links the built branch to a new pad of the tee and brings it to the
    // pipeline's state; the plan's rate follows the tee's caps.
    bool linkToTee(RecordingPlan& plan);
    void installPtsRebaseProbe(int outputFps);
    bool hasPtsRebaseProbe() const { return m_ptsRebaseProbeId != 0; }
    // Every counting, rebasing and mux-flow probe off, their counts at zero.
    void removeProbes();

    // The stop: cuts the branch off the tee on its pad's streaming thread
    // and sends it EOS (at once when there is no tee pad).
    void cutOffWithEos();
    // Unlinks the branch from the tee and gives the tee pad back.
    void releaseTeePad();
    // The branch of a failed encoder: off the tee, at NULL and out of the pipeline.
    void dropForRebuild();
    // The finalize's teardown; with `asyncNullPending` (a close worker still
    // takes the elements to NULL) they are only set aside for a later sweep.
    void teardown(bool asyncNullPending);
    // Elements that reached NULL leave the pipeline.
    void sweep();
    // A reference of its own on each element, for a close worker.
    ElementRefs referencedElements() const;
    // True once every element is at NULL.
    bool elementsAtNull() const;

    // What the syncs of the staging file this branch writes come to; none
    // before its file sink is built. It outlasts the branch's teardown.
    StagingFileSync::Verdict stagingSyncVerdict() const
    {
        return m_stagingSync ? m_stagingSync->verdict() : StagingFileSync::Verdict();
    }

    bool hasQueue() const { return m_queue != nullptr; }
    int elementCount() const { return int(m_elements.size()); }
    int abandonedCount() const { return int(m_abandoned.size()); }

    static QString padCapsText(GstPad* pad);
    static bool sinkCapsNegotiated(GstElement* element);

private:
    GstElement* makeQueue();
    // The branch's queue and then the named elements, in order, into out[];
    // at the first that cannot be made the made ones are dropped.
    bool makeQueueAnd(std::initializer_list<ElementRecipe> recipes, GstElement** out);
    void configureTail(GstElement* parse, GstElement* mux, GstElement* sink, const QString& stagingPath);
    void addElement(GstElement* element);
    // Adds queue and convert, links them and, for a scaled output, a scale after them;
    // *last is the chain's end. On failure the `pending` elements are dropped.
    bool addConvertChain(GstElement* queue, GstElement* convert, bool wired, bool scaled, GstElement** last,
                         std::initializer_list<GstElement*> pending);
    bool linkEncoderChain(GstElement* before, GstElement* encoder, GstElement* identity, GstElement* parser,
                          GstElement* mux, GstElement* sink);
    void installCounters(GstElement* convert, GstElement* encoder);
    void refreshFrameRate(RecordingPlan& plan);
    void installMuxFlowProbe(GstElement* parser);
    void removeMuxFlowProbe();
    void removePtsRebaseProbe();
    void removeConvertProbe();
    void removeEncoderProbes();
    void clearElementPointers();
    void allowUnlinkedTees();
    gulong holdTeePad(GstPadProbeType type);

    static void sendBranchEos(PreviewPlayerContext* ctx, GstPad* target);
    static GstPadProbeReturn teePadBlocked(GstPad* pad, GstPadProbeInfo* info, gpointer data);
    static GstPadProbeReturn holdPad(GstPad* pad, GstPadProbeInfo* info, gpointer data);
    static GstPadProbeReturn keyFrameGate(GstPad* pad, GstPadProbeInfo* info, gpointer data);
    static GstPadProbeReturn onMuxFlowProbe(GstPad* pad, GstPadProbeInfo* info, gpointer data);

    PreviewPlayerContextPtr m_ctx;
    PreviewPipeline& m_preview;
    QString& m_lastError;

    // Borrowed: the pipeline holds the tee and, while they are in it, the
    // branch's elements; the branch lets an element go only by taking it
    // out of the pipeline.
    GstElement* m_tee = nullptr;
    TeeRequestPad m_teePad;
    GstElement* m_queue = nullptr;
    GstElement* m_mux = nullptr;
    GstElement* m_capsFilter = nullptr;
    GstElement* m_convert = nullptr;
    GstElement* m_encoder = nullptr;
    GstElement* m_parse = nullptr;
    gulong m_teePadProbeId = 0;
    gulong m_ptsRebaseProbeId = 0;
    gulong m_convertProbeId = 0;
    gulong m_encSinkProbeId = 0;
    gulong m_encSrcProbeId = 0;
    gulong m_muxFlowProbeId = 0;
    QList<GstElement*> m_elements;
    // Elements a close worker still takes to NULL, left in the pipeline until
    // a sweep finds them there.
    QList<GstElement*> m_abandoned;
    // Brings the staging file to storage while this branch writes it.
    std::unique_ptr<StagingFileSync> m_stagingSync;
};

} // namespace mavo::video
