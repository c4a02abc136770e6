#pragma once

#include "manager/wireless/WirelessRtspRules.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

namespace mavo::app {

struct ManagerServices;
class WirelessLink;
class WirelessRtspReadyProbe;

// The RTSP readiness queue: a wireless preview starts only after its camera
// answered a DESCRIBE with 200 or 401. Each wait has a cap from its first
// request (30000 ms); one probe runs at a time and a refusal is asked again
// 750 ms later. Owns the waits by preview id and the probe; what the tiles
// and the player start make of a wait it tells its owner by signals. GUI
// thread only (the probe's socket and the timers run there).
class WirelessRtspReadiness : public QObject
{
    Q_OBJECT

public:
    // A preview's wait, kept across the removal of its placeholder tile.
    struct Wait
    {
        bool waiting = false;
        bool ready = false;
        qint64 deadline = 0;
        QString registeredCameraId;
        QString rtspUrl;
    };

    WirelessRtspReadiness(const ManagerServices& services, const WirelessLink& link, QObject* parent = nullptr);
    ~WirelessRtspReadiness() override;

    void setRtspCapMs(int ms) { m_rtspCapMs = ms; }

    bool isWaiting(const QString& previewId) const { return m_rtspProbeDeadlines.contains(previewId); }
    bool isReady(const QString& previewId) const { return m_rtspReadyPreviewIds.contains(previewId); }
    // Each readiness report allows one player start.
    void consumeReady(const QString& previewId) { m_rtspReadyPreviewIds.remove(previewId); }
    Wait waitOf(const QString& previewId) const;
    void restoreWait(const QString& previewId, const Wait& wait);

    // The address a preview is probed and played at: the one given, the one
    // its wait holds, the registration's own, else the camera's default.
    QString resolveWirelessRtspUrl(const QString& previewId, const QString& registeredCameraId,
                                   const QString& candidateUrl) const;

    void enqueueWirelessRtspProbe(const QString& previewId, const QString& registeredCameraId, const QString& rtspUrl,
                                  bool resetCap);
    void cancelWirelessRtspProbe(const QString& previewId);
    // A wireless player's error sends the preview back into the wait while
    // the link holds and the cap allows; false when it does not go back.
    bool tryReturnToRtspProbe(const QString& previewId, const QString& registeredCameraId, const QString& errorMessage);
    void stopProbe();

Q_SIGNALS:
    // A wait began or went on: the camera's tile shows "connecting".
    void connectingTileDue(const QString& registeredCameraId);
    // The PC is not on the camera's network; `prevLinkOk`: a wait, which
    // only starts on a working link, was running. The owner decides what
    // the tile shows.
    void linkLost(const QString& registeredCameraId, const QString& previewId, bool prevLinkOk);
    // The camera answered: its player may start, once.
    void previewReady(const QString& registeredCameraId, const QString& rtspUrl);
    // The cap ran out; the wait is gone.
    void waitFailed(const QString& registeredCameraId);

private:
    void armWirelessRtspProbeCap(const QString& previewId);
    void pumpWirelessRtspProbes();
    void onWirelessRtspProbeFinished(const QString& rtspUrl, bool ready, int status, const QString& detail);
    void retryAfterRefusal(const QString& previewId);
    void failWirelessRtspProbe(const QString& previewId);

    // The registration's own RTSP address, trimmed; empty without one.
    QString registeredRtspUrl(const QString& registeredCameraId) const;

    const ManagerServices& m_services;
    const WirelessLink& m_link;
    WirelessRtspReadyProbe* m_rtspReadyProbe;
    QMap<QString, qint64> m_rtspProbeDeadlines;
    QHash<QString, QString> m_rtspProbeRegIds;
    QHash<QString, QString> m_rtspProbeUrls;
    QSet<QString> m_rtspReadyPreviewIds;
    QHash<QString, int> m_rtspProbeCapGenerations;
    QString m_probingPreviewId;
    int m_rtspCapMs = int(kRtspReadinessCapMs);
};

} // namespace mavo::app
