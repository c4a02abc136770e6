/*
 * Turns one device listing into the rows offered for reconnecting, keeping no state between calls.
 * Each device is screened, matched with offline registrations through the lookups, and becomes a
 * row only if at least one is eligible. The registry is reached solely through those lookups, and
 * building has a side effect there: the offered registrations lose their stable keys.
 */
#include "manager/reconnect/WiredReconnectCandidates.h"

#include "registry/DeviceIdentity.h"


namespace mavo::app {
namespace {

QString orDash(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("-") : text;
}

QString knownUsbIdOrEmpty(const QString& id)
{
    return isKnownUsbId(id) ? id : QString();
}

} // namespace

WiredCandidateDevice screenWiredCandidateDevice(const QVariantMap& device)
{
    WiredCandidateDevice candidate;
    candidate.stableKey = device.value(QStringLiteral("stableKey")).toString().trimmed();
    candidate.deviceId = device.value(QStringLiteral("id")).toString();
    candidate.name = device.value(QStringLiteral("name")).toString().trimmed();
    candidate.wiredCableSerial = device.value(QStringLiteral("wiredCableSerial")).toString().trimmed();
    candidate.discoveryOrdinal = device.value(QStringLiteral("discoveryOrdinal")).toInt();
    // Leaving here keeps the default screen, SkipSilently, and leaves the USB ids empty, so those
    // must not be read as "the device has no ids".
    if (device.value(QStringLiteral("registered")).toBool() || candidate.stableKey.isEmpty()
        || candidate.deviceId.isEmpty() || isNeverBindingWiredKey(candidate.stableKey))
        return candidate;

    QString vid = device.value(QStringLiteral("usbVid")).toString().trimmed().toUpper();
    QString pid = device.value(QStringLiteral("usbPid")).toString().trimmed().toUpper();
    // One missing half is enough to try the next source, in the order record, stable key, device
    // path. Ids that the record holds complete are never replaced.
    if (vid.isEmpty() || pid.isEmpty())
        parseUsbVidPid(candidate.stableKey, &vid, &pid);
    if (vid.isEmpty() || pid.isEmpty())
        parseUsbVidPid(device.value(QStringLiteral("devicePath")).toString(), &vid, &pid);
    // Cleaned only after the sources were tried, so "0000" counts as present above and starts no
    // fallback. A record with "1a2b" and "0000" ends as "1A2B" and "", and one empty half makes
    // matchesAnyRegistration true.
    candidate.usbVid = knownUsbIdOrEmpty(vid);
    candidate.usbPid = knownUsbIdOrEmpty(pid);

    // Must use the cleaned ids, so that a placeholder id such as "0000" does not pass for a known
    // one.
    candidate.screen =
        isProvisionalV4lIdentity(candidate.stableKey, candidate.name, candidate.usbVid, candidate.usbPid)
        ? WiredCandidateScreen::SkipProvisionalIdentity
        : WiredCandidateScreen::Offer;
    return candidate;
}

// With a cable serial, one eligible id "a" gives "a", while "a" and "b" give "". Without a cable
// serial even a single "a" gives "", and the choice stays open in the row.
QString preselectedRegistrationId(const WiredCandidateDevice& device, const QStringList& eligibleIds)
{
    return eligibleIds.size() == 1 && !device.wiredCableSerial.isEmpty() ? eligibleIds.constFirst() : QString();
}

QVariantMap wiredReconnectCandidateRecord(const WiredCandidateDevice& device, const QStringList& eligibleIds,
                                          const QString& deviceLabel, const QString& preselectedDisplayName,
                                          const QString& preselectedCameraModel)
{
    // Worked out again here instead of trusting the caller's texts, so a row without a
    // pre-selected id cannot show a name or model. The device id doubles as the occurrence key by
    // which the prompts remember the row.
    const QString preselected = preselectedRegistrationId(device, eligibleIds);
    return {
        {QStringLiteral("occurrenceKey"), device.deviceId},
        {QStringLiteral("deviceId"), device.deviceId},
        {QStringLiteral("stableKey"), device.stableKey},
        {QStringLiteral("wiredCableSerial"), device.wiredCableSerial},
        {QStringLiteral("eligibleRegisteredIds"), eligibleIds},
        {QStringLiteral("deviceLabel"), deviceLabel},
        {QStringLiteral("discoveryOrdinal"), device.discoveryOrdinal},
        {QStringLiteral("registeredCameraId"), preselected},
        {QStringLiteral("displayName"), preselected.isEmpty() ? QString() : preselectedDisplayName},
        {QStringLiteral("cameraModel"), preselected.isEmpty() ? QString() : preselectedCameraModel},
    };
}

QString wiredCableSerialMigrateLogLine(int count)
{
    return QStringLiteral("wired-cable-serial-migrate count=%1").arg(count);
}

QString provisionalIdentitySkipLogLine(const WiredCandidateDevice& device)
{
    return QStringLiteral("wired-reconnect-candidate-skip reason=provisional-v4l-identity deviceId=%1 "
                          "stableKey=%2 displayName=%3")
        .arg(device.deviceId, device.stableKey, orDash(device.name));
}

QString noEligibleRegistrationSkipLogLine(const WiredCandidateDevice& device)
{
    return QStringLiteral("wired-reconnect-candidate-skip reason=no-offline-vid-pid-match deviceId=%1 "
                          "stableKey=%2 usbVid=%3 usbPid=%4 wiredCableSerial=%5")
        .arg(device.deviceId, device.stableKey, orDash(device.usbVid), orDash(device.usbPid),
             orDash(device.wiredCableSerial));
}

QString wiredReconnectCandidateLogLine(const WiredCandidateDevice& device, const QStringList& eligibleIds)
{
    // The count is turned into text because this form of arg takes strings. It fills all places in
    // one pass, so a "%1" inside a device's text is not replaced.
    return QStringLiteral("wired-reconnect-candidate deviceId=%1 stableKey=%2 usbVid=%3 usbPid=%4 "
                          "wiredCableSerial=%5 eligibleCount=%6 eligibleIds=%7")
        .arg(device.deviceId, device.stableKey, orDash(device.usbVid), orDash(device.usbPid),
             orDash(device.wiredCableSerial), QString::number(eligibleIds.size()),
             eligibleIds.join(QLatin1Char(',')));
}

WiredReconnectRebuild buildWiredReconnectCandidates(const QVariantList& devices,
                                                    const WiredReconnectLookups& lookups)
{
    WiredReconnectRebuild rebuild;
    for (const QVariant& value : devices) {
        const WiredCandidateDevice device = screenWiredCandidateDevice(value.toMap());
        if (device.screen == WiredCandidateScreen::SkipSilently)
            continue;
        if (device.screen == WiredCandidateScreen::SkipProvisionalIdentity) {
            lookups.log(provisionalIdentitySkipLogLine(device));
            continue;
        }
        // Asked anew for each device, so one registration may appear in the rows of several
        // devices.
        const QStringList eligible = device.matchesAnyRegistration()
            ? lookups.offlineWiredRegistrations()
            : lookups.offlineWiredRegistrationsForUsbVidPid(device.usbVid, device.usbPid);
        if (eligible.isEmpty()) {
            lookups.log(noEligibleRegistrationSkipLogLine(device));
            continue;
        }
        // All eligible registrations are unbound, not just the pre-selected one. The loop walks a
        // local list, so changes in the registry do not disturb it. A device that stays on offer
        // brings the same ids here at each rebuild, so unbinding must tolerate a registration
        // whose key is already gone.
        for (const QString& id : eligible)
            lookups.unbindWiredStableKey(id);
        const QString preselected = preselectedRegistrationId(device, eligible);
        rebuild.candidates.append(wiredReconnectCandidateRecord(
            device, eligible, lookups.deviceLabelOf(device.name),
            preselected.isEmpty() ? QString() : lookups.displayNameForUiOf(preselected),
            preselected.isEmpty() ? QString() : lookups.cameraModelOf(preselected)));
        lookups.log(wiredReconnectCandidateLogLine(device, eligible));
        // Added only together with a row, which keeps both lists parallel. A device skipped in
        // this listing has no key here, so its handled mark is forgotten and a later offer can
        // prompt again.
        rebuild.occurrenceKeys.append(device.deviceId);
    }
    return rebuild;
}

} // namespace mavo::app
