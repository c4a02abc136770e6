// The manager's recording face: its properties and invokables handed to the
// recording classes (app/manager/recording).
#include "manager/CameraManager.h"

#include "manager/recording/RecordingController.h"
#include "settings/RecordingPresets.h"

namespace mavo::app {

// ---- encoders and profiles ----

bool CameraManager::h264EncoderAvailable() const
{
    // The encoder questions go to static functions of RecordingController, so unlike the calls
    // below they need no m_recording object.
    return RecordingController::h264EncoderAvailable();
}

bool CameraManager::wiredHardwareH264EncoderAvailable() const
{
    return RecordingController::wiredHardwareH264EncoderAvailable();
}

QString CameraManager::h264EncoderUnavailableReason() const
{
    return RecordingController::h264EncoderUnavailableReason();
}

bool CameraManager::recordingReencodeAvailable() const
{
    // This is asked for the machine as a whole, not for one camera, which is why no id is taken.
    return RecordingController::reencodeAvailable();
}

QString CameraManager::recordingQualityPreset() const
{
    // The profile questions go one step further, to the object that profiles() returns, and
    // m_recording only leads to it.
    return m_recording->profiles().qualityPreset();
}

QString CameraManager::recordingOutputProfile() const
{
    return m_recording->profiles().outputProfile();
}

QString CameraManager::recordingOutputProfileIdForSource(int width, int height, int fps) const
{
    // The id follows from width, height and rate alone through a free function; neither the
    // settings nor any camera has a say in it.
    return recordingOutputProfileIdForSize(width, height, fps);
}

QString CameraManager::preferredRecordingOutputProfileForCamera(const QString& cameraId) const
{
    return m_recording->profiles().preferredOutputProfileForCamera(cameraId);
}

// ---- start, stop and questions ----

void CameraManager::toggleRecording(const QString& cameraId)
{
    // Starting and stopping return nothing; a caller that needs the outcome has to ask isRecording
    // or recordingInfo.
    m_recording->toggleRecording(cameraId);
}

void CameraManager::startRecording(const QString& cameraId)
{
    m_recording->startRecording(cameraId);
}

void CameraManager::stopRecording(const QString& cameraId)
{
    m_recording->stopRecording(cameraId);
}

int CameraManager::startRecordingAllEligible()
{
    return m_recording->startRecordingAllEligible();
}

int CameraManager::stopRecordingAll()
{
    return m_recording->stopRecordingAll();
}

int CameraManager::eligibleRecordingStartCount() const
{
    return m_recording->eligibleRecordingStartCount();
}

int CameraManager::activeRecordingCount() const
{
    return m_recording->activeRecordingCount();
}

bool CameraManager::canStopRecordingAll() const
{
    return m_recording->canStopRecordingAll();
}

bool CameraManager::isRecording(const QString& cameraId) const
{
    return m_recording->isRecording(cameraId);
}

bool CameraManager::isRegisteredCameraRecording(const QString& registeredCameraId) const
{
    // This takes the id of the registration, while isRecording takes the id of the camera; the two
    // are not interchangeable.
    return m_recording->isRegisteredCameraRecording(registeredCameraId);
}

QVariantMap CameraManager::recordingInfo(const QString& cameraId) const
{
    return m_recording->recordingInfo(cameraId);
}

QVariantMap CameraManager::recordingChoiceLocks(const QString& cameraId, const QString& outputProfileId) const
{
    // The answer depends on the output profile passed in, so it has to be asked again when another
    // profile is selected.
    return m_recording->recordingChoiceLocks(cameraId, outputProfileId);
}

// ---- folders ----

QString CameraManager::recordingBasePath() const
{
    // The folder calls all go through folders(), which keeps the common folder and the folders of
    // single slots in one place.
    return m_recording->folders().basePath();
}

QUrl CameraManager::recordingBasePathUrl() const
{
    return m_recording->folders().basePathUrl();
}

QString CameraManager::recordingBasePathForSlot(int slotIndex) const
{
    return m_recording->folders().basePathForSlot(slotIndex);
}

QUrl CameraManager::recordingBasePathUrlForSlot(int slotIndex) const
{
    return m_recording->folders().basePathUrlForSlot(slotIndex);
}

bool CameraManager::tryPickRecordingBasePath()
{
    // The user interface opens its own folder dialog.
    return false;
}

bool CameraManager::tryPickRecordingBasePathForSlot(int slotIndex)
{
    // The index is not needed, since the answer is false for every slot, which leaves the choice
    // to the caller's own dialog.
    Q_UNUSED(slotIndex)
    return false;
}

bool CameraManager::setRecordingBasePath(const QString& path)
{
    // This takes the folder as a path text, whereas setChosenRecordingBasePath takes it as a URL;
    // the result tells whether the folder was accepted.
    return m_recording->folders().setBasePath(path);
}

bool CameraManager::setChosenRecordingBasePath(const QUrl& folder)
{
    return m_recording->folders().setChosenBasePath(folder);
}

bool CameraManager::setRecordingBasePathForSlot(int slotIndex, const QString& path)
{
    return m_recording->folders().setBasePathForSlot(slotIndex, path);
}

void CameraManager::clearRecordingBasePathForSlot(int slotIndex)
{
    // Clearing is a call of its own, so callers need not pass an empty path to remove a slot's
    // folder.
    m_recording->folders().clearBasePathForSlot(slotIndex);
}

void CameraManager::openRecordingFolder()
{
    m_recording->folders().openBaseFolder();
}

void CameraManager::openRecordingFolderForSlot(int slotIndex)
{
    m_recording->folders().openSlotFolder(slotIndex);
}

// ---- full disk ----

void CameraManager::acknowledgeDiskFullDialog()
{
    // The full disk calls go to the object behind diskFull(), which holds the state of the dialog,
    // so nothing has to be reset here.
    m_recording->diskFull().acknowledgeDialog();
}

void CameraManager::openDiskFullSalvageFolder()
{
    m_recording->diskFull().openSalvageFolder();
}

} // namespace mavo::app
