#pragma once

#include "settings/SettingsRecords.h"

#include <QString>
#include <QStringList>

// Steps that turn older stored settings into the current form.
namespace mavo::app {

// Adds an empty "physicalUnitId" to every registration that lacks the key;
// turns an element that is no map into an empty map.
void ensurePhysicalUnitIdKeys(QVariantList& registrations);

// Below version 6 the settings held a list of wireless endpoints beside the
// registrations; only one wireless camera may be registered. Keeps the oldest
// wireless registration, or promotes the oldest usable endpoint when there is
// none, and appends what it did to the log.
void migrateWirelessEndpoints(int storedVersion, QVariantList& registrations,
                              const QVariantList& endpoints, QStringList& log);

RegisteredCameraRecord registrationFromEndpoint(const QString& url, const QString& displayName,
                                                const QString& createdAt);
// The normal form of an rtsp:// URL (lower-case scheme and host, no fragment,
// no dot segments), or "" for anything else.
QString normalizeEndpointRtspUrl(const QString& text);

bool registrationCreatedBefore(const QVariantMap& a, const QVariantMap& b);
bool endpointCreatedBefore(const QVariantMap& a, const QVariantMap& b);

} // namespace mavo::app
