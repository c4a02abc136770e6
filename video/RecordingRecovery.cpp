#include "RecordingRecovery.h"

#include "FragmentedMp4.h"
#include "Mp4DemuxCheck.h"
#include "Mp4FrameRecovery.h"
#include "RecordingFilePublish.h"
#include "RecordingMetadata.h"
#include "RecordingStagingClaims.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace mavo::video {

namespace {

const QString kStagingSuffix = QStringLiteral(".part");

// "<yyyyMMdd-HHmmss>_<type>[_<tag>].mp4": the start and the connection type.
void describeFromName(const QString& fileName, RecordingMetadata& m)
{
    const QDateTime start = QDateTime::fromString(fileName.left(15), QStringLiteral("yyyyMMdd-HHmmss"));
    if (start.isValid())
        m.startedAt = start;
    const QString type = fileName.section(QLatin1Char('_'), 1, 1).section(QLatin1Char('.'), 0, 0);
    if (type.startsWith(QLatin1String("wired")) || type.startsWith(QLatin1String("wireless")))
        m.cameraType = type.startsWith(QLatin1String("wireless")) ? QStringLiteral("wireless") : QStringLiteral("wired");
}

// `whole`: the completed file reads back as whole; one that does not is
// published all the same, so that its frames stay, but not as ok.
RecordingMetadata recoveredMetadata(const QString& filePath, qint64 durationMs, const QDateTime& lastWritten, bool whole)
{
    RecordingMetadata m;
    // Nothing is known of the recording but its file: no settings are claimed.
    m.requestedQualityPreset.clear();
    m.appliedQualityPreset.clear();
    m.encoderInputFormat.clear();
    m.requestedOutputProfileId.clear();
    m.appliedOutputProfileId.clear();
    m.filePath = filePath;
    describeFromName(QFileInfo(filePath).fileName(), m);
    if (!m.startedAt.isValid())
        m.startedAt = lastWritten.addMSecs(-durationMs);
    m.endedAt = m.startedAt.addMSecs(durationMs);
    m.ok = whole;
    m.stopReason = QStringLiteral("recovered");
    return m;
}

// A staging file that its recording's end kept has its own document; once
// the file is published under its final name, or removed, that document
// names a file that is gone, and the published file has its own.
void removeStagingDocument(const QString& stagingPath)
{
    QFile document(recordingMetadataPathFor(stagingPath));
    if (document.exists() && !document.remove()) {
        qWarning().noquote() << QStringLiteral("recording-recovery document-remove-failed staging=%1 document=%2 error=%3")
                                    .arg(stagingPath, document.fileName(), document.errorString());
    }
}

// Publishes the completed or re-indexed file; `whole` when GStreamer's
// demuxer read every frame it names and no whole frame was given up.
RecoveredStagingFile publishRecovered(RecoveredStagingFile result, const QDateTime& lastWritten, bool whole)
{
    const QString& stagingPath = result.stagingPath;
    const Mp4FileFacts facts = inspectMp4File(stagingPath);
    if (!whole)
        qWarning().noquote() << QStringLiteral("recording-recovery not-whole staging=%1").arg(stagingPath);
    const QString finalPath = stagingPath.left(stagingPath.size() - kStagingSuffix.size());
    const QString target = freeRecordingPathFor(finalPath);
    // The recovery found this file's frames: one under the publish's size
    // floor (a stream copy cut after its first key frame) is published all
    // the same rather than repaired again at every start.
    if (target.isEmpty()
        || !publishRecordingWithMetadata(stagingPath, target, recoveredMetadata(target, facts.durationMs, lastWritten, whole),
                                         nullptr, PublishCheck::FramesFound)) {
        qWarning().noquote() << QStringLiteral("recording-recovery publish-failed staging=%1 output=%2")
                                    .arg(stagingPath, target);
        return result;
    }
    removeStagingDocument(stagingPath);
    result.outcome = RecoveredStagingFile::Outcome::Published;
    result.filePath = target;
    result.durationMs = facts.durationMs;
    qInfo().noquote() << QStringLiteral("recording-recovery published staging=%1 output=%2 durationMs=%3 frames=%4 "
                                        "fragments=%5")
                             .arg(stagingPath, target, QString::number(facts.durationMs), QString::number(facts.frames),
                                  QString::number(facts.completeFragments));
    return result;
}

// Whether GStreamer's demuxer reads the file to its end, exactly the frames
// found in its media data (their sizes, in their order); logs why not.
bool demuxerReadsAll(const QString& stagingPath, const QList<qint64>& sizes)
{
    const DemuxedFile read = demuxH264File(stagingPath);
    if (read.read && read.sampleSizes == sizes)
        return true;
    qWarning().noquote() << QStringLiteral("recording-recovery demuxer-check staging=%1 frames=%2 of=%3 error=%4")
                                .arg(stagingPath, QString::number(read.frames), QString::number(sizes.size()),
                                     read.error.isEmpty() ? QStringLiteral("none") : read.error);
    return false;
}

} // namespace

