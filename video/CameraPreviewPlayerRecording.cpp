// Recording branch of the preview player.
#include "CameraPreviewPlayer.h"

namespace mavo::video {

bool CameraPreviewPlayer::isRecording() const
{
    return m_ctx->recordingActive.load();
}

void CameraPreviewPlayer::stopRecording(const QString& /*reason*/)
{
}

void CameraPreviewPlayer::onRecordingBranchError(const QString& message)
{
    m_lastError = message;
}

void CameraPreviewPlayer::deliverRecordingSinkEos(quint64 /*session*/)
{
}

void CameraPreviewPlayer::finalizeRecording(const QString& /*reason*/, const QString& /*message*/, bool /*notify*/)
{
}

void CameraPreviewPlayer::failOpenRecordingNow(const QString& reason, const QString& message)
{
    finalizeRecording(reason, message, true);
}

void CameraPreviewPlayer::markCloseFailedForCurrentSession()
{
}

void CameraPreviewPlayer::handleRecordingOnPreviewError(const QString& message)
{
    Q_EMIT errorOccurred(m_cameraId, message);
}

void CameraPreviewPlayer::setRecordingStatus(const QString& status)
{
    if (status == m_recordingStatus)
        return;
    m_recordingStatus = status;
    Q_EMIT recordingStatusChanged(m_cameraId, status);
}

} // namespace mavo::video
