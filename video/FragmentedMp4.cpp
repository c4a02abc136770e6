/*
 * Completes a recording as a chain of in-place edits, each made only when the layout just read
 * calls for it, and ends by judging whether the file plays whole. Control goes from damaged box
 * headers to a headerless first fragment, then to an unfinished finalisation, a cut last fragment
 * and the durations. An edit that the chain continues from is followed by a fresh readLayout,
 * since offsets and facts from before it no longer hold. An empty reason means success throughout.
 */
#include "FragmentedMp4.h"

#include "Mp4BoxResync.h"
#include "Mp4CompletionSteps.h"
#include "Mp4LayoutReading.h"

#include <QFile>

namespace mavo::video {

using namespace mp4;

namespace {

// Why a file does not play whole to its end; empty when it does.
QString unplayableReason(const Layout& layout)
{
    if (!layout.facts.mp4)
        return QStringLiteral("no MP4");
    // A repair that the reader found but the file does not hold yet counts as damage, so the
    // answer is about the file as it is on disk.
    if (layout.facts.damaged || layout.repairedFtypSize || !layout.repairedHeaders.isEmpty() || layout.headerlessMdat)
        return QStringLiteral("box headers that lead to no box");
    if (layout.cutBox)
        return QStringLiteral("a box runs past the file's end");
    if (layout.facts.frames < 1)
        return QStringLiteral("no whole frame");
    // Only a fragmented file is judged by its lengths: 12000 ms of frames under a header of 2000
    // ms is refused, while a header longer than the frames passes.
    if (layout.facts.fragmented && layout.facts.durationMs > layout.facts.headerDurationMs)
        return QStringLiteral("the header gives %1 ms of %2").arg(layout.facts.headerDurationMs).arg(layout.facts.durationMs);
    return {};
}

// Each step of the completion, on the layout as the one before left it.
QString completeFile(QFile& file, int frameRate)
{
    Layout layout = readLayout(file);
    if (layout.repairedFtypSize) {
        if (!writeBoxHeader(file, 0, *layout.repairedFtypSize, "ftyp"))
            return file.errorString();
        layout = readLayout(file);
    }
    if (!layout.repairedHeaders.isEmpty()) {
        for (const Box& header : std::as_const(layout.repairedHeaders)) {
            if (!writeRepairedHeader(file, header))
                return file.errorString();
        }
        layout = readLayout(file);
    }
    if (layout.headerlessMdat) {
        const bool hadFrames = layout.facts.frames > 0;
        if (const QString error = writeHeaderForFirstFragment(file, *layout.headerlessMdat, frameRate); !error.isEmpty())
            return error;
        // The final check would refuse a file without a frame, yet a start that was cut off counts
        // as done, so this returns before it.
        if (!hadFrames)
            return {}; // a start without a whole frame, cut off
        layout = readLayout(file);
    }
    if (!layout.facts.mp4 || !layout.mvhd || layout.movieTimescale == 0)
        return QStringLiteral("no movie header");
    // One trace is enough: an mdat laid over the fragments, a retired moov, or a moov that runs
    // past the file's end.
    const bool finalisationCut =
        layout.coveringMdat || layout.retiredMoovAt >= 0 || (layout.cutBox && layout.cutBox->type == "moov");
    if (layout.facts.fragmented && finalisationCut) {
        if (!restoreFragmentedLayout(file, layout))
            return file.errorString();
        layout = readLayout(file);
    }
    if (layout.facts.fragmented && layout.orphanMdat) {
        if (const QString error = trimCutFragment(file, layout); !error.isEmpty())
            return error;
        layout = readLayout(file);
    }
    // Comes after the trim, because the samples given a header there count towards the playable
    // length.
    if (layout.facts.fragmented && layout.facts.durationMs > layout.facts.headerDurationMs) {
        if (const QString error = writeDurations(file, layout); !error.isEmpty())
            return error;
        layout = readLayout(file);
    }
    return unplayableReason(layout);
}


} // namespace

Mp4FileFacts inspectMp4File(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return readLayout(file).facts;
}

bool completeFragmentedMp4(const QString& path, QString* error, int frameRate)
{
    QFile file(path);
    // Unbuffered: a write the disk refuses fails where it is made, and leaves
    // nothing behind that a later step would write.
    QString reason = file.open(QIODevice::ReadWrite | QIODevice::Unbuffered) ? completeFile(file, frameRate)
                                                                              : file.errorString();
    // On success *error keeps whatever the caller had in it.
    if (!reason.isEmpty() && error)
        *error = reason;
    return reason.isEmpty();
}

} // namespace mavo::video
