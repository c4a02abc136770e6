/*
 * Brings older registration lists into the current form, changing the caller's list in place and
 * loading or saving nothing itself. The wireless step first reduces existing wireless
 * registrations to the oldest, then looks at the old endpoints, and promotes one only if no
 * wireless registration was there to begin with. Both orderings rest on the createdAt text, and
 * endpoint addresses count as usable only if they have a normal form.
 */
#include "settings/SettingsMigrations.h"

#include "settings/CameraAddress.h"
#include "settings/RtspAddressNormalization.h"

#include <QDateTime>
#include <QUuid>

#include <algorithm>

namespace mavo::app {

namespace {

QString nowUtcText()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}

// The id keeps just the first eight hex digits of a random UUID, so it is short but not guaranteed
// to be unique.
QString newRegistrationId()
{
    return QStringLiteral("reg_") + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
}

QString textOf(const QVariantMap& map, const char* key)
{
    return map.value(QLatin1String(key)).toString();
}

} // namespace

void ensurePhysicalUnitIdKeys(QVariantList& registrations)
{
    for (QVariant& value : registrations) {
        QVariantMap record = value.toMap();
        if (!record.contains(QStringLiteral("physicalUnitId")))
            record.insert(QStringLiteral("physicalUnitId"), QString(QLatin1String("")));
        // toMap gives a copy, so the record has to be written back into the list.
        value = record;
    }
}

// Compares text, which matches the order in time as long as the stamps share one ISO form in UTC,
// as nowUtcText writes them. A record without a stamp sorts first and so counts as the oldest.
bool registrationCreatedBefore(const QVariantMap& a, const QVariantMap& b)
{
    return textOf(a, "createdAt") < textOf(b, "createdAt");
}

bool endpointCreatedBefore(const QVariantMap& a, const QVariantMap& b)
{
    const QString createdA = textOf(a, "createdAt");
    const QString createdB = textOf(b, "createdAt");
    // The address breaks ties, so the endpoint chosen does not depend on the stored order unless
    // both values are equal.
    if (createdA != createdB)
        return createdA < createdB;
    return textOf(a, "rtspUrl") < textOf(b, "rtspUrl");
}

QString normalizeEndpointRtspUrl(const QString& text)
{
    return normalizeRtspAddress(text);
}

// A blank url stands for the default camera address. A given creation time is carried over, so the
// record keeps its age, while updatedAt is the present moment.
RegisteredCameraRecord registrationFromEndpoint(const QString& url, const QString& displayName,
                                                const QString& createdAt)
{
    const QString now = nowUtcText();
    const QString rtspUrl =
        normalizeEndpointRtspUrl(url.trimmed().isEmpty() ? defaultCameraRtspUrl() : url);
    // The key is built from the normal form; without one it stays empty instead of becoming a bare
    // "wireless:" that several records would share.
    const QString normalizedForKey = normalizeEndpointRtspUrl(rtspUrl);
    return {
        {QStringLiteral("rtspUrl"), rtspUrl},
        {QStringLiteral("registeredCameraId"), newRegistrationId()},
        {QStringLiteral("type"), QStringLiteral("wireless")},
        {QStringLiteral("mavoCapable"), true},
        {QStringLiteral("nameUserEdited"), false},
        {QStringLiteral("physicalUnitId"), QString(QLatin1String(""))},
        {QStringLiteral("displayName"), displayName.trimmed()},
        {QStringLiteral("stableKey"),
         normalizedForKey.isEmpty() ? QString(QLatin1String(""))
                                    : QStringLiteral("wireless:") + normalizedForKey},
        {QStringLiteral("createdAt"), createdAt.isEmpty() ? now : createdAt},
        {QStringLiteral("updatedAt"), now},
    };
}

void migrateWirelessEndpoints(int storedVersion, QVariantList& registrations,
                              const QVariantList& endpoints, QStringList& log)
{
    // Settings already at version 6 or later are left untouched, and nothing is logged.
    if (storedVersion >= 6)
        return;

    // Holds positions in registrations rather than copies, so each removal below has to correct
    // them.
    QList<int> wireless;
    for (int i = 0; i < registrations.size(); ++i) {
        if (textOf(registrations.at(i).toMap(), "type") == QLatin1String("wireless"))
            wireless.append(i);
    }
    // Noted before any promotion, because the log lines at the end depend on what was there at the
    // start.
    const bool hadWireless = !wireless.isEmpty();
    std::stable_sort(wireless.begin(), wireless.end(), [&registrations](int a, int b) {
        return registrationCreatedBefore(registrations.at(a).toMap(), registrations.at(b).toMap());
    });
    while (wireless.size() > 1) {
        const int newest = wireless.takeLast();
        const QVariantMap dropped = registrations.at(newest).toMap();
        log.append(QStringLiteral("dropped extra wireless registration %1 (%2)")
                       .arg(textOf(dropped, "registeredCameraId"), textOf(dropped, "rtspUrl")));
        registrations.removeAt(newest);
        // Positions behind the removed element move up by one. With 1, 4, 2 from oldest to newest,
        // removing 2 turns 4 into 3; then 3 is removed and 1 remains.
        for (int& position : wireless) {
            if (position > newest)
                --position;
        }
    }

    QList<QVariantMap> sorted;
    for (const QVariant& endpoint : endpoints)
        sorted.append(endpoint.toMap());
    std::stable_sort(sorted.begin(), sorted.end(), endpointCreatedBefore);

    if (!hadWireless) {
        // Goes from oldest to newest and stops at the first usable address; invalid ones passed on
        // the way are logged and skipped.
        for (const QVariantMap& endpoint : sorted) {
            const QString url = textOf(endpoint, "rtspUrl");
            if (normalizeEndpointRtspUrl(url).isEmpty()) {
                log.append(QStringLiteral("ignored invalid wireless endpoint %1").arg(url));
                continue;
            }
            registrations.append(registrationFromEndpoint(url, textOf(endpoint, "displayName"),
                                                          textOf(endpoint, "createdAt")));
            log.append(QStringLiteral("promoted wireless endpoint %1 to registration").arg(url));
            break;
        }
    }

    // Counts every usable endpoint, including a promoted one. Existing wireless registrations
    // cause a log line for each endpoint instead of a promotion.
    int usable = 0;
    for (const QVariantMap& endpoint : sorted) {
        const QString url = textOf(endpoint, "rtspUrl");
        if (normalizeEndpointRtspUrl(url).isEmpty())
            continue;
        ++usable;
        if (hadWireless)
            log.append(
                QStringLiteral("ignored wireless endpoint %1 (single wireless policy)").arg(url));
    }
    // One of the usable endpoints was promoted, hence the minus one: three usable endpoints log
    // two as ignored.
    if (!hadWireless && usable > 1)
        log.append(QStringLiteral("ignored %1 additional wireless endpoints").arg(usable - 1));
}

} // namespace mavo::app
