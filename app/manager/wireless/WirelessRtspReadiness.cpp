#include "manager/wireless/WirelessRtspReadiness.h"

#include "manager/WirelessRtspAddress.h"
#include "manager/WirelessRtspRules.h"
#include "manager/wireless/WirelessHost.h"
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
    , m_probe(new WirelessRtspReadyProbe(this))
{
    connect(m_probe, &WirelessRtspReadyProbe::finished, this, &WirelessRtspReadiness::onProbeFinished);
}

WirelessRtspReadiness::~WirelessRtspReadiness() = default;

WirelessRtspReadiness::Wait WirelessRtspReadiness::waitOf(const QString& previewId) const
{
    Wait wait;
    wait.ready = m_readyPreviewIds.contains(previewId);
    wait.waiting = m_deadlines.contains(previewId);
    wait.deadline = m_deadlines.value(previewId);
    wait.registeredCameraId = m_regIds.value(previewId);
    wait.rtspUrl = m_urls.value(previewId);
    return wait;
}

void WirelessRtspReadiness::restoreWait(const QString& previewId, const Wait& wait)
{
    if (wait.waiting) {
        m_deadlines.insert(previewId, wait.deadline);
        m_regIds.insert(previewId, wait.registeredCameraId);
        m_urls.insert(previewId, wait.rtspUrl);
        armCap(previewId);
    }
    if (wait.ready)
        m_readyPreviewIds.insert(previewId);
}

QString WirelessRtspReadiness::resolveUrl(const QString& previewId, const QString& registeredCameraId,
                                          const QString& candidateUrl) const
{
    const QString candidate = candidateUrl.trimmed();
    if (!candidate.isEmpty())
        return candidate;
    const QString stored = m_urls.value(previewId).trimmed();
    if (!stored.isEmpty())
        return stored;
    if (!registeredCameraId.isEmpty()) {
        const QString own = m_lifecycle->registeredRtspUrl(registeredCameraId);
        if (!own.isEmpty())
            return own;
    }
    return defaultCameraRtspUrl();
}

void WirelessRtspReadiness::enqueue(const QString& previewId, const QString& registeredCameraId,
                                    const QString& rtspUrl, bool resetCap)
{
    const QString& P = previewId;
    const QString& R = registeredCameraId;
    if (P.isEmpty())
        return;
    if (!R.isEmpty() && !m_lifecycle->systemLinkOk(R)) {
        qCInfo(lcCameraManager).noquote() << rtspProbeLinkDownSkipLogLine(P, R, m_lifecycle->expectedSsid(R));
        m_lifecycle->dropConnectingOnLinkDown(R, P, m_deadlines.contains(P));
        return;
    }
    const bool waiting = m_deadlines.contains(P);
    const qint64 now = nowMs();
    bool reset = false;
    if (resetCap || !waiting) {
        m_deadlines.insert(P, now + m_capMs);
        reset = true;
    }
    m_regIds.insert(P, R);
    m_urls.insert(P, resolveUrl(P, R, rtspUrl));
    m_readyPreviewIds.remove(P);
    if (!R.isEmpty())
        m_lifecycle->ensureConnectingTile(R);
    qCInfo(lcCameraManager).noquote()
        << rtspProbeWaitLogLine(P, R, m_lifecycle->expectedSsid(R), rtspUrlForLog(m_urls.value(P)),
                                now + m_capMs - m_deadlines.value(P), reset);
    armCap(P);
    if (!waiting || reset) {
        pump();
        return;
    }
    QTimer::singleShot(kRtspProbeRetryMs, this, [this, P] {
        if (m_deadlines.contains(P) && !m_readyPreviewIds.contains(P))
            pump();
    });
}

void WirelessRtspReadiness::armCap(const QString& previewId)
{
    const QString& P = previewId;
    if (P.isEmpty() || !m_deadlines.contains(P))
        return;
    const qint64 remaining = rtspCapRemainingMs(m_deadlines.value(P), nowMs());
    if (remaining <= 0) {
        fail(P);
        return;
    }
    const int generation = m_capGenerations.value(P, 0) + 1;
    m_capGenerations.insert(P, generation);
    QTimer::singleShot(int(remaining), this, [this, P, generation] {
        const auto deadline = m_deadlines.contains(P) ? std::optional<qint64>(m_deadlines.value(P)) : std::nullopt;
        if (rtspCapTimerFires(m_capGenerations.value(P, 0), generation, deadline, nowMs()))
            fail(P);
    });
}

void WirelessRtspReadiness::pump()
{
    const qint64 now = nowMs();
    const QStringList snapshot = m_deadlines.keys();
    for (const QString& id : snapshot) {
        if (!m_deadlines.contains(id))
            continue;
        const QString r = m_regIds.value(id);
        if (!r.isEmpty() && !m_lifecycle->systemLinkOk(r))
            m_lifecycle->dropConnectingOnLinkDown(r, id, true);
        else if (m_deadlines.value(id) <= now)
            fail(id);
    }
    if (!m_probe || m_probe->isActive())
        return;
    for (auto it = m_deadlines.cbegin(); it != m_deadlines.cend(); ++it) {
        if (m_readyPreviewIds.contains(it.key()))
            continue;
        m_probingPreviewId = it.key();
        m_probe->start(m_urls.value(it.key()));
        return;
    }
}

