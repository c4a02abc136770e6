// Wired reconnect as QML sees it: forwards to the WiredReconnect this
// manager owns.
#include "manager/CameraManager.h"

#include "manager/reconnect/WiredReconnect.h"

namespace mavo::app {

// Hands each reconnect call on to m_wiredReconnect, which must exist before the first of them.
// Nothing is decided or remembered here, so the candidate list, the dialog and the prompt state
// have a single owner.
QVariantList CameraManager::wiredReconnectCandidates() const
{
    return m_wiredReconnect->candidates();
}

bool CameraManager::wiredReconnectCandidatesAvailable() const
{
    return m_wiredReconnect->candidatesAvailable();
}

void CameraManager::openWiredReconnectDialog()
{
    m_wiredReconnect->openDialog();
}

void CameraManager::acknowledgeWiredReconnectDialog()
{
    m_wiredReconnect->acknowledgeDialog();
}

void CameraManager::cancelWiredReconnectOccurrence(const QString& occurrenceKey)
{
    m_wiredReconnect->cancelOccurrence(occurrenceKey);
}

void CameraManager::suspendWiredReconnectAutoPrompt()
{
    m_wiredReconnect->suspendAutoPrompt();
}

void CameraManager::resumeWiredReconnectAutoPrompt()
{
    m_wiredReconnect->resumeAutoPrompt();
}

// All identifiers go on as given, without trimming. A caller that passes syncAfter as false can
// bring the rest in line later through syncAfterWiredReconnectClaim.
bool CameraManager::confirmWiredReconnectCandidate(const QString& registeredCameraId, const QString& serialNumber,
                                                   const QString& stableKey, const QString& deviceId,
                                                   const QString& wiredCableSerial, bool syncAfter)
{
    return m_wiredReconnect->confirmCandidate(registeredCameraId, serialNumber, stableKey, deviceId, wiredCableSerial,
                                              syncAfter);
}

void CameraManager::syncAfterWiredReconnectClaim()
{
    m_wiredReconnect->syncAfterClaim();
}

} // namespace mavo::app