RecoveredStagingFile recoverStagingFile(const QString& stagingPath)
{
    RecoveredStagingFile result;
    result.stagingPath = stagingPath;
    const QFileInfo info(stagingPath);
    const qint64 bytes = info.size();
    const QDateTime lastWritten = info.lastModified();
    // The frames are found in the media data, whatever its headers say.
    const FoundFrames found = findMp4Frames(stagingPath);
    if (found.frames == 0) {
        const Mp4FileFacts before = inspectMp4File(stagingPath);
        // What cannot be read may hold frames all the same: it stays.
        if ((!before.mp4 && bytes > 0) || before.frames > 0 || before.damaged) {
            qWarning().noquote() << QStringLiteral("recording-recovery kept-unreadable staging=%1 bytes=%2")
                                        .arg(stagingPath, QString::number(bytes));
            return result;
        }
        // No frame was whole: nothing in it can be played.
        if (QFile::remove(stagingPath)) {
            removeStagingDocument(stagingPath);
            result.outcome = RecoveredStagingFile::Outcome::Removed;
            qInfo().noquote() << QStringLiteral("recording-recovery removed-empty staging=%1 bytes=%2")
                                     .arg(stagingPath, QString::number(bytes));
        } else {
            qWarning().noquote() << QStringLiteral("recording-recovery remove-failed staging=%1 bytes=%2")
                                        .arg(stagingPath, QString::number(bytes));
        }
        return result;
    }
    // What a writer that stopped leaves is completed in place, as the
    // recorder's own end does, and judged as any other.
    // The muxer writes at most three boxes for a fragment, and a fragment
    // holds a frame: a file of many more boxes is no file it left.
    if (found.boxes <= 3 * found.frames + 8 && mp4AsItsWriterLeftIt(stagingPath, found)) {
        QString error;
        if (!completeFragmentedMp4(stagingPath, &error)) {
            // Published, it would not play; a later start, with room on the
            // disk, may yet complete it.
            qWarning().noquote() << QStringLiteral("recording-recovery header-completion failed staging=%1 error=%2")
                                        .arg(stagingPath, error);
            qWarning().noquote() << QStringLiteral("recording-recovery kept-unplayable staging=%1 bytes=%2")
                                        .arg(stagingPath, QString::number(QFileInfo(stagingPath).size()));
            return result;
        }
        const Mp4FileFacts facts = inspectMp4File(stagingPath);
        const FoundFrames completed = findMp4Frames(stagingPath);
        if (facts.whole && completed.frames == facts.frames && demuxerReadsAll(stagingPath, completed.sizes)) {
            const bool whole = completed.clean && completed.frames >= found.frames;
            return publishRecovered(result, lastWritten, whole);
        }
    }
    const RebuiltIndex index = rebuildMp4IndexFromFrames(stagingPath);
    if (!index.error.isEmpty()) {
        qWarning().noquote() << QStringLiteral("recording-recovery index-failed staging=%1 error=%2")
                                    .arg(stagingPath, index.error);
        qWarning().noquote() << QStringLiteral("recording-recovery kept-unplayable staging=%1 bytes=%2")
                                    .arg(stagingPath, QString::number(QFileInfo(stagingPath).size()));
        return result;
    }
    qInfo().noquote() << QStringLiteral("recording-recovery index-rebuilt staging=%1 frames=%2 clean=%3")
                             .arg(stagingPath, QString::number(index.frames), QString::number(int(index.clean)));
    const bool whole = index.clean && index.frames >= found.frames && demuxerReadsAll(stagingPath, index.sizes);
    return publishRecovered(result, lastWritten, whole);
}

QList<RecoveredStagingFile> recoverStagingFiles(const QString& basePath)
{
    QList<RecoveredStagingFile> results;
    if (basePath.trimmed().isEmpty())
        return results;
    const QDir::Filters folders = QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks;
    const QStringList pattern{QStringLiteral("*.mp4") + kStagingSuffix};
    for (const QFileInfo& camera : QDir(basePath).entryInfoList(folders, QDir::Name)) {
        for (const QFileInfo& day : QDir(camera.absoluteFilePath()).entryInfoList(folders, QDir::Name)) {
            const QDir dayDir(day.absoluteFilePath());
            for (const QFileInfo& file : dayDir.entryInfoList(pattern, QDir::Files | QDir::NoSymLinks, QDir::Name)) {
                const QString staging = file.absoluteFilePath();
                if (!claimStagingFile(staging))
                    continue; // a recording of this run writes it
                const int lock = lockStagingFile(staging);
                if (lock >= 0)
                    results.append(recoverStagingFile(staging));
                else
                    qInfo().noquote() << QStringLiteral("recording-recovery skipped-locked staging=%1").arg(staging);
                unlockStagingFile(lock);
                releaseStagingFile(staging);
            }
        }
    }
    return results;
}

} // namespace mavo::video
