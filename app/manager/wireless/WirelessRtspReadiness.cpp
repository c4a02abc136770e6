#include "manager/wireless/WirelessRtspReadiness.h"
#include "manager/ManagerLog.h"

#include "manager/wireless/WirelessRtspAddress.h"
#include "manager/wireless/WirelessRtspRules.h"
#include "manager/wireless/WirelessReadinessHost.h"
#include "network/WirelessRtspReadyProbe.h"
#include "settings/CameraAddress.h"

#include <QDateTime>
#include <QTimer>

#include <optional>

namespace mavo::app {

namespace {

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

WirelessRtspReadiness::WirelessRtspReadiness(WirelessReadinessHost* lifecycle, QObject* parent)
    : QObject(parent)
    , m_lifecycle(lifecycle)
    , m_rtspReadyProbe(new WirelessRtspReadyProbe(this))
{
    connect(m_rtspReadyProbe, &WirelessRtspReadyProbe::finished, this,
            &WirelessRtspReadiness::onWirelessRtspProbeFinished);
}

WirelessRtspReadiness::~WirelessRtspReadiness() = default;

WirelessRtspReadiness::Wait WirelessRtspReadiness::waitOf(const QString& previewId) const
{
    Wait wait;
    wait.ready = m_rtspReadyPreviewIds.contains(previewId);
    wait.waiting = m_rtspProbeDeadlines.contains(previewId);
    wait.deadline = m_rtspProbeDeadlines.value(previewId);
    wait.registeredCameraId = m_rtspProbeRegIds.value(previewId);
    wait.rtspUrl = m_rtspProbeUrls.value(previewId);
    return wait;
}

void WirelessRtspReadiness::restoreWait(const QString& previewId, const Wait& wait)
{
    if (wait.waiting) {
        m_rtspProbeDeadlines.insert(previewId, wait.deadline);
        m_rtspProbeRegIds.insert(previewId, wait.registeredCameraId);
        m_rtspProbeUrls.insert(previewId, wait.rtspUrl);
        armWirelessRtspProbeCap(previewId);
    }
    if (wait.ready)
        m_rtspReadyPreviewIds.insert(previewId);
}

QString WirelessRtspReadiness::resolveWirelessRtspUrl(const QString& previewId, const QString& registeredCameraId,
                                                      const QString& candidateUrl) const
{
    const QString candidate = candidateUrl.trimmed();
    if (!candidate.isEmpty())
        return candidate;
    const QString stored = m_rtspProbeUrls.value(previewId).trimmed();
    if (!stored.isEmpty())
        return stored;
    if (!registeredCameraId.isEmpty()) {
        const QString own = m_lifecycle->registeredRtspUrl(registeredCameraId);
        if (!own.isEmpty())
            return own;
    }
    return defaultCameraRtspUrl();
}

void WirelessRtspReadiness::enqueueWirelessRtspProbe(const QString& previewId, const QString& registeredCameraId,
                                                     const QString& rtspUrl, bool resetCap)
{
    const QString& P = previewId;
    const QString& R = registeredCameraId;
    if (P.isEmpty())
        return;
    if (!R.isEmpty() && !m_lifecycle->wirelessSystemLinkOk(R)) {
        qCInfo(lcCameraManager).noquote() << rtspProbeLinkDownSkipLogLine(P, R, m_lifecycle->expectedWirelessSsid(R));
        m_lifecycle->dropWirelessConnectingOnLinkDown(R, P, m_rtspProbeDeadlines.contains(P));
        return;
    }
    const bool waiting = m_rtspProbeDeadlines.contains(P);
    const qint64 now = nowMs();
    bool reset = false;
    if (resetCap || !waiting) {
        m_rtspProbeDeadlines.insert(P, now + m_rtspCapMs);
        reset = true;
    }
    m_rtspProbeRegIds.insert(P, R);
    m_rtspProbeUrls.insert(P, resolveWirelessRtspUrl(P, R, rtspUrl));
    m_rtspReadyPreviewIds.remove(P);
    if (!R.isEmpty())
        m_lifecycle->ensureWirelessConnectingTile(R);
    qCInfo(lcCameraManager).noquote()
        << rtspProbeWaitLogLine(P, R, m_lifecycle->expectedWirelessSsid(R), rtspUrlForLog(m_rtspProbeUrls.value(P)),
                                now + m_rtspCapMs - m_rtspProbeDeadlines.value(P), reset);
    armWirelessRtspProbeCap(P);
    if (!waiting || reset) {
        pumpWirelessRtspProbes();
        return;
    }
    QTimer::singleShot(kRtspProbeRetryMs, this, [this, P] {
        if (m_rtspProbeDeadlines.contains(P) && !m_rtspReadyPreviewIds.contains(P))
            pumpWirelessRtspProbes();
    });
}

void WirelessRtspReadiness::armWirelessRtspProbeCap(const QString& previewId)
{
    const QString& P = previewId;
    if (P.isEmpty() || !m_rtspProbeDeadlines.contains(P))
        return;
    const qint64 remaining = rtspCapRemainingMs(m_rtspProbeDeadlines.value(P), nowMs());
    if (remaining <= 0) {
        failWirelessRtspProbe(P);
        return;
    }
    const int generation = m_rtspProbeCapGenerations.value(P, 0) + 1;
    m_rtspProbeCapGenerations.insert(P, generation);
    // The camera may use up the whole cap; a coarse timer may fire early.
    QTimer::singleShot(int(remaining), Qt::PreciseTimer, this, [this, P, generation] {
        const auto deadline = m_rtspProbeDeadlines.contains(P) ? std::optional<qint64>(m_rtspProbeDeadlines.value(P))
                                                               : std::nullopt;
        if (rtspCapTimerFires(m_rtspProbeCapGenerations.value(P, 0), generation, deadline, nowMs()))
            failWirelessRtspProbe(P);
    });
}

void WirelessRtspReadiness::pumpWirelessRtspProbes()
{
    const qint64 now = nowMs();
    const QStringList snapshot = m_rtspProbeDeadlines.keys();
    for (const QString& id : snapshot) {
        if (!m_rtspProbeDeadlines.contains(id))
            continue;
        const QString r = m_rtspProbeRegIds.value(id);
        if (!r.isEmpty() && !m_lifecycle->wirelessSystemLinkOk(r))
            m_lifecycle->dropWirelessConnectingOnLinkDown(r, id, true);
        else if (m_rtspProbeDeadlines.value(id) <= now)
            failWirelessRtspProbe(id);
    }
    if (!m_rtspReadyProbe || m_rtspReadyProbe->isActive())
        return;
    for (auto it = m_rtspProbeDeadlines.cbegin(); it != m_rtspProbeDeadlines.cend(); ++it) {
        if (m_rtspReadyPreviewIds.contains(it.key()))
            continue;
        m_probingPreviewId = it.key();
        m_rtspReadyProbe->start(m_rtspProbeUrls.value(it.key()));
        return;
    }
}

void WirelessRtspReadiness::onWirelessRtspProbeFinished(const QString& rtspUrl, bool ready, int status,
                                                        const QString& detail)
{
    const QString P = m_probingPreviewId;
    m_probingPreviewId.clear();
    if (P.isEmpty() || !m_rtspProbeDeadlines.contains(P)) {
        pumpWirelessRtspProbes();
        return;
    }
    const QString R = m_rtspProbeRegIds.value(P);
    if (!R.isEmpty() && !m_lifecycle->wirelessSystemLinkOk(R)) {
        m_lifecycle->dropWirelessConnectingOnLinkDown(R, P, true);
        pumpWirelessRtspProbes();
        return;
    }
    const qint64 deadline = m_rtspProbeDeadlines.value(P);
    const qint64 now = nowMs();
    qCInfo(lcCameraManager).noquote() << rtspProbeResultLogLine(P, R, m_lifecycle->expectedWirelessSsid(R),
                                                                rtspUrlForLog(rtspUrl), ready, status, detail,
                                                                now - deadline + m_rtspCapMs);
    switch (planRtspProbeResult(ready, deadline, now)) {
    case RtspProbeResultAction::Activate:
        m_rtspReadyPreviewIds.insert(P);
        m_lifecycle->activateReadyPreview(R, resolveWirelessRtspUrl(P, R, rtspUrl));
        pumpWirelessRtspProbes();
        break;
    case RtspProbeResultAction::RetryLater:
        retryAfterRefusal(P);
        break;
    case RtspProbeResultAction::Fail:
        failWirelessRtspProbe(P);
        pumpWirelessRtspProbes();
        break;
    }
}

void WirelessRtspReadiness::retryAfterRefusal(const QString& previewId)
{
    // No pump runs before this timer, so a refusing camera is asked at the
    // retry pace and not in a loop.
    QTimer::singleShot(kRtspProbeRetryMs, this, [this, P = previewId] {
        if (!m_rtspProbeDeadlines.contains(P) || m_rtspReadyPreviewIds.contains(P))
            return;
        if (nowMs() >= m_rtspProbeDeadlines.value(P))
            failWirelessRtspProbe(P);
        pumpWirelessRtspProbes();
    });
}

void WirelessRtspReadiness::failWirelessRtspProbe(const QString& previewId)
{
    const QString R = m_rtspProbeRegIds.value(previewId);
    qCWarning(lcCameraManager).noquote() << rtspProbeCapFailLogLine(previewId, R, m_lifecycle->expectedWirelessSsid(R));
    cancelWirelessRtspProbe(previewId);
    m_lifecycle->endAssociationReconnect();
    if (!R.isEmpty())
        m_lifecycle->ensureWirelessErrorTile(R);
}

void WirelessRtspReadiness::cancelWirelessRtspProbe(const QString& previewId)
{
    const QString& P = previewId;
    if (P.isEmpty())
        return;
    const QString R = m_rtspProbeRegIds.value(P);
    const bool known = m_rtspProbeDeadlines.contains(P) || m_rtspReadyPreviewIds.contains(P) || P == m_probingPreviewId;
    m_rtspProbeDeadlines.remove(P);
    m_rtspProbeRegIds.remove(P);
    m_rtspProbeUrls.remove(P);
    m_rtspReadyPreviewIds.remove(P);
    m_rtspProbeCapGenerations.remove(P);
    if (P == m_probingPreviewId) {
        m_probingPreviewId.clear();
        if (m_rtspReadyProbe)
            m_rtspReadyProbe->cancel();
    }
    if (known)
        qCInfo(lcCameraManager).noquote() << rtspProbeCancelLogLine(P, R);
}

bool WirelessRtspReadiness::tryReturnToRtspProbe(const QString& previewId, const QString& registeredCameraId,
                                                 const QString& errorMessage)
{
    const QString& P = previewId;
    const QString& R = registeredCameraId;
    if (P.isEmpty())
        return false;
    const QString errorClass = wirelessErrorClass(errorMessage, translatedPlayerTimeoutText());
    const bool linkOk = R.isEmpty() || m_lifecycle->wirelessSystemLinkOk(R);
    const auto deadline =
        m_rtspProbeDeadlines.contains(P) ? std::optional<qint64>(m_rtspProbeDeadlines.value(P)) : std::nullopt;
    const RtspReturnPlan plan = planReturnToRtspProbe(errorClass, linkOk, deadline, nowMs());
    switch (plan.action) {
    case RtspReturnAction::NotReturned:
        return false;
    case RtspReturnAction::CancelLinkDown:
        cancelWirelessRtspProbe(P);
        return false;
    case RtspReturnAction::Return: {
        const QString url = resolveWirelessRtspUrl(P, R, {});
        qCInfo(lcCameraManager).noquote() << rtspProbeReturnLogLine(P, R, m_lifecycle->expectedWirelessSsid(R),
                                                                    rtspUrlForLog(url), errorClass, errorMessage);
        enqueueWirelessRtspProbe(P, R, url, plan.resetCap);
        return true;
    }
    case RtspReturnAction::CapPassed:
        qCInfo(lcCameraManager).noquote()
            << rtspProbeCapAfterFailureLogLine(P, R, m_lifecycle->expectedWirelessSsid(R), errorClass);
        cancelWirelessRtspProbe(P);
        return false;
    }
    return false;
}

void WirelessRtspReadiness::stopProbe()
{
    m_rtspReadyProbe->cancel();
}

} // namespace mavo::app
