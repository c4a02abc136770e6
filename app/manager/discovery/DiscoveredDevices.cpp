/*
 * Derives ids, model guesses, numbering and change lists from device records, through free
 * functions that share no state; the one thing carried from call to call is the ordinal table the
 * caller passes in. Records are QVariantMaps read by field name. assignDiscoveryOrdinals reads the
 * key and registration fields and writes the ordinal back, so those fields must be filled in
 * before it runs. diffSortedKeys expects lists in the form discoveredStableKeys returns.
 */
#include "manager/discovery/DiscoveredDevices.h"

#include "registry/DeviceIdentity.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QVariantMap>

#include <algorithm>

namespace mavo::app {

namespace {
// A registered device's ordinal becomes the number of its default name,
// which runs from 1 to 9999.
constexpr int kMaxDiscoveryOrdinal = 9999;
} // namespace

// The key is hashed as given, without trimming, so a stray space yields another id. Nothing but
// the key's bytes enters, which keeps the id the same across restarts.
QString deviceIdForStableKey(const QString& stableKey)
{
    const QByteArray digest = QCryptographicHash::hash(stableKey.toUtf8(), QCryptographicHash::Md5).toHex();
    return QStringLiteral("cam_") + QString::fromLatin1(digest.left(12));
}

// Evidence is tried from strongest to weakest: a model token in the name, then the ids or name of
// a known device, then an adapter. The first two return at once, so an adapter is considered only
// when neither matched.
ModelInference inferCameraModel(const QString& deviceName, const QString& devicePath, const QString& fallbackVid,
                                const QString& fallbackPid)
{
    ModelInference result;
    QString vid;
    QString pid;
    // The fallback replaces both ids together, so a vendor id from the path is never paired with a
    // product id from sysfs.
    if (!parseUsbVidPid(devicePath, &vid, &pid)) {
        vid = normalizeUsbId(fallbackVid);
        pid = normalizeUsbId(fallbackPid);
    }
    result.usbVid = isKnownUsbId(vid) ? vid : QString();
    result.usbPid = isKnownUsbId(pid) ? pid : QString();

    const QString name = deviceName.trimmed().toUpper();
    // Tokens must be upper case because the name was upper-cased before the search. For example
    // "rl9 cam" becomes "RL9 CAM", misses "RL9+", hits "RL9" and still yields the model "RL9+".
    static const std::pair<const char*, const char*> tokens[] = {
        {"RKA310", "RKA310"}, {"RKA510", "RKA510"}, {"RL9+", "RL9+"}, {"RL9", "RL9+"}};
    for (const auto& [token, model] : tokens) {
        if (name.contains(QLatin1String(token))) {
            result.cameraModel = QLatin1String(model);
            result.modelConfidence = QStringLiteral("exact");
            result.modelSource = QStringLiteral("device.name");
            return result;
        }
    }

    const QString& knownVid = result.usbVid;
    const QString& knownPid = result.usbPid;
    const bool familyIds = knownVid == QLatin1String("1D6B") && knownPid == QLatin1String("0104");
    if (familyIds || name.contains(QLatin1String("NOLT CAMERA"))) {
        result.cameraModel = QStringLiteral("RL9+");
        result.modelConfidence = QStringLiteral("known-device");
        result.modelSource =
            knownVid == QLatin1String("1D6B") ? QStringLiteral("usb-vid-pid") : QStringLiteral("device.name");
        return result;
    }

    const bool adapterIds = (knownVid == QLatin1String("2B77") && knownPid == QLatin1String("5301"))
                            || (knownVid == QLatin1String("1F3A") && knownPid == QLatin1String("100D"));
    // Model and confidence keep their "unknown" defaults here: an adapter match only marks the
    // device as a candidate for wired settings.
    if (adapterIds || name.contains(QLatin1String("AV.IO")) || name.contains(QLatin1String("AVIO"))) {
        result.modelSource = adapterIds ? QStringLiteral("usb-vid-pid") : QStringLiteral("device.name");
        result.wiredSettingsCandidate = true;
    }
    return result;
}

// Finds the lowest free number. Numbers remembered for other keys are barred outright; numbers in
// use are barred unless equal to `preferred`, which lifts that bar but gives no priority over a
// lower free number. With A remembered at 1 and 2 in use, key B gets 3, or 2 when it prefers 2.
int nextFreeDiscoveryOrdinal(const DiscoveryOrdinals& memory, const QSet<int>& usedNumbers, const QString& stableKey,
                             int preferred)
{
    QSet<int> taken;
    for (auto it = memory.constBegin(); it != memory.constEnd(); ++it) {
        if (it.key() != stableKey)
            taken.insert(it.value());
    }
    for (int n = 1; n <= kMaxDiscoveryOrdinal; ++n) {
        if (taken.contains(n))
            continue;
        if (usedNumbers.contains(n) && n != preferred)
            continue;
        return n;
    }
    // Reached only when all numbers up to the limit are barred; the result may then repeat a
    // number held by another key.
    return 1;
}

void assignDiscoveryOrdinals(QVariantList* devices, DiscoveryOrdinals* memory, const QSet<int>* usedNumbers)
{
    if (!devices || !memory)
        return;
    QSet<QString> present;
    for (const QVariant& d : std::as_const(*devices)) {
        const QString key = d.toMap().value(QStringLiteral("stableKey")).toString().trimmed();
        if (!key.isEmpty())
            present.insert(key);
    }
    // Forgetting unlisted keys first frees their numbers for this pass. A device that was absent
    // from one listing is therefore numbered anew when it returns.
    for (auto it = memory->begin(); it != memory->end();) {
        if (present.contains(it.key()))
            ++it;
        else
            it = memory->erase(it);
    }
    // With no default number held by any registration, numbering starts afresh.
    if (usedNumbers && usedNumbers->isEmpty())
        memory->clear();
    // A null set means no number is in use, but unlike an empty set it leaves the memory
    // uncleared.
    const QSet<int> noneUsed;
    const QSet<int>& used = usedNumbers ? *usedNumbers : noneUsed;

    for (int i = 0; i < devices->size(); ++i) {
        QVariantMap record = devices->at(i).toMap();
        const QString key = record.value(QStringLiteral("stableKey")).toString().trimmed();
        int ordinal = 0;
        if (key.isEmpty()) {
            // Without a key nothing can be remembered, so the position in the list serves, and it
            // may equal another record's ordinal.
            ordinal = i + 1;
        } else {
            const bool registered = record.value(QStringLiteral("registered")).toBool();
            const int number = record.value(QStringLiteral("wiredDefaultNumber")).toInt();
            const int preferred = registered && number > 0 ? number : 0;
            const int remembered = memory->value(key, 0);
            bool heldElsewhere = false;
            for (auto it = memory->constBegin(); it != memory->constEnd() && preferred > 0; ++it) {
                if (it.key() != key && it.value() == preferred)
                    heldElsewhere = true;
            }
            // A registered device takes its default number, even over a remembered one, unless
            // another key already holds it.
            if (preferred > 0 && !heldElsewhere) {
                ordinal = preferred;
            } else if (remembered < 1) {
                ordinal = nextFreeDiscoveryOrdinal(*memory, used, key, preferred);
            } else if (!registered && used.contains(remembered)) {
                // An unregistered device gives way once a registration uses its number: remembered
                // at 1 with 1 in use, it moves to 2 if that is free.
                memory->remove(key);
                ordinal = nextFreeDiscoveryOrdinal(*memory, used, key, 0);
            } else {
                ordinal = remembered;
            }
            // Stored at once so that later records in this loop see the number as taken; two new
            // devices in an empty table get 1 and 2.
            memory->insert(key, ordinal);
        }
        record.insert(QStringLiteral("discoveryOrdinal"), ordinal);
        (*devices)[i] = record;
    }
}

QStringList discoveredStableKeys(const QVariantList& devices)
{
    QStringList keys;
    for (const QVariant& d : devices) {
        const QString key = d.toMap().value(QStringLiteral("stableKey")).toString().trimmed();
        if (!key.isEmpty())
            keys.append(key);
    }
    // std::unique drops only neighbouring repeats, so the sort has to come first.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

// Sorting the parts makes the signature independent of listing order, and the control characters
// keep neighbouring fields from running together. Only key, id and path count, so a changed name
// alone goes unnoticed.
QString deviceListSignature(const QVariantList& devices)
{
    QStringList parts;
    for (const QVariant& d : devices) {
        const QVariantMap record = d.toMap();
        parts.append(record.value(QStringLiteral("stableKey")).toString() + QChar(0x1F)
                     + record.value(QStringLiteral("id")).toString() + QChar(0x1F)
                     + record.value(QStringLiteral("devicePath")).toString());
    }
    std::sort(parts.begin(), parts.end());
    return parts.join(QChar(0x1E));
}

// Walks both lists in step, which works only if both are sorted ascending by the same comparison;
// otherwise a key present in both could be reported as added and removed. Old [a, c] against new
// [b, c] gives removed a, added b. Results are appended without clearing the outputs, and either
// output may be null.
void diffSortedKeys(const QStringList& oldKeys, const QStringList& newKeys, QStringList* added, QStringList* removed)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < oldKeys.size() && j < newKeys.size()) {
        const int order = oldKeys.at(i).compare(newKeys.at(j));
        if (order == 0) {
            ++i;
            ++j;
        } else if (order > 0) {
            if (added)
                added->append(newKeys.at(j));
            ++j;
        } else {
            if (removed)
                removed->append(oldKeys.at(i));
            ++i;
        }
    }
    for (; j < newKeys.size(); ++j) {
        if (added)
            added->append(newKeys.at(j));
    }
    for (; i < oldKeys.size(); ++i) {
        if (removed)
            removed->append(oldKeys.at(i));
    }
}

QString wiredDeviceLabel(const QString& deviceName)
{
    const QString name = deviceName.trimmed();
    if (isV4l2PlaceholderName(name))
        return QStringLiteral("UVC Camera");
    // Cuts the name at the first id pair in brackets, along with whatever follows: "Foo Cam
    // (1234:abcd)" becomes "Foo Cam". At least one character must precede the bracket, so a name
    // that is only the id pair stays whole.
    static const QRegularExpression withIds(QStringLiteral("^(.+?)\\s*\\([0-9A-Fa-f]{4}:[0-9A-Fa-f]{4}\\)"));
    const QRegularExpressionMatch match = withIds.match(name);
    return match.hasMatch() ? match.captured(1).trimmed() : name;
}

} // namespace mavo::app
