#pragma once

#include "RecordingMetadata.h"
#include "RecordingOutputProfiles.h"

#include <QString>
#include <QStringList>

namespace mavo::video {

// What one recording was asked for and what it got: its files, the output
// profile and quality preset as requested and as applied, the planned output,
// the encoder (planned, in use, fallbacks) and its settings. Kept after the
// recording ends, for the owner's status and the metadata document.
class RecordingPlan : public RecordingEncoding
{
public:
    // A new recording to `path`: everything planned afresh from the
    // requested profile and preset and the source's size and rate.
    void begin(const QString& path, const QString& outputProfileId, const QString& qualityPreset, int sourceWidth,
               int sourceHeight, int sourceFps);
    // The planned output from the source's size and rate and the profile.
    void planOutput(int sourceWidth, int sourceHeight, int sourceFps);
    // The encoder settings the applied preset plans.
    void fillPlannedEncoderSettings();
    // The planned rate once the recording tee's caps give the source's rate.
    void refreshOutputFps(int sourceFps);
    // Output size for the caps in front of the muxer: the planned one, else the source's.
    int outputWidth(int sourceWidth) const { return plannedOutputWidth > 0 ? plannedOutputWidth : sourceWidth; }
    int outputHeight(int sourceHeight) const { return plannedOutputHeight > 0 ? plannedOutputHeight : sourceHeight; }
    // Copies the plan's part of the document.
    void fillMetadata(RecordingMetadata& metadata) const { static_cast<RecordingEncoding&>(metadata) = *this; }

    QString filePath;
    QString stagingFilePath;
    RecordingOutputProfile outputProfile;
    QString fallbackEncoder;
    QStringList fallbackCandidates;
};

} // namespace mavo::video
