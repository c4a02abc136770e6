/*
 * Works out and keeps what one recording is to be encoded to. begin sets the paths, profile and
 * planned size and rate and clears everything left from an earlier recording, so it has to run
 * before the other methods; fillPlannedEncoderSettings and refreshOutputFps then refine the plan.
 */
#include "RecordingPlan.h"

#include "RecordingDiskRules.h"

namespace mavo::video {

void RecordingPlan::begin(const QString& path, const QString& outputProfileId, const QString& qualityPreset,
                          int sourceWidth, int sourceHeight, int sourceFps)
{
    filePath = path;
    stagingFilePath = stagingPathFor(path);
    startedAt = QDateTime::currentDateTime();

    // The normalised id is kept, not the caller's text, so an unknown profile is recorded as a
    // request for the default.
    requestedOutputProfileId = normalizeOutputProfileId(outputProfileId);
    outputProfile = recordingOutputProfileById(requestedOutputProfileId);
    appliedOutputProfileId = outputProfile.id;
    // Needs outputProfile, which is set just above.
    planOutput(sourceWidth, sourceHeight, sourceFps);
    requestedQualityPreset = appliedQualityPreset = normalizeEncodingQuality(qualityPreset);

    fallbackActive = false;
    streamCopy = false;
    fallbackEncoder.clear();
    fallbackFrom.clear();
    plannedEncoderCandidates.clear();
    plannedEncoder.clear();
    planned = EncoderSettingValues();
    applied = EncoderSettingValues();
    fallbackCandidates.clear();
}

void RecordingPlan::planOutput(int sourceWidth, int sourceHeight, int sourceFps)
{
    if (outputProfile.original) {
        plannedOutputWidth = sourceWidth;
        plannedOutputHeight = sourceHeight;
        plannedOutputFps = sourceFps;
        return;
    }
    plannedOutputWidth = outputProfile.width;
    plannedOutputHeight = outputProfile.height;
    // The profile's rate is an upper limit: 30 with a 25 fps source plans 25, and with an unknown
    // source rate of 0 it plans 30.
    if (outputProfile.fps >= 1 && sourceFps >= 1)
        plannedOutputFps = qMin(outputProfile.fps, sourceFps);
    else if (outputProfile.fps >= 1)
        plannedOutputFps = outputProfile.fps;
    else
        plannedOutputFps = qMax(0, sourceFps);
}

// Reads appliedQualityPreset, so a changed preset needs another call.
void RecordingPlan::fillPlannedEncoderSettings()
{
    const EncoderSettingValues values = plannedEncoderSettings(appliedQualityPreset);
    // Speed preset and tune are kept as texts: an empty one is no setting.
    const QString speedPreset = values.speedPreset.toString();
    const QString tune = values.tune.toString();
    planned.bitrateKbps = values.bitrateKbps;
    planned.quantizer = values.quantizer;
    planned.speedPreset = speedPreset.isEmpty() ? QVariant() : QVariant(speedPreset);
    planned.tune = tune.isEmpty() ? QVariant() : QVariant(tune);
    planned.keyIntMax = values.keyIntMax;
}

// Applies the same limit to a newly learned rate and leaves the size alone.
void RecordingPlan::refreshOutputFps(int rate)
{
    if (!outputProfile.original) {
        if (outputProfile.fps >= 1 && rate >= 1)
            plannedOutputFps = qMin(outputProfile.fps, rate);
        else if (outputProfile.fps >= 1)
            plannedOutputFps = outputProfile.fps;
        else if (rate >= 1)
            plannedOutputFps = rate;
    } else if (rate >= 1) {
        // With an original profile a rate below 1 keeps the earlier plan.
        plannedOutputFps = rate;
    }
}

} // namespace mavo::video
