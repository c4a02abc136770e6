#pragma once

#include <QString>

namespace mavo::app {

// What the link watch asks of the wireless life cycle around it: the link and
// the gate a preview passes, the tiles a lost link changes, the graces and the
// password prompt. GUI thread only.
class WirelessLinkHost
{
public:
    virtual bool watchedLinkOk(const QString& registeredCameraId) const = 0;
    virtual QString watchedExpectedSsid(const QString& registeredCameraId) const = 0;
    // Why a wireless preview may not start now; empty when it may.
    virtual QString gateReason() const = 0;
    virtual bool gateHeld() const = 0;
    virtual qint64 associationElapsedMs() const = 0;
    virtual bool teardownInProgress() const = 0;
    // The registration whose Wi-Fi connect is under way; empty without one.
    virtual QString pendingConnectRegId() const = 0;
    virtual void dropConnectingOnLinkDown(const QString& registeredCameraId, const QString& previewId,
                                          bool prevLinkOk) = 0;
    virtual void pruneGraces() = 0;
    virtual bool passwordPromptShownFor(const QString& registeredCameraId) const = 0;
    virtual void dismissPasswordPrompt(const QString& registeredCameraId) = 0;

protected:
    ~WirelessLinkHost() = default;
};

} // namespace mavo::app
