#pragma once

#include "manager/recording/DiskFullBatch.h"
#include "manager/recording/RecordingFolders.h"
#include "manager/recording/CameraOutputProfiles.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>


namespace mavo::video {
class CameraPreviewPlayer;
} // namespace mavo::video

namespace mavo::app {

class FirstConnectGraces;
class InputModeController;
struct ManagerServices;
class CameraPreviews;
class ShownCameras;
struct ShownCamera;
class StatusLine;

// Recording start and stop of one camera or of all, the questions the user
// interface and the registry ask about recordings, and the recording fields
// of the shown cameras (ShownCameras), which the players' recording signals
// drive. The player records; this class decides. A full disk stops every
// recording on the same storage root and hands the ends to the disk-full
// batch. Owns the folders, profiles and disk-full batch the manager hands its
// other recording calls to; reads the services and players of core/, hears
// the players' recording signals itself, and writes the shown cameras'
// recording fields and the status line directly. GUI thread only.
class RecordingController : public QObject
{
    Q_OBJECT

public:
    RecordingController(const ManagerServices& services, ShownCameras& shown, const CameraPreviews& previews,
                        StatusLine& status, FirstConnectGraces& graces,
                        const InputModeController& modes);
    ~RecordingController();
    RecordingController(const RecordingController&) = delete;
    RecordingController& operator=(const RecordingController&) = delete;

    RecordingFolders& folders() { return m_folders; }
    const RecordingFolders& folders() const { return m_folders; }
    CameraOutputProfiles& profiles() { return m_profiles; }
    const CameraOutputProfiles& profiles() const { return m_profiles; }
    DiskFullBatch& diskFull() { return m_diskFull; }

    static bool h264EncoderAvailable();
    static bool wiredHardwareH264EncoderAvailable();
    static QString h264EncoderUnavailableReason();
    static bool reencodeAvailable();

    void toggleRecording(const QString& cameraId);
    void startRecording(const QString& cameraId);
    void stopRecording(const QString& cameraId);
    int startRecordingAllEligible();
    int stopRecordingAll();

    int eligibleRecordingStartCount() const;
    int activeRecordingCount() const;
    bool canStopRecordingAll() const;
    bool isRecording(const QString& cameraId) const;
    bool isRegisteredCameraRecording(const QString& registeredCameraId) const;
    QVariantMap recordingInfo(const QString& cameraId) const;
    // recordingChoiceLocksMap for the camera, were it set to that profile.
    QVariantMap recordingChoiceLocks(const QString& cameraId, const QString& outputProfileId) const;

    // What a player reports of its recording. `sender` is the reporting
    // player (a retired one included); null means the camera's current one.
    void onRecordingBusyChanged(const QString& cameraId, bool busy);
    void onRecordingChanged(mavo::video::CameraPreviewPlayer* sender, const QString& cameraId, bool recording);
    void onRecordingReady(mavo::video::CameraPreviewPlayer* sender, const QString& cameraId, qulonglong session);
    void onRecordingStatusChanged(const QString& cameraId, const QString& status);
    void onRecordingFinished(mavo::video::CameraPreviewPlayer* sender, const QString& cameraId,
                             const QString& filePath, bool ok, const QString& message);
    void onRecordingStopRequested(mavo::video::CameraPreviewPlayer* sender, const QString& cameraId,
                                  const QString& reason);

private:
    mavo::video::CameraPreviewPlayer* signalPlayer(mavo::video::CameraPreviewPlayer* sender,
                                                   const QString& cameraId) const;
    bool isPending(const QString& cameraId) const;
    void setPending(const QString& cameraId, bool pending);
    void setRecordingState(const QString& cameraId, bool recording, const QString& status);
    bool countsAsRecording(const ShownCamera& camera) const;
    QStringList eligibleStartIds() const;
    // The steps of a start: the refusals (with the camera's entry when it
    // may start), the image settings fetch that may run a nested event
    // loop, and the player's start.
    bool checkStartable(const QString& cameraId, ShownCamera* entry);
    bool fetchImageSettings(const QString& cameraId, const ShownCamera& entry);
    void startPlayerRecording(const QString& cameraId);
    void stopRecordingsOnSameVolume(mavo::video::CameraPreviewPlayer* sender, const QString& cameraId);

    const ManagerServices& m_services;
    ShownCameras& m_shown;
    const CameraPreviews& m_previews;
    StatusLine& m_status;
    const InputModeController& m_modes;
    RecordingFolders m_folders;
    CameraOutputProfiles m_profiles;
    DiskFullBatch m_diskFull;
};

} // namespace mavo::app