void WirelessRtspReadiness::onProbeFinished(const QString& rtspUrl, bool ready, int status, const QString& detail)
{
    const QString P = m_probingPreviewId;
    m_probingPreviewId.clear();
    if (P.isEmpty() || !m_deadlines.contains(P)) {
        pump();
        return;
    }
    const QString R = m_regIds.value(P);
    if (!R.isEmpty() && !m_lifecycle->systemLinkOk(R)) {
        m_lifecycle->dropConnectingOnLinkDown(R, P, true);
        pump();
        return;
    }
    const qint64 deadline = m_deadlines.value(P);
    const qint64 now = nowMs();
    qCInfo(lcCameraManager).noquote() << rtspProbeResultLogLine(P, R, m_lifecycle->expectedSsid(R),
                                                                rtspUrlForLog(rtspUrl), ready, status, detail,
                                                                now - deadline + m_capMs);
    switch (planRtspProbeResult(ready, deadline, now)) {
    case RtspProbeResultAction::Activate:
        m_readyPreviewIds.insert(P);
        m_lifecycle->activateReadyPreview(R, resolveUrl(P, R, rtspUrl));
        pump();
        break;
    case RtspProbeResultAction::RetryLater:
        retryAfterRefusal(P);
        break;
    case RtspProbeResultAction::Fail:
        fail(P);
        pump();
        break;
    }
}

void WirelessRtspReadiness::retryAfterRefusal(const QString& previewId)
{
    // No pump runs before this timer, so a refusing camera is asked at the
    // retry pace and not in a loop.
    QTimer::singleShot(kRtspProbeRetryMs, this, [this, P = previewId] {
        if (!m_deadlines.contains(P) || m_readyPreviewIds.contains(P))
            return;
        if (nowMs() >= m_deadlines.value(P))
            fail(P);
        pump();
    });
}

void WirelessRtspReadiness::fail(const QString& previewId)
{
    const QString R = m_regIds.value(previewId);
    qCWarning(lcCameraManager).noquote() << rtspProbeCapFailLogLine(previewId, R, m_lifecycle->expectedSsid(R));
    cancel(previewId);
    m_lifecycle->endAssociationReconnect();
    if (!R.isEmpty())
        m_lifecycle->ensureErrorTile(R);
}

void WirelessRtspReadiness::cancel(const QString& previewId)
{
    const QString& P = previewId;
    if (P.isEmpty())
        return;
    const QString R = m_regIds.value(P);
    const bool known = m_deadlines.contains(P) || m_readyPreviewIds.contains(P) || P == m_probingPreviewId;
    m_deadlines.remove(P);
    m_regIds.remove(P);
    m_urls.remove(P);
    m_readyPreviewIds.remove(P);
    m_capGenerations.remove(P);
    if (P == m_probingPreviewId) {
        m_probingPreviewId.clear();
        if (m_probe)
            m_probe->cancel();
    }
    if (known)
        qCInfo(lcCameraManager).noquote() << rtspProbeCancelLogLine(P, R);
}

bool WirelessRtspReadiness::tryReturn(const QString& previewId, const QString& registeredCameraId,
                                      const QString& errorMessage)
{
    const QString& P = previewId;
    const QString& R = registeredCameraId;
    if (P.isEmpty())
        return false;
    const QString errorClass = wirelessErrorClass(errorMessage, translatedPlayerTimeoutText());
    const bool linkOk = R.isEmpty() || m_lifecycle->systemLinkOk(R);
    const auto deadline = m_deadlines.contains(P) ? std::optional<qint64>(m_deadlines.value(P)) : std::nullopt;
    const RtspReturnPlan plan = planReturnToRtspProbe(errorClass, linkOk, deadline, nowMs());
    switch (plan.action) {
    case RtspReturnAction::NotReturned:
        return false;
    case RtspReturnAction::CancelLinkDown:
        cancel(P);
        return false;
    case RtspReturnAction::Return: {
        const QString url = resolveUrl(P, R, {});
        qCInfo(lcCameraManager).noquote() << rtspProbeReturnLogLine(P, R, m_lifecycle->expectedSsid(R),
                                                                    rtspUrlForLog(url), errorClass, errorMessage);
        enqueue(P, R, url, plan.resetCap);
        return true;
    }
    case RtspReturnAction::CapPassed:
        qCInfo(lcCameraManager).noquote()
            << rtspProbeCapAfterFailureLogLine(P, R, m_lifecycle->expectedSsid(R), errorClass);
        cancel(P);
        return false;
    }
    return false;
}

void WirelessRtspReadiness::stopProbe()
{
    m_probe->cancel();
}

} // namespace mavo::app
