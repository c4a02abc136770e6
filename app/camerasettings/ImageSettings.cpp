/*
 * Works on image settings records as plain maps: tests, fills, merges, compares and formats them.
 * Switches and levels follow different rules: a negative switch means unset and is removed or
 * skipped, while a level outside its range is clamped. The functions keep no state between calls,
 * and only those taking a non-const reference change a record.
 */
#include "camerasettings/ImageSettings.h"

#include <QStringList>

#include <algorithm>

namespace mavo::app {

namespace {

const QStringList& switchKeys()
{
    static const QStringList keys{QStringLiteral("flip"), QStringLiteral("mirror"), QStringLiteral("focus")};
    return keys;
}

int onOff(const QVariant& value)
{
    return value.toInt() != 0 ? 1 : 0;
}

} // namespace

QVariantMap defaultImageSettings()
{
    return QVariantMap{{QStringLiteral("shading"), 0}, {QStringLiteral("sense"), 0}};
}

void normalizeImageSettings(QVariantMap& record)
{
    // Only switches are dropped here; a negative level stays until mergeImageSettings clamps it to
    // 0.
    for (const QString& key : switchKeys()) {
        auto it = record.find(key);
        if (it != record.end() && it->toInt() < 0)
            record.erase(it);
    }
}

// Tests presence, not value: a switch held as -1 still counts, so normalise the record first if
// that matters.
bool isCompleteImageSettings(const QVariantMap& record)
{
    for (const char* key : {"flip", "mirror", "focus", "shading", "sense"}) {
        if (!record.contains(QLatin1String(key)))
            return false;
    }
    return true;
}

bool hasSetImageValue(const QVariantMap& record, const QString& key)
{
    const auto it = record.constFind(key);
    return it != record.constEnd() && it->toInt() >= 0;
}

bool hasAnySwitchSetting(const QVariantMap& record)
{
    return std::any_of(switchKeys().cbegin(), switchKeys().cend(),
                       [&record](const QString& key) { return hasSetImageValue(record, key); });
}

bool isImageSettingOn(const QVariantMap& record, const QString& key)
{
    // A missing key reads as 0 and so as off, the same as a negative value.
    return record.value(key).toInt() > 0;
}

void fillMissingSwitchSetting(QVariantMap& target, const QVariantMap& source, const QString& key)
{
    if (!hasSetImageValue(target, key) && hasSetImageValue(source, key))
        target.insert(key, onOff(source.value(key)));
}

void copySwitchSettingIfSet(const QVariantMap& sent, QVariantMap& stored, const QString& key)
{
    if (hasSetImageValue(sent, key))
        stored.insert(key, onOff(sent.value(key)));
}

QVariantMap mergeImageSettings(const QVariantMap& current, const QVariantMap& requested)
{
    QVariantMap merged = current;
    normalizeImageSettings(merged);
    for (auto it = requested.cbegin(); it != requested.cend(); ++it)
        merged.insert(it.key(), it.value());
    // Runs after the overlay so that a requested -1 unsets a switch. With current {flip 1, shading
    // 3} and requested {flip -1, shading 12} the result is {shading 9}.
    normalizeImageSettings(merged);
    const QString shading = QStringLiteral("shading");
    const QString sense = QStringLiteral("sense");
    if (merged.contains(shading))
        merged.insert(shading, std::clamp(merged.value(shading).toInt(), 0, kShadingMax));
    if (merged.contains(sense))
        merged.insert(sense, std::clamp(merged.value(sense).toInt(), 0, kSenseMax));
    return merged;
}

bool switchSettingUnchanged(const QVariantMap& current, int planned, const QString& key)
{
    // An unset switch counts as changed, so it never matches a planned 0. A stored 5 matches a
    // planned 1.
    return hasSetImageValue(current, key) && onOff(current.value(key)) == planned;
}

bool levelSettingUnchanged(const QVariantMap& current, int planned, const QString& key, int low, int high)
{
    // The stored level is clamped before comparing: 12 with a range of 0 to 9 equals a planned 9.
    // A missing level counts as changed.
    return current.contains(key) && std::clamp(current.value(key).toInt(), low, high) == planned;
}

int switchSettingValue(const QVariantMap& requested, const QVariantMap& current, const QString& key)
{
    if (requested.contains(key))
        return onOff(requested.value(key));
    if (hasSetImageValue(current, key))
        return onOff(current.value(key));
    return 0;
}

QString formatImageSettingsForLog(const QVariantMap& record)
{
    QStringList pieces;
    for (const char* key : {"flip", "mirror", "focus", "showgrid", "shading", "sense"}) {
        const QString name = QLatin1String(key);
        if (hasSetImageValue(record, name))
            pieces << QStringLiteral("%1=%2").arg(name).arg(record.value(name).toInt());
    }
    return pieces.join(QLatin1Char(' '));
}

} // namespace mavo::app
