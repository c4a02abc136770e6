#pragma once

#include "manager/reconnect/WiredReconnectPrompts.h"

#include <QObject>
#include <QString>
#include <QVariantList>

namespace mavo::app {

class CameraPreviews;
class FirstConnectGraces;
class ShownCameras;
class DeviceDiscovery;
struct ManagerServices;

// Wired reconnect: the listed devices that no registration claims, offered
// to the offline wired registrations they may be (`wiredReconnectCandidates`),
// the prompts that ask the user once per stay of a device in that list, and
// the claim that re-attaches a registration to a device. Owns the candidate
// list and the prompt state. GUI thread. Each applied listing asks by
// discovery's signals, which this connects, for the rebuild of the
// candidates, after the registry's match, and, from the event loop once the
// listing is applied, for the automatic prompt; QML opens, acknowledges and
// cancels prompts and confirms claims through the facade's invokables. A
// claim ends the preview under the camera's old id on CameraPreviews.
class WiredReconnect : public QObject
{
    Q_OBJECT

public:
    WiredReconnect(const ManagerServices& services, DeviceDiscovery& discovery, CameraPreviews& previews,
                   FirstConnectGraces& graces, QObject* parent = nullptr);

    const QVariantList& candidates() const { return m_candidates; }
    bool candidatesAvailable() const { return !m_candidates.isEmpty(); }

    // Offered registrations are unbound at once ("unbound-wired:<id>").
    void rebuildCandidates();
    void maybeAutoPrompt();
    void openDialog();
    void acknowledgeDialog();
    void cancelOccurrence(const QString& occurrenceKey);
    void suspendAutoPrompt();
    void resumeAutoPrompt();

    // False with the reason in the registry's statusMessage when the registry
    // refuses the claim; without a registry, or for a device known only by
    // its V4L2 node, false with a log line only.
    bool confirmCandidate(const QString& registeredCameraId, const QString& serialNumber, const QString& stableKey,
                          const QString& deviceId, const QString& wiredCableSerial, bool syncAfter);
    void syncAfterClaim();

Q_SIGNALS:
    void candidatesChanged();
    void dialogRequested();

    // A claim was told to the device records: the slot previews, made after
    // this, bring the slots in line.
    void slotSyncDue();

private:
    bool refusesProvisionalDevice(const QString& registeredCameraId, const QString& deviceId,
                                  const QString& stableKey) const;
    void afterClaim(const QString& registeredCameraId, const QString& oldPreviewId, const QString& deviceId,
                    bool syncAfter);

    const ManagerServices& m_services;
    const DeviceDiscovery& m_discovery;
    CameraPreviews& m_previews;
    const ShownCameras& m_shown;
    FirstConnectGraces& m_graces;
    QVariantList m_candidates;
    WiredReconnectPrompts m_prompts;
};

} // namespace mavo::app
