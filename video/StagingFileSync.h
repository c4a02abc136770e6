#pragma once

#include <QString>

#include <gst/gst.h>

#include <memory>
#include <utility>

namespace mavo::video {

// Brings a recording's staging file to storage while it is written, so that
// a power cut loses at most the fragment the muxer was filling: the kernel
// alone may keep written pages in memory for half a minute or longer.
//
// Each recording branch has a thread of its own for it, so that a slow or
// failing disk never holds up the streaming threads (whose wait would drop
// preview and recording frames), the GUI thread or another camera's
// recording. The file sink's pad probe only counts and wakes it; what comes
// while a sync runs folds into the next one. The muxer writes each frame as
// it comes and a fragment's index when the fragment closes, so one sync
// after each index brings the whole fragment to storage.
class StagingFileSync
{
public:
    StagingFileSync(const QString& stagingPath, const QString& cameraId);
    // Asks the thread to end and lets it go: it ends after the sync under
    // way, which may be waiting on a slow disk; what it uses it owns.
    ~StagingFileSync();
    StagingFileSync(const StagingFileSync&) = delete;
    StagingFileSync& operator=(const StagingFileSync&) = delete;

    // A buffer probe on the file sink's sink pad that asks for a sync at
    // every buffer (on the streaming thread; it never waits on the disk). It
    // keeps the shared state alive, not this object.
    gulong installOn(GstElement* fileSink);

    struct State;

    // What the syncs of the file came to, asked at the recording's end. On
    // Linux a sync that failed may have dropped the pages it could not
    // write, and a later flush of the same file can succeed without them:
    // one failure leaves the recording not known to be whole.
    class Verdict
    {
    public:
        Verdict() = default;
        // The error of the first sync that failed, or empty. It ends the
        // syncs and waits for the one under way (a slow disk may hold it),
        // so it is for a worker that may block, and final once it returned.
        QString failure() const;

    private:
        friend class StagingFileSync;
        explicit Verdict(std::shared_ptr<State> state) : m_state(std::move(state)) {}
        std::shared_ptr<State> m_state;
    };
    Verdict verdict() const { return Verdict(m_state); }

private:
    std::shared_ptr<State> m_state;
};

} // namespace mavo::video
