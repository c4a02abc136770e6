#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

// The pure parts of turning listed video sources into the manager's device
// records: ids, model inference, discovery ordinals and change detection.
// Qt Core only, reentrant.
namespace mavo::app {

// What a device's name and path say about the camera behind it.
struct ModelInference
{
    QString cameraModel = QStringLiteral("unknown");
    QString modelConfidence = QStringLiteral("unknown");
    QString modelSource = QStringLiteral("unresolved");
    QString usbVid;
    QString usbPid;
    bool wiredSettingsCandidate = false;
};

// A text field of a device record or a registration ("" when absent).
inline QString recordText(const QVariantMap& record, const char* key)
{
    return record.value(QLatin1String(key)).toString();
}

// "cam_" + the first 12 hex digits of MD5 of the key's UTF-8 bytes.
QString deviceIdForStableKey(const QString& stableKey);

// Ids found in the path win; `fallbackVid`/`fallbackPid` (read from the USB
// device behind a V4L2 node) are used when the path carries none.
ModelInference inferCameraModel(const QString& deviceName, const QString& devicePath,
                                const QString& fallbackVid = QString(), const QString& fallbackPid = QString());

// Stable key -> ordinal, kept from one listing to the next.
using DiscoveryOrdinals = QHash<QString, int>;

int nextFreeDiscoveryOrdinal(const DiscoveryOrdinals& memory, const QSet<int>& usedNumbers,
                             const QString& stableKey, int preferred);
// Writes "discoveryOrdinal" into every record; `usedNumbers` may be null.
void assignDiscoveryOrdinals(QVariantList* devices, DiscoveryOrdinals* memory, const QSet<int>* usedNumbers);

// Trimmed, non-empty, de-duplicated keys, sorted case-sensitively.
QStringList discoveredStableKeys(const QVariantList& devices);
QString deviceListSignature(const QVariantList& devices);
void diffSortedKeys(const QStringList& oldKeys, const QStringList& newKeys, QStringList* added, QStringList* removed);

// The label of a wired device in the reconnect offers.
QString wiredDeviceLabel(const QString& deviceName);

} // namespace mavo::app
