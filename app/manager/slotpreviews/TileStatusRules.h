#pragma once

#include <QString>

// What a tile and a status dot show, from what the manager knows of the
// camera. Qt Core only, reentrant.
namespace mavo::app {

// What the status of a slot is made of: its registration, whether it holds a
// wireless camera, the status of its shown row (empty without a row) and the
// manager's answers for the registration.
struct SlotStatusInputs
{
    QString registeredCameraId;
    bool wireless = false;
    QString rowStatus;
    // A connection error shows as "connecting" for now (first-connect grace,
    // bring-up, a start retry).
    bool errorDeferred = false;
    // The camera's Wi-Fi connect or readiness wait is still open.
    bool wifiConnectPending = false;
    // The registered camera's device or link is present.
    bool linkOk = false;
};

// "streaming", "connecting" or "error": a streaming row stays streaming; a
// failed row shows "connecting" while its error is deferred (or, wireless,
// its Wi-Fi connect is pending); a slot without a row shows "connecting"
// while a deferral holds or a wireless link is up. An empty slot is "error".
QString slotConnectionStatus(const SlotStatusInputs& inputs);

// "wireless" or "wired", what a slot holds: the registry's type of its
// registration decides; a registration the registry types neither way, or
// does not know, goes by the slot's own type or connection type.
QString slotConnectionType(const QString& registryType, const QString& slotType, const QString& slotConnection);

// The status dot: "streaming", "online" or "error". A wireless camera's dot
// shows only its link; a wired one's the stream or its failure, else its
// link. Any type but "wireless" follows the wired rule.
QString statusDot(const QString& cameraType, const QString& cameraStatus, bool linkOk);

} // namespace mavo::app
