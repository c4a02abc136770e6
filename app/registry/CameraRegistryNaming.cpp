// Names and display rows of the registry.
#include "registry/CameraRegistry.h"

#include "registry/CameraIdentifiers.h"
#include "registry/CameraNaming.h"

namespace mavo::app {
namespace {

// Builds display rows from the stored camera records and settles questions about their names:
// whether one is taken, which numbered wired default is free, and how default names read after a
// language change. The records sit in m_cameras as QVariantMaps, and the duplicate and taken
// checks walk that list. Picking a wired number goes through isWiredDefaultNumberTaken, which
// itself calls isDisplayNameTaken, so numbers and plain names block each other. Only
// retranslateDefaultNames writes to the list; the rest read it or forward to free functions in
// mavo::app.
QString nameKey(const QVariantMap& record)
{
    return record.value(QStringLiteral("displayName")).toString().trimmed().toLower();
}

// A record without a nameUserEdited entry reads as false here, so it counts as default-named.
bool isDefaultNamedWired(const QVariantMap& record)
{
    return record.value(QStringLiteral("type")).toString() == QLatin1String("wired")
        && !record.value(QStringLiteral("nameUserEdited")).toBool();
}

// An empty excludeId excludes nothing; without that test it would match records that carry no id.
bool isExcluded(const QVariantMap& record, const QString& excludeId)
{
    return !excludeId.isEmpty() && record.value(QStringLiteral("registeredCameraId")).toString() == excludeId;
}

} // namespace

// The first pass counts user-chosen names by key, the second marks the rows. "Lobby" and "lobby "
// share the key "lobby", so the count is 2 and both rows are flagged.
QVariantList CameraRegistry::cameras() const
{
    QHash<QString, int> userNames;
    for (const QVariant& v : m_cameras) {
        const QVariantMap record = v.toMap();
        if (hasUserChosenName(record))
            ++userNames[nameKey(record)];
    }
    QVariantList rows;
    rows.reserve(m_cameras.size());
    for (const QVariant& v : m_cameras) {
        const QVariantMap record = v.toMap();
        QVariantMap row = mavo::app::decorateForDisplay(record);
        // Default names are neither counted nor flagged, even if their text equals a user-chosen
        // one.
        row.insert(QStringLiteral("nameDuplicated"), hasUserChosenName(record) && userNames.value(nameKey(record)) > 1);
        rows.append(row);
    }
    return rows;
}

// Computes the same nameDuplicated flag as cameras(), but for one id. An unknown id gives an empty
// map.
QVariantMap CameraRegistry::cameraDisplayInfo(const QString& registeredCameraId) const
{
    const QVariantMap record = cameraById(registeredCameraId);
    if (record.isEmpty())
        return {};
    QVariantMap row = mavo::app::decorateForDisplay(record);
    int same = 0;
    if (hasUserChosenName(record)) {
        for (const QVariant& v : m_cameras) {
            const QVariantMap other = v.toMap();
            // The record also matches itself, so a unique name ends at 1 and a duplicate starts at
            // 2.
            same += hasUserChosenName(other) && nameKey(other) == nameKey(record) ? 1 : 0;
        }
    }
    row.insert(QStringLiteral("nameDuplicated"), same > 1);
    return row;
}

QString CameraRegistry::displayNameForUiOf(const QString& registeredCameraId) const
{
    return cameraDisplayInfo(registeredCameraId).value(QStringLiteral("displayNameForUi")).toString();
}

QString CameraRegistry::wirelessDefaultDisplayName() const { return mavo::app::defaultWirelessName(); }
// The mavo::app:: prefix is required: unqualified, the name would find this member first and call
// itself without end.
QString CameraRegistry::defaultWirelessName() { return mavo::app::defaultWirelessName(); }
QString CameraRegistry::formatWiredDiscoveryName(int oneBasedIndex) const { return wiredDefaultName(oneBasedIndex); }
int CameraRegistry::wiredDefaultNumberOf(const QVariantMap& record) { return mavo::app::wiredDefaultNumberOf(record); }
QString CameraRegistry::shortIdFor(const QVariantMap& record) { return mavo::app::shortIdFor(record); }
QVariantMap CameraRegistry::decorateForDisplay(const QVariantMap& record)
{
    return mavo::app::decorateForDisplay(record);
}
bool CameraRegistry::isWirelessSsidDisplayName(const QString& name) const
{
    return mavo::app::isWirelessSsidDisplayName(name);
}
bool CameraRegistry::shouldPrefillWirelessRename(bool nameUserEdited, const QString& displayName) const
{
    return mavo::app::shouldPrefillWirelessRename(nameUserEdited, displayName);
}
QString CameraRegistry::canonicalWirelessSsid(const QString& ssid) const
{
    return mavo::app::canonicalWirelessSsid(ssid);
}
bool CameraRegistry::isValidConfigurableWifiSsid(const QString& ssid) const
{
    return mavo::app::isValidConfigurableWifiSsid(ssid);
}
QString CameraRegistry::configurableWifiSsidSuffix(const QString& ssid) const
{
    return mavo::app::configurableWifiSsidSuffix(ssid);
}

QString CameraRegistry::editableWifiSsidSuffix(const QString& text) const
{
    return mavo::app::editableWifiSsidSuffix(text);
}

// A name is taken if its text matches another record regardless of case, or if it parses as a
// wired default whose number a default-named wired camera holds. A blank name is never taken.
bool CameraRegistry::isDisplayNameTaken(const QString& displayName, const QString& excludeRegisteredCameraId) const
{
    const QString t = displayName.trimmed();
    if (t.isEmpty())
        return false;
    int number = 0;
    const bool wiredDefault = parseWiredDefaultName(t, &number) && number >= 1;
    for (const QVariant& v : m_cameras) {
        const QVariantMap record = v.toMap();
        if (isExcluded(record, excludeRegisteredCameraId))
            continue;
        // Comparing numbers catches a clash even where the stored text of the default name differs
        // from the typed one.
        if (wiredDefault && isDefaultNamedWired(record) && mavo::app::wiredDefaultNumberOf(record) == number)
            return true;
        const QString other = record.value(QStringLiteral("displayName")).toString().trimmed();
        if (!other.isEmpty() && other.compare(t, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool CameraRegistry::isWiredDefaultNumberTaken(int number, const QString& excludeRegId) const
{
    // Reporting zero and negatives as taken keeps the pickers from handing them out.
    if (number <= 0)
        return true;
    if (isDisplayNameTaken(wiredDefaultName(number), excludeRegId))
        return true;
    // Checks the numbers directly, so the answer does not depend on parseWiredDefaultName being
    // able to read back what wiredDefaultName built.
    for (const QVariant& v : m_cameras) {
        const QVariantMap record = v.toMap();
        if (!isExcluded(record, excludeRegId) && isDefaultNamedWired(record)
            && mavo::app::wiredDefaultNumberOf(record) == number)
            return true;
    }
    return false;
}

// Gives the lowest free number: with 1 and 3 taken it returns 2. If the whole range is used up the
// result is 1 as well.
int CameraRegistry::nextAvailableWiredDefaultNumber(const QString& excludeRegId) const
{
    for (int n = 1; n <= 9999; ++n) {
        if (!isWiredDefaultNumberTaken(n, excludeRegId))
            return n;
    }
    return 1;
}

// A preferred value of 0 or less means no preference. A free 3 is returned even while 1 is free; a
// taken 3 falls back to the lowest free number.
int CameraRegistry::pickWiredDefaultNumber(int preferred, const QString& excludeRegId) const
{
    if (preferred > 0 && !isWiredDefaultNumberTaken(preferred, excludeRegId))
        return preferred;
    return nextAvailableWiredDefaultNumber(excludeRegId);
}

QSet<int> CameraRegistry::usedWiredDefaultNumbers(const QString& excludeRegisteredCameraId) const
{
    QSet<int> used;
    for (const QVariant& v : m_cameras) {
        const QVariantMap record = v.toMap();
        if (isExcluded(record, excludeRegisteredCameraId))
            continue;
        // One record can add two numbers, its wired default and the one its name parses to. The
        // second test runs for wireless records too, since their names can also occupy a wired
        // default.
        if (record.value(QStringLiteral("type")).toString() == QLatin1String("wired")) {
            const int n = mavo::app::wiredDefaultNumberOf(record);
            if (n > 0)
                used.insert(n);
        }
        int parsed = 0;
        if (parseWiredDefaultName(record.value(QStringLiteral("displayName")).toString(), &parsed) && parsed > 0)
            used.insert(parsed);
    }
    return used;
}

// Rewrites names the user has not edited, saving at most once after the loop. camerasChanged is
// emitted even if no record changed, so listeners refresh on every call.
void CameraRegistry::retranslateDefaultNames()
{
    bool changed = false;
    for (int i = 0; i < m_cameras.size(); ++i) {
        QVariantMap record = m_cameras.at(i).toMap();
        if (record.value(QStringLiteral("nameUserEdited")).toBool())
            continue;
        const QString type = record.value(QStringLiteral("type")).toString();
        const QString current = record.value(QStringLiteral("displayName")).toString();
        QString name = current;
        if (type == QLatin1String("wireless")) {
            // A network name is kept only if it has SSID form and its characters are allowed in a
            // display name; otherwise the default wireless name replaces it.
            if (!mavo::app::isWirelessSsidDisplayName(current) || !isValidDisplayNameChars(current.trimmed()))
                name = mavo::app::defaultWirelessName();
        } else if (type == QLatin1String("wired")) {
            const int number = mavo::app::wiredDefaultNumberOf(record);
            // Without a usable number the current name stays.
            if (number > 0)
                name = wiredDefaultName(number);
        }
        if (name == current)
            continue;
        record.insert(QStringLiteral("displayName"), name);
        record.insert(QStringLiteral("updatedAt"), nowIsoUtc());
        // toMap() returned a copy, so the edited record must be put back into the list.
        m_cameras[i] = record;
        changed = true;
    }
    if (changed)
        persist();
    Q_EMIT camerasChanged();
}

} // namespace mavo::app
