/*
 * Holds each wireless preview back until its camera answers an RTSP probe, and reports the outcome
 * by signals. enqueueWirelessRtspProbe records a wait under the preview id, and
 * pumpWirelessRtspProbes hands one waiting preview to the shared probe; its result leads to
 * previewReady, a delayed retry or waitFailed. An entry in m_rtspProbeDeadlines is what makes a
 * preview count as waiting, and it outlives a ready answer until the wait is cancelled. The link
 * is checked before a wait starts and again at each pump and result, because the PC can leave the
 * camera's network at any moment.
 */
#include "manager/wireless/WirelessRtspReadiness.h"
#include "manager/ManagerLog.h"

#include "manager/core/ManagerServices.h"
#include "manager/wireless/WirelessLink.h"
#include "manager/wireless/WirelessRtspAddress.h"
#include "manager/wireless/WirelessRtspRules.h"
#include "network/WirelessRtspReadyProbe.h"
#include "registry/CameraRegistry.h"
#include "settings/CameraAddress.h"

#include <QDateTime>
#include <QTimer>

#include <optional>

namespace mavo::app {

namespace {

qint64 nowMs()
{
    // Deadlines are absolute times on this clock, so one saved by waitOf still means the same
    // instant when it is restored.
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

// Services and link are kept as references and must outlive this object; the probe is its child
// and is deleted with it.
WirelessRtspReadiness::WirelessRtspReadiness(const ManagerServices& services, const WirelessLink& link,
                                             QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_link(link)
    , m_rtspReadyProbe(new WirelessRtspReadyProbe(this))
{
    // One connection serves all previews: the result carries only an address, and
    // m_probingPreviewId says whose it is.
    connect(m_rtspReadyProbe, &WirelessRtspReadyProbe::finished, this,
            &WirelessRtspReadiness::onWirelessRtspProbeFinished);
}

WirelessRtspReadiness::~WirelessRtspReadiness() = default;

// An unknown preview gives a deadline of 0 and empty strings, so callers must look at the waiting
// flag before using them.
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
    // The wait resumes under its old deadline, not a fresh cap. All three entries must be in place
    // before the cap is armed, because a deadline that has passed meanwhile fails the wait at
    // once, and that reads the registration id.
    if (wait.waiting) {
        m_rtspProbeDeadlines.insert(previewId, wait.deadline);
        m_rtspProbeRegIds.insert(previewId, wait.registeredCameraId);
        m_rtspProbeUrls.insert(previewId, wait.rtspUrl);
        armWirelessRtspProbeCap(previewId);
    }
    if (wait.ready)
        m_rtspReadyPreviewIds.insert(previewId);
}

QString WirelessRtspReadiness::registeredRtspUrl(const QString& registeredCameraId) const
{
    CameraRegistry* registry = m_services.registry.data();
    if (!registry)
        return {};
    return registry->cameraById(registeredCameraId).value(QStringLiteral("rtspUrl")).toString().trimmed();
}

// The first non-empty address wins, and each one is trimmed before the test, so a blank candidate
// does not hide a usable one further down.
QString WirelessRtspReadiness::resolveWirelessRtspUrl(const QString& previewId, const QString& registeredCameraId,
                                                      const QString& candidateUrl) const
{
    const QString candidate = candidateUrl.trimmed();
    if (!candidate.isEmpty())
        return candidate;
    // enqueueWirelessRtspProbe calls this before it overwrites the entry, so a repeated request
    // without an address keeps the earlier one.
    const QString stored = m_rtspProbeUrls.value(previewId).trimmed();
    if (!stored.isEmpty())
        return stored;
    if (!registeredCameraId.isEmpty()) {
        const QString own = registeredRtspUrl(registeredCameraId);
        if (!own.isEmpty())
            return own;
    }
    return defaultCameraRtspUrl();
}

void WirelessRtspReadiness::enqueueWirelessRtspProbe(const QString& previewId, const QString& registeredCameraId,
                                                     const QString& rtspUrl, bool resetCap)
{
    if (previewId.isEmpty())
        return;
    // A preview without a registration has no network to compare with, so it skips the link check
    // here and in the later steps.
    if (!registeredCameraId.isEmpty() && !m_link.linkOk(registeredCameraId)) {
        qCInfo(lcCameraManager).noquote()
            << rtspProbeLinkDownSkipLogLine(previewId, registeredCameraId, m_link.expectedSsid(registeredCameraId));
        // Nothing has been recorded at this point. A wait that was already running is left in
        // place, and the signal's last argument tells the owner about it.
        Q_EMIT linkLost(registeredCameraId, previewId, m_rtspProbeDeadlines.contains(previewId));
        return;
    }
    // Must be read before the insert below, after which the preview would always look as if it had
    // been waiting.
    const bool waiting = m_rtspProbeDeadlines.contains(previewId);
    const qint64 now = nowMs();
    const RtspProbeWaitUpdate update = planRtspProbeWait(
        waiting ? std::optional<qint64>(m_rtspProbeDeadlines.value(previewId)) : std::nullopt, resetCap, now,
        m_rtspCapMs);
    m_rtspProbeDeadlines.insert(previewId, update.deadlineMs);
    const bool reset = update.reset;
    m_rtspProbeRegIds.insert(previewId, registeredCameraId);
    m_rtspProbeUrls.insert(previewId, resolveWirelessRtspUrl(previewId, registeredCameraId, rtspUrl));
    // A new round of probing withdraws an earlier ready report; with it in place the pump would
    // pass over this preview.
    m_rtspReadyPreviewIds.remove(previewId);
    if (!registeredCameraId.isEmpty())
        Q_EMIT connectingTileDue(registeredCameraId);
    qCInfo(lcCameraManager).noquote() << rtspProbeWaitLogLine(
        previewId, registeredCameraId, m_link.expectedSsid(registeredCameraId),
        rtspUrlForLog(m_rtspProbeUrls.value(previewId)), rtspProbeElapsedMs(now, update.deadlineMs, m_rtspCapMs),
        reset);
    // With a kept deadline that has already passed, this ends the wait at once; the delayed check
    // below then finds no entry and does nothing.
    armWirelessRtspProbeCap(previewId);
    // A new or restarted wait is probed right away. A repeated request for a running wait only
    // schedules a pump after the retry pause, so frequent callers do not speed up the probing.
    if (!waiting || reset) {
        pumpWirelessRtspProbes();
        return;
    }
    QTimer::singleShot(kRtspProbeRetryMs, this, [this, previewId] {
        if (m_rtspProbeDeadlines.contains(previewId) && !m_rtspReadyPreviewIds.contains(previewId))
            pumpWirelessRtspProbes();
    });
}

void WirelessRtspReadiness::armWirelessRtspProbeCap(const QString& previewId)
{
    if (previewId.isEmpty() || !m_rtspProbeDeadlines.contains(previewId))
        return;
    const qint64 remaining = rtspCapRemainingMs(m_rtspProbeDeadlines.value(previewId), nowMs());
    if (remaining <= 0) {
        failWirelessRtspProbe(previewId);
        return;
    }
    // These single-shot timers are not stopped when a wait is armed again, so each carries a
    // number. If a second request arms number 2, timer 1 finds 2 in the table and does nothing. A
    // cancel restarts the count at 1, so an old timer can match a newer wait; the deadline test in
    // rtspCapTimerFires then holds it back.
    const int generation = m_rtspProbeCapGenerations.value(previewId, 0) + 1;
    m_rtspProbeCapGenerations.insert(previewId, generation);
    // The camera may use up the whole cap; a coarse timer may fire early.
    QTimer::singleShot(int(remaining), Qt::PreciseTimer, this, [this, previewId, generation] {
        // The deadline is looked up when the timer fires, not captured, so a wait that was removed
        // or extended meanwhile is judged by its present state.
        const auto deadline = m_rtspProbeDeadlines.contains(previewId)
            ? std::optional<qint64>(m_rtspProbeDeadlines.value(previewId))
            : std::nullopt;
        if (rtspCapTimerFires(m_rtspProbeCapGenerations.value(previewId, 0), generation, deadline, nowMs()))
            failWirelessRtspProbe(previewId);
    });
}

void WirelessRtspReadiness::pumpWirelessRtspProbes()
{
    const qint64 now = nowMs();
    // Failing a wait removes its entries, and a slot on linkLost may do the same, so the loop
    // walks a copy of the keys and checks that each one still exists.
    const QStringList snapshot = m_rtspProbeDeadlines.keys();
    for (const QString& previewId : snapshot) {
        if (!m_rtspProbeDeadlines.contains(previewId))
            continue;
        const QString registeredCameraId = m_rtspProbeRegIds.value(previewId);
        // A lost link goes before an expired cap: the owner is told and decides about the wait,
        // and the deadline is not looked at in this pass.
        if (!registeredCameraId.isEmpty() && !m_link.linkOk(registeredCameraId))
            Q_EMIT linkLost(registeredCameraId, previewId, true);
        else if (m_rtspProbeDeadlines.value(previewId) <= now)
            failWirelessRtspProbe(previewId);
    }
    // Only one probe runs at a time. Its result handler pumps again, directly or after the retry
    // pause, so leaving here does not lose the waiting previews.
    if (!m_rtspReadyProbe || m_rtspReadyProbe->isActive())
        return;
    // The map is walked in key order, so the next preview is chosen by its id and not by when it
    // was requested.
    for (auto it = m_rtspProbeDeadlines.cbegin(); it != m_rtspProbeDeadlines.cend(); ++it) {
        if (m_rtspReadyPreviewIds.contains(it.key()))
            continue;
        // Set before the start, so that a result finds its preview even if the probe should report
        // immediately.
        m_probingPreviewId = it.key();
        m_rtspReadyProbe->start(m_rtspProbeUrls.value(it.key()));
        return;
    }
}

void WirelessRtspReadiness::onWirelessRtspProbeFinished(const QString& rtspUrl, bool ready, int status,
                                                        const QString& detail)
{
    // The id is taken and cleared first: the probe is done, and a slot that cancels this preview
    // below must not treat it as still running.
    const QString previewId = m_probingPreviewId;
    m_probingPreviewId.clear();
    // The wait ended while its probe was out. The answer is dropped, but the queue still has to
    // move on to the next preview.
    if (previewId.isEmpty() || !m_rtspProbeDeadlines.contains(previewId)) {
        pumpWirelessRtspProbes();
        return;
    }
    const QString registeredCameraId = m_rtspProbeRegIds.value(previewId);
    // Even a ready answer is not used once the link is gone, since a player could not be started
    // on it.
    if (!registeredCameraId.isEmpty() && !m_link.linkOk(registeredCameraId)) {
        Q_EMIT linkLost(registeredCameraId, previewId, true);
        pumpWirelessRtspProbes();
        return;
    }
    const qint64 deadline = m_rtspProbeDeadlines.value(previewId);
    const qint64 now = nowMs();
    qCInfo(lcCameraManager).noquote() << rtspProbeResultLogLine(
        previewId, registeredCameraId, m_link.expectedSsid(registeredCameraId), rtspUrlForLog(rtspUrl), ready, status,
        detail, rtspProbeElapsedMs(now, deadline, m_rtspCapMs));
    switch (planRtspProbeResult(ready, deadline, now)) {
    case RtspProbeResultAction::Activate:
        // Entered before the signal, so isReady already holds when the owner's slot runs and the
        // pump below skips this preview.
        m_rtspReadyPreviewIds.insert(previewId);
        // The probed address goes in as the candidate, so the player opens the address that
        // answered.
        Q_EMIT previewReady(registeredCameraId, resolveWirelessRtspUrl(previewId, registeredCameraId, rtspUrl));
        pumpWirelessRtspProbes();
        break;
    case RtspProbeResultAction::RetryLater:
        retryAfterRefusal(previewId);
        break;
    case RtspProbeResultAction::Fail:
        failWirelessRtspProbe(previewId);
        pumpWirelessRtspProbes();
        break;
    }
}

void WirelessRtspReadiness::retryAfterRefusal(const QString& previewId)
{
    // No pump runs before this timer, so a refusing camera is asked at the
    // retry pace and not in a loop.
    QTimer::singleShot(kRtspProbeRetryMs, this, [this, previewId] {
        if (!m_rtspProbeDeadlines.contains(previewId) || m_rtspReadyPreviewIds.contains(previewId))
            return;
        // The cap may have run out during the pause. The pump follows either way, so a failed wait
        // makes room for the others.
        if (nowMs() >= m_rtspProbeDeadlines.value(previewId))
            failWirelessRtspProbe(previewId);
        pumpWirelessRtspProbes();
    });
}

void WirelessRtspReadiness::failWirelessRtspProbe(const QString& previewId)
{
    // Read before the cancel erases it. The signal comes last, so a slot finds the wait gone and
    // may start a new one.
    const QString registeredCameraId = m_rtspProbeRegIds.value(previewId);
    qCWarning(lcCameraManager).noquote() << rtspProbeCapFailLogLine(previewId, registeredCameraId,
                                                                    m_link.expectedSsid(registeredCameraId));
    cancelWirelessRtspProbe(previewId);
    Q_EMIT waitFailed(registeredCameraId);
}

void WirelessRtspReadiness::cancelWirelessRtspProbe(const QString& previewId)
{
    if (previewId.isEmpty())
        return;
    const QString registeredCameraId = m_rtspProbeRegIds.value(previewId);
    // Taken before the removals. Cancelling an unknown preview is harmless and writes no log line.
    const bool known = m_rtspProbeDeadlines.contains(previewId) || m_rtspReadyPreviewIds.contains(previewId)
        || previewId == m_probingPreviewId;
    m_rtspProbeDeadlines.remove(previewId);
    m_rtspProbeRegIds.remove(previewId);
    m_rtspProbeUrls.remove(previewId);
    m_rtspReadyPreviewIds.remove(previewId);
    m_rtspProbeCapGenerations.remove(previewId);
    // The probe is stopped only if it works for this preview; another preview's probe goes on. The
    // id is cleared first, so a result reported by the cancel would have no owner.
    if (previewId == m_probingPreviewId) {
        m_probingPreviewId.clear();
        if (m_rtspReadyProbe)
            m_rtspReadyProbe->cancel();
    }
    if (known)
        qCInfo(lcCameraManager).noquote() << rtspProbeCancelLogLine(previewId, registeredCameraId);
}

// Reduces the player's error to a class and lets planReturnToRtspProbe decide from class, link and
// deadline. On false the error stays with the caller.
bool WirelessRtspReadiness::tryReturnToRtspProbe(const QString& previewId, const QString& registeredCameraId,
                                                 const QString& errorMessage)
{
    if (previewId.isEmpty())
        return false;
    const QString errorClass = wirelessErrorClass(errorMessage, translatedPlayerTimeoutText());
    const bool linkOk = registeredCameraId.isEmpty() || m_link.linkOk(registeredCameraId);
    const auto deadline = m_rtspProbeDeadlines.contains(previewId)
        ? std::optional<qint64>(m_rtspProbeDeadlines.value(previewId))
        : std::nullopt;
    const RtspReturnPlan plan = planReturnToRtspProbe(errorClass, linkOk, deadline, nowMs());
    switch (plan.action) {
    case RtspReturnAction::NotReturned:
        return false;
    // Without the link, probing again is pointless, so a wait that still exists is dropped as
    // well.
    case RtspReturnAction::CancelLinkDown:
        cancelWirelessRtspProbe(previewId);
        return false;
    case RtspReturnAction::Return: {
        // With no candidate given, the address of the running wait comes first, then the
        // registration's own and the default.
        const QString url = resolveWirelessRtspUrl(previewId, registeredCameraId, {});
        qCInfo(lcCameraManager).noquote()
            << rtspProbeReturnLogLine(previewId, registeredCameraId, m_link.expectedSsid(registeredCameraId),
                                      rtspUrlForLog(url), errorClass, errorMessage);
        // The cap restarts only if no wait existed, so repeated player errors cannot stretch one
        // wait beyond its first deadline.
        enqueueWirelessRtspProbe(previewId, registeredCameraId, url, plan.resetCap);
        return true;
    }
    case RtspReturnAction::CapPassed:
        qCInfo(lcCameraManager).noquote() << rtspProbeCapAfterFailureLogLine(
            previewId, registeredCameraId, m_link.expectedSsid(registeredCameraId), errorClass);
        cancelWirelessRtspProbe(previewId);
        return false;
    }
    return false;
}

// Stops only the request under way. The waits and their cap timers stay; cancelWirelessRtspProbe
// is what ends a wait.
void WirelessRtspReadiness::stopProbe()
{
    m_rtspReadyProbe->cancel();
}

} // namespace mavo::app
