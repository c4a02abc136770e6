// Slot previews: bringing the running previews in line with the slots, one
// start at a time, and the wired camera's activation, player wiring,
// deactivation and teardown.
//
// A wired start hands the switch to PLAYING to a pool worker inside the
// player; the next start waits for that player's playTransitionFinished, so
// at most one such switch started here is in flight. A player that must go
// while its worker still runs is parked and deleted only on its own result.
#include "manager/CameraManager.h"

#include "manager/WirelessRtspRules.h"
#include "manager/wireless/WirelessCameras.h"

#include "registry/CameraIdentifiers.h"
#include "registry/CameraRegistry.h"
#include "registry/DeviceIdentity.h"
#include "registry/SlotLayoutController.h"
#include "settings/LocalSettingsStore.h"

#include "manager/CaptureFormats.h"
#include "manager/PreviewFailureRules.h"

#include "CameraPreviewPlayer.h"

#include <QDateTime>
#include <QTimer>

namespace mavo::app {

// ---- derived tests ----

bool CameraManager::playWorkersLive() const
{
    if (!m_parkedPlayers.isEmpty())
        return true;
    for (auto* player : m_players) {
        if (player && player->playPending())
            return true;
    }
    return false;
}

bool CameraManager::wiredPlayPending() const
{
    if (m_waitingForPlay || playWorkersLive())
        return true;
    for (const QVariant& value : m_activeCameras) {
        const QVariantMap entry = value.toMap();
        if (entry.value(QStringLiteral("type")).toString() != QLatin1String("wired"))
            continue;
        auto* player = m_players.value(entry.value(QStringLiteral("id")).toString());
        if (player && player->playPending())
            return true;
    }
    return false;
}

bool CameraManager::isOfferedForWiredReconnect(const QString& registeredCameraId) const
{
    // Such a registration waits for the user to pair it with a device; the
    // synchroniser leaves it alone meanwhile.
    const QString id = registeredCameraId.trimmed();
    if (id.isEmpty())
        return false;
    for (const QVariant& candidate : m_wiredReconnectCandidates) {
        if (candidate.toMap().value(QStringLiteral("eligibleRegisteredIds")).toStringList().contains(id))
            return true;
    }
    return false;
}

void CameraManager::bumpFirstConnectDeferEpoch()
{
    ++m_firstConnectDeferEpoch;
    Q_EMIT firstConnectDeferEpochChanged();
}

// ---- the synchroniser ----

void CameraManager::syncSlotPreviews()
{
    if (!m_layoutController)
        return;

    if (m_slotSyncInProgress) {
        // Nested: the finish step runs a fresh sync. Only a waited-for camera
        // that left its slot is dealt with now, so that the wait ends.
        m_pendingSlotSync = true;
        if (m_waitingForPlay && !m_expectedPreviewId.isEmpty()) {
            const QString regId = registeredIdForCamera(m_expectedPreviewId);
            const bool wanted = !regId.isEmpty() && slotRegisteredIds().contains(regId);
            if (!wanted) {
                qCInfo(lcCameraManager).noquote()
                    << QStringLiteral("slot-preview-sync-queued-deactivate reason=unassigned previewId=%1 regId=%2 "
                                      "playPending=%3 nested=true")
                           .arg(m_expectedPreviewId, regId, boolText(wiredPlayPending()));
                if (m_registry) {
                    for (const QString& slotRegId : slotRegisteredIds()) {
                        const QVariantMap record = m_registry->cameraById(slotRegId);
                        if (record.value(QStringLiteral("type")).toString() != QLatin1String("wired"))
                            continue;
                        const QString deviceId = wiredDeviceIdFor(slotRegId);
                        const bool hasPlayer = (!deviceId.isEmpty() && m_players.contains(deviceId))
                                               || m_players.contains(m_registry->previewCameraId(slotRegId));
                        if (!hasPlayer && !isOfferedForWiredReconnect(slotRegId))
                            armFirstConnectGrace(slotRegId);
                    }
                }
                const QString previewId = m_expectedPreviewId;
                QMetaObject::invokeMethod(this, [this, previewId] { deactivateCamera(previewId); },
                                          Qt::QueuedConnection);
            }
        }
        return;
    }

    // A. 1.
    m_slotSyncInProgress = true;
    ++m_slotSyncGeneration;
    m_slotPreviewQueue.clear();
    qCInfo(lcCameraManager).noquote() << QStringLiteral("slot-preview-sync-start generation=%1").arg(m_slotSyncGeneration);

    // 2. Wanted previews (kept in slot order for a predictable queue).
    QStringList wanted;
    QHash<QString, QString> regOfPreview;
    QHash<QString, QVariantMap> records;
    auto want = [&](const QString& previewId, const QString& regId) {
        if (!wanted.contains(previewId))
            wanted.append(previewId);
        regOfPreview.insert(previewId, regId);
    };
    for (const QVariant& slot : m_layoutController->layoutSlots()) {
        const QString regId = slot.toMap().value(QStringLiteral("registeredCameraId")).toString();
        if (regId.isEmpty() || !m_registry)
            continue;
        const QVariantMap record = m_registry->cameraById(regId);
        if (record.isEmpty())
            continue;
        records.insert(regId, record);
        if (record.value(QStringLiteral("type")).toString() == QLatin1String("wireless")) {
            want(m_registry->previewCameraId(regId), regId);
            continue;
        }
        if (isOfferedForWiredReconnect(regId))
            continue;
        const QString deviceId = wiredDeviceIdFor(regId);
        if (!deviceId.isEmpty() && m_deviceObjects.contains(deviceId)) {
            if (m_wiredAutoActivateSuppression.contains(regId)) {
                if (!wiredPlayPending())
                    continue;
                clearWiredAutoActivateSuppression(regId);
            }
            want(deviceId, regId);
        } else if (isFirstConnectGraceActive(regId)) {
            ensureWiredConnectingEntry(regId);
            const QString previewId = m_registry->previewCameraId(regId);
            if (!previewId.isEmpty())
                want(previewId, regId);
        }
    }
    auto previewOfReg = [&](const QString& regId) {
        for (const QString& previewId : std::as_const(wanted)) {
            if (regOfPreview.value(previewId) == regId)
                return previewId;
        }
        return QString();
    };

    // 3. Stop pass.
    bool recordingStopped = false;
    const QStringList activeIds = activeCameraIds();
    for (const QString& activeId : activeIds) {
        if (wanted.contains(activeId))
            continue;
        const QString regId = registeredIdForCamera(activeId);
        if (!regId.isEmpty()) {
            const QString moved = previewOfReg(regId);
            if (!moved.isEmpty() && moved != activeId && activeIndexOf(moved) < 0 && m_activeCameras.size() < 2) {
                appendActiveCamera(moved, m_registry ? m_registry->displayNameForUiOf(regId) : QString(),
                                   QStringLiteral("wired"), QStringLiteral("connecting"), regId);
                Q_EMIT activeCamerasChanged();
            }
        }
        auto* player = m_players.value(activeId);
        if (player && player->recordingActive())
            recordingStopped = true;
        if (player && (player->playPending() || player->playWorkerRunning())) {
            m_pendingSlotSync = true;
            qCInfo(lcCameraManager).noquote()
                << QStringLiteral("slot-preview-sync-queued-deactivate reason=play-worker-live previewId=%1 "
                                  "playPending=%2 nested=%3")
                       .arg(activeId, boolText(wiredPlayPending()), boolText(m_slotSyncInProgress));
            QMetaObject::invokeMethod(this, [this, activeId] { deactivateCamera(activeId); }, Qt::QueuedConnection);
        } else {
            deactivateCamera(activeId);
        }
    }

    // 4.
    if (recordingStopped)
        setTranslatableStatus(QT_TRANSLATE_NOOP("mavo::app::CameraManager",
                                                "슬롯 이동: 진행 중이던 녹화를 종료했습니다"));

    // 5. Queue pass.
    for (const QString& previewId : std::as_const(wanted)) {
        const QString regId = regOfPreview.value(previewId);
        const QVariantMap record = records.value(regId);
        const bool wireless = record.value(QStringLiteral("type")).toString() == QLatin1String("wireless");
        const QString name = m_registry ? m_registry->displayNameForUiOf(regId) : QString();
        bool enqueue = false;
        const int index = activeIndexOf(previewId);
        if (index < 0) {
            enqueue = wireless || m_deviceObjects.contains(previewId);
        } else {
            if (!regId.isEmpty() && records.contains(regId) && !name.isEmpty())
                setCameraName(previewId, name);
            if (!wireless) {
                const QString status = m_activeCameras.at(index).toMap().value(QStringLiteral("status")).toString();
                enqueue = status == QLatin1String("connecting") && !m_players.contains(previewId)
                          && m_deviceObjects.contains(previewId);
            }
        }
        if (enqueue)
            m_slotPreviewQueue.append(
                {previewId, regId, name, record.value(QStringLiteral("rtspUrl")).toString(), wireless});
    }

    // 6.
    QStringList order;
    for (const SlotPreviewQueueItem& item : std::as_const(m_slotPreviewQueue))
        order.append(item.previewId + QLatin1Char(':') + item.registeredCameraId);
    qCInfo(lcCameraManager).noquote()
        << QStringLiteral("slot-preview-sync-queue generation=%1 count=%2 order=%3")
               .arg(m_slotSyncGeneration)
               .arg(m_slotPreviewQueue.size())
               .arg(order.isEmpty() ? QStringLiteral("-") : order.join(QLatin1Char(',')));

    // 7. Selection.
    if ((m_selectedCameraId.isEmpty() || activeIndexOf(m_selectedCameraId) < 0) && !wanted.isEmpty()) {
        const QString selectedReg = m_layoutController->registeredCameraIdInSlot(m_layoutController->selectedSlotId());
        QString candidate = selectedReg.isEmpty() ? QString() : previewOfReg(selectedReg);
        if (candidate.isEmpty())
            candidate = wanted.constFirst();
        if (!candidate.isEmpty())
            selectCamera(candidate);
    }

    // 8.
    if (m_slotPreviewQueue.isEmpty()) {
        if (playWorkersLive()) {
            qCInfo(lcCameraManager, "slot-preview-sync-drain-blocked reason=play-worker-live remaining=0");
            return;
        }
        finishSlotPreviewSync();
        return;
    }
    drainSlotPreviewQueue();
}

void CameraManager::postDrainSlotPreviewQueue()
{
    QMetaObject::invokeMethod(this, &CameraManager::drainSlotPreviewQueue, Qt::QueuedConnection);
}

void CameraManager::drainSlotPreviewQueue()
{
    if (m_waitingForPlay)
        return;
    if (m_slotPreviewQueue.isEmpty()) {
        finishSlotPreviewSync();
        return;
    }
    const SlotPreviewQueueItem front = m_slotPreviewQueue.constFirst();
    if (!front.wireless && playWorkersLive()) {
        qCInfo(lcCameraManager).noquote()
            << QStringLiteral("slot-preview-sync-drain-blocked reason=play-worker-live previewId=%1 remaining=%2")
                   .arg(front.previewId)
                   .arg(m_slotPreviewQueue.size());
        return;
    }
    m_slotPreviewQueue.removeFirst();
    const bool hadPlayer = m_players.contains(front.previewId);
    const int remaining = int(m_slotPreviewQueue.size());
    qCInfo(lcCameraManager).noquote()
        << QStringLiteral("slot-preview-sync-drain generation=%1 previewId=%2 regId=%3 remaining=%4 wireless=%5 "
                          "hadPlayer=%6")
               .arg(QString::number(m_slotSyncGeneration), front.previewId, front.registeredCameraId,
                    QString::number(remaining), boolText(front.wireless), boolText(hadPlayer));

    if (!front.wireless) {
        activateWiredCamera(front.previewId, front.registeredCameraId, front.displayName);
        if (!hadPlayer && m_players.contains(front.previewId)) {
            m_waitingForPlay = true;
            m_expectedPreviewId = front.previewId;
            bumpFirstConnectDeferEpoch();
            qCInfo(lcCameraManager).noquote()
                << QStringLiteral("slot-preview-sync-wait generation=%1 previewId=%2 regId=%3 remaining=%4 "
                                  "playerCreated=true")
                       .arg(QString::number(m_slotSyncGeneration), front.previewId, front.registeredCameraId,
                            QString::number(remaining));
            return;
        }
        qCInfo(lcCameraManager).noquote()
            << QStringLiteral("slot-preview-sync-drain generation=%1 previewId=%2 regId=%3 remaining=%4 "
                              "playerCreated=false")
                   .arg(QString::number(m_slotSyncGeneration), front.previewId, front.registeredCameraId,
                        QString::number(remaining));
    }
    if (front.wireless)
        activateWirelessCamera(front.registeredCameraId, front.displayName, front.rtspUrl);

    if (!m_slotPreviewQueue.isEmpty())
        postDrainSlotPreviewQueue();
    else
        finishSlotPreviewSync();
}

void CameraManager::finishSlotPreviewSync()
{
    qCInfo(lcCameraManager).noquote() << QStringLiteral("slot-preview-sync-finish generation=%1 pendingSlotSync=%2")
                                             .arg(QString::number(m_slotSyncGeneration), boolText(m_pendingSlotSync));
    m_slotPreviewQueue.clear();
    m_waitingForPlay = false;
    m_expectedPreviewId.clear();
    m_slotSyncInProgress = false;
    m_wireless->updateWirelessReconnectTimer();
    if (m_pendingSlotSync) {
        m_pendingSlotSync = false;
        syncSlotPreviews();
    }
    m_wireless->flushWirelessAssociationReconnect();
    flushDeferredDeviceRefresh();
}

void CameraManager::onPlayTransitionFinished(QString cameraId, bool ok)
{
    // Only the parked player whose own worker reported goes; a newer player
    // of the same camera reports under the same id.
    auto* reporter = qobject_cast<mavo::video::CameraPreviewPlayer*>(sender());
    if (reporter && m_parkedPlayers.remove(cameraId, reporter) > 0) {
        disconnect(reporter, nullptr, this, nullptr);
        reporter->deleteLater();
    }
    if (m_waitingForPlay && cameraId == m_expectedPreviewId) {
        qCInfo(lcCameraManager).noquote()
            << QStringLiteral("slot-preview-sync-play-transition generation=%1 previewId=%2 ok=%3 remaining=%4")
                   .arg(QString::number(m_slotSyncGeneration), cameraId, boolText(ok),
                        QString::number(m_slotPreviewQueue.size()));
        m_waitingForPlay = false;
        m_expectedPreviewId.clear();
    } else {
        qCInfo(lcCameraManager).noquote()
            << QStringLiteral("slot-preview-sync-play-ignored generation=%1 previewId=%2 ok=%3 waiting=%4 "
                              "expectedPreviewId=%5")
                   .arg(QString::number(m_slotSyncGeneration), cameraId, boolText(ok), boolText(m_waitingForPlay),
                        m_expectedPreviewId);
    }
    if (playWorkersLive()) {
        qCInfo(lcCameraManager).noquote()
            << QStringLiteral("slot-preview-sync-drain-blocked reason=play-worker-live cameraId=%1 remaining=%2")
                   .arg(cameraId)
                   .arg(m_slotPreviewQueue.size());
    } else {
        drainSlotPreviewQueue();
    }
    flushDeferredDeviceRefresh();
}

void CameraManager::releaseSlotPreviewWait(const QString& cameraId)
{
    if (m_waitingForPlay && cameraId == m_expectedPreviewId) {
        m_waitingForPlay = false;
        m_expectedPreviewId.clear();
        postDrainSlotPreviewQueue();
    }
    flushDeferredDeviceRefresh();
}

// ---- wired activation ----

void CameraManager::activateWiredCamera(const QString& previewId, const QString& registeredCameraId,
                                        const QString& displayName)
{
    const QString& id = previewId;
    const QString& reg = registeredCameraId;
    qCInfo(lcCameraManager).noquote() << QStringLiteral("wired-activate-begin cameraId=%1 regId=%2").arg(id, reg);
    if (m_nestedStopInProgress)
        qCInfo(lcCameraManager).noquote()
            << QStringLiteral("wired-activate-begin cameraId=%1 regId=%2 reason=nested-after-stop").arg(id, reg);
    if (m_previewRetryPending.contains(id)) {
        qCInfo(lcCameraManager).noquote()
            << QStringLiteral("wired-activate-skip cameraId=%1 regId=%2 reason=retry-pending").arg(id, reg);
        return;
    }
    if (m_players.contains(id)) {
        qCInfo(lcCameraManager).noquote()
            << QStringLiteral("wired-activate-skip cameraId=%1 regId=%2 reason=already-has-player").arg(id, reg);
        return;
    }

    GstDevice* device = m_deviceObjects.value(id);
    if (!device) {
        if (reg.isEmpty() || !shouldDeferFirstConnectError(reg)) {
            qCInfo(lcCameraManager).noquote()
                << QStringLiteral("wired-activate-skip cameraId=%1 regId=%2 reason=device-missing").arg(id, reg);
            setTranslatableStatus(QT_TRANSLATE_NOOP("mavo::app::CameraManager", "장치를 찾을 수 없습니다"));
        } else {
            qCInfo(lcCameraManager).noquote()
                << QStringLiteral("wired-activate-skip cameraId=%1 regId=%2 reason=device-missing-grace").arg(id, reg);
            ensureWiredConnectingEntry(reg);
        }
        return;
    }

    // 5.
    QString name = id;
    QVariantMap deviceRecord;
    for (const QVariant& value : std::as_const(m_devices)) {
        const QVariantMap record = value.toMap();
        if (record.value(QStringLiteral("id")).toString() == id) {
            deviceRecord = record;
            name = record.value(QStringLiteral("name")).toString();
            break;
        }
    }
    if (!displayName.isEmpty())
        name = displayName;

    // 6.
    if (activeIndexOf(id) < 0 && m_activeCameras.size() >= 2) {
        qCInfo(lcCameraManager).noquote()
            << QStringLiteral("wired-activate-skip cameraId=%1 regId=%2 reason=max-active").arg(id, reg);
        setTranslatableStatus(QT_TRANSLATE_NOOP("mavo::app::CameraManager", "최대 %1대까지 표시할 수 있습니다"),
                              {QStringLiteral("2")});
        return;
    }

    // 7.
    auto* player = new mavo::video::CameraPreviewPlayer(m_imageProvider, id, this);
    wirePlayerSignals(player);
    m_players.insert(id, player);
    m_activationStartedMs.insert(id, QDateTime::currentMSecsSinceEpoch());
    QTimer::singleShot(40050, Qt::PreciseTimer, this, &CameraManager::pruneFirstConnectGrace);
    if (activeIndexOf(id) < 0) {
        appendActiveCamera(id, name, QStringLiteral("wired"), QStringLiteral("connecting"), reg);
    } else {
        QVariantMap entry = m_activeCameras.at(activeIndexOf(id)).toMap();
        entry.insert(QStringLiteral("status"), QStringLiteral("connecting"));
        entry.insert(QStringLiteral("name"), name);
        if (!reg.isEmpty())
            entry.insert(QStringLiteral("registeredCameraId"), reg);
        m_activeCameras[activeIndexOf(id)] = entry;
    }
    {
        const int index = activeIndexOf(id);
        QVariantMap entry = m_activeCameras.at(index).toMap();
        for (const char* key : {"deviceApi", "devicePath", "usbVid", "usbPid", "cameraModel", "modelConfidence",
                                "modelSource", "stableKey"}) {
            const QString k = QString::fromLatin1(key);
            if (deviceRecord.contains(k))
                entry.insert(k, deviceRecord.value(k));
        }
        if (m_registry && !reg.isEmpty()) {
            const QString model =
                normalizeCameraModel(m_registry->cameraById(reg).value(QStringLiteral("cameraModel")).toString());
            if (!model.isEmpty()) {
                entry.insert(QStringLiteral("cameraModel"), model);
                entry.insert(QStringLiteral("modelConfidence"), QStringLiteral("user-selected"));
                entry.insert(QStringLiteral("modelSource"), QStringLiteral("user"));
            }
        }
        m_activeCameras[index] = entry;
    }

    // 8.
    if (m_selectedCameraId.isEmpty())
        selectCamera(id);

    // 9.
    const QString caps = sourceCapsForCamera(id, reg);
    if (player->startDevice(device, caps)) {
        if (!caps.isEmpty() && m_settingsStore && !reg.isEmpty()) {
            const CaptureFormatRecord stored = m_settingsStore->cameraFormatFor(reg);
            const QVariantMap format =
                findSupportedFormat(id, stored.value(QStringLiteral("width")).toInt(),
                                    stored.value(QStringLiteral("height")).toInt(),
                                    stored.value(QStringLiteral("fps")).toInt(),
                                    stored.value(QStringLiteral("pixelFormat")).toString());
            if (!format.isEmpty()) {
                m_appliedFormats.insert(id, format);
                m_requestedFormats.insert(id, format);
                startFrameRateMeter(id, format);
                const QVariantList supported = supportedFormats(id);
                if (!supported.isEmpty() && supported.constFirst().toMap() != format)
                    m_previousFormats.insert(id, supported.constFirst().toMap());
            }
        }
        applyPreviewOutputToPlayer(id);
        setTranslatableStatus(QT_TRANSLATE_NOOP("mavo::app::CameraManager", "%1 연결 중"), {name});
        Q_EMIT activeCamerasChanged();
        Q_EMIT formatsChanged();
        Q_EMIT outputStatusChanged(id);
        qCInfo(lcCameraManager).noquote() << QStringLiteral("wired-activate-result ok=true cameraId=%1 regId=%2").arg(id, reg);
        return;
    }

    const QString err = player->lastError();
    m_players.remove(id);
    m_appliedFormats.remove(id);
    disconnect(player, nullptr, this, nullptr);
    player->stop();
    delete player;
    if (schedulePreviewStartRetry(id, err)) {
        qCWarning(lcCameraManager).noquote()
            << QStringLiteral("wired-activate-result ok=false cameraId=%1 regId=%2 reason=start-failed-retry").arg(id, reg);
        if (activeIndexOf(id) < 0 && !reg.isEmpty())
            ensureWiredConnectingEntry(reg);
        else
            setCameraStatus(id, QStringLiteral("connecting"));
        Q_EMIT activeCamerasChanged();
        return;
    }
    const int index = activeIndexOf(id);
    if (index >= 0)
        m_activeCameras.removeAt(index);
    Q_EMIT activeCamerasChanged();
    if (reg.isEmpty() || !shouldDeferFirstConnectError(reg)) {
        const ManagerStatusText status = previewStartFailedStatus(err);
        setTranslatableStatus(status.source, status.arguments);
        qCWarning(lcCameraManager).noquote()
            << QStringLiteral("wired-activate-result ok=false cameraId=%1 regId=%2 reason=start-failed").arg(id, reg);
        qCWarning(lcCameraManager).noquote()
            << logPieces({QStringLiteral("preview-start-failed cameraId="), id, QStringLiteral("reason="),
                          previewErrorClass(err), QStringLiteral("message="), err});
    } else {
        qCWarning(lcCameraManager).noquote()
            << QStringLiteral("wired-activate-result ok=false cameraId=%1 regId=%2 reason=start-failed-grace").arg(id, reg);
        ensureWiredConnectingEntry(reg);
    }
}

void CameraManager::ensureWiredConnectingEntry(const QString& registeredCameraId)
{
    if (!m_registry || registeredCameraId.isEmpty())
        return;
    const QString previewId = m_registry->previewCameraId(registeredCameraId);
    if (previewId.isEmpty() || m_players.contains(previewId))
        return;
    const QString name = m_registry->displayNameForUiOf(registeredCameraId);
    int index = activeIndexOf(previewId);
    if (index < 0) {
        for (int i = 0; i < m_activeCameras.size(); ++i) {
            if (m_activeCameras.at(i).toMap().value(QStringLiteral("registeredCameraId")).toString()
                == registeredCameraId) {
                index = i;
                break;
            }
        }
    }
    if (index < 0) {
        if (m_activeCameras.size() < 2) {
            appendActiveCamera(previewId, name, QStringLiteral("wired"), QStringLiteral("connecting"),
                               registeredCameraId);
            Q_EMIT activeCamerasChanged();
        }
        return;
    }
    QVariantMap entry = m_activeCameras.at(index).toMap();
    bool changed = false;
    auto set = [&](const QString& key, const QString& value) {
        if (entry.value(key).toString() != value) {
            entry.insert(key, value);
            changed = true;
        }
    };
    set(QStringLiteral("id"), previewId);
    set(QStringLiteral("status"), QStringLiteral("connecting"));
    if (!name.isEmpty())
        set(QStringLiteral("name"), name);
    if (changed) {
        m_activeCameras[index] = entry;
        Q_EMIT activeCamerasChanged();
    }
}

void CameraManager::wirePlayerSignals(mavo::video::CameraPreviewPlayer* player)
{
    using Player = mavo::video::CameraPreviewPlayer;
    connect(player, &Player::frameReady, this, &CameraManager::onFrameReady);
    connect(player, &Player::sourceFrameReceived, this, &CameraManager::onSourceFrameReceived);
    connect(player, &Player::streaming, this, &CameraManager::onPreviewStreaming);
    connect(player, &Player::errorOccurred, this, &CameraManager::onPlayerError, Qt::QueuedConnection);
    connect(player, &Player::playTransitionFinished, this, &CameraManager::onPlayTransitionFinished);
    wireRecordingSignals(player);
}

void CameraManager::toggleCamera(const QString& cameraId)
{
    if (activeIndexOf(cameraId) >= 0 || m_players.contains(cameraId)) {
        deactivateCamera(cameraId);
        return;
    }
    activateWiredCamera(cameraId, QString(), QString());
}

// ---- deactivation and teardown ----

void CameraManager::deactivateCamera(const QString& cameraId)
{
    const int index = activeIndexOf(cameraId);
    teardownPlayer(cameraId);
    releaseSlotPreviewWait(cameraId);
    m_previewRetryAttempts.remove(cameraId);
    m_previewRetryPending.remove(cameraId);
    m_activationStartedMs.remove(cameraId);
    m_wireless->forgetWirelessPreview(cameraId);
    // The teardown may have run a nested event loop (a recording's end).
    const int now = activeIndexOf(cameraId);
    if (index >= 0 && now >= 0) {
        m_activeCameras.removeAt(now);
        Q_EMIT activeCamerasChanged();
    }
    if (m_frameTicks.remove(cameraId) > 0)
        Q_EMIT frameTicksChanged();
    if (m_frameSizes.remove(cameraId) > 0)
        Q_EMIT frameSizesChanged();
    if (m_selectedCameraId == cameraId) {
        const QStringList ids = activeCameraIds();
        selectCamera(ids.isEmpty() ? QString() : ids.constFirst());
    }
    m_wireless->updateWirelessReconnectTimer();
}

void CameraManager::teardownPlayer(const QString& cameraId)
{
    m_previousFormats.remove(cameraId);
    if (auto* player = m_players.take(cameraId))
        retirePlayer(cameraId, player);
    m_appliedFormats.remove(cameraId);
    m_requestedFormats.remove(cameraId);
    dropInputModeState(cameraId);
}

void CameraManager::retirePlayer(const QString& cameraId, mavo::video::CameraPreviewPlayer* player)
{
    // Its results no longer concern the camera; a wait for it is released by
    // the caller.
    disconnect(player, nullptr, this, nullptr);
    // Except the end of a running recording, which its stop may bring.
    wireRecordingSignals(player);
    const bool playWasPending = player->playPending();
    const bool wasNested = m_nestedStopInProgress;
    m_nestedStopInProgress = true;
    // stop() may wait for a recording to close in a nested event loop.
    QPointer<mavo::video::CameraPreviewPlayer> guard(player);
    player->stop();
    m_nestedStopInProgress = wasNested;
    if (!guard)
        return;
    // A worker that was still switching to PLAYING abandons and reports
    // through this player; deleting it now would lose that result and leave
    // the worker's pipeline unaccounted for. A worker past that point only
    // posts, and a deleted player drops the post safely.
    if (playWasPending && player->playWorkerRunning()) {
        connect(player, &mavo::video::CameraPreviewPlayer::playTransitionFinished, this,
                &CameraManager::onPlayTransitionFinished);
        m_parkedPlayers.insert(cameraId, player);
        return;
    }
    // The retirement often runs inside one of this player's own signals (its
    // first frame restarting the camera in another mode, its play result
    // draining the slot queue): the emission and the id it carries must
    // outlive the handler, so the player goes from the event loop.
    player->deleteLater();
}

// ---- streaming and failures ----

qint64 CameraManager::activationElapsedMs(const QString& cameraId) const
{
    return mavo::app::activationElapsedMs(QDateTime::currentMSecsSinceEpoch(), m_activationStartedMs.value(cameraId, 0));
}

void CameraManager::onPreviewStreaming(QString cameraId)
{
    const QString reg = registeredIdForCamera(cameraId);
    if (cameraTypeOf(cameraId) == QLatin1String("wired"))
        qCInfo(lcCameraManager).noquote() << wiredPreviewStreamingLogLine(cameraId, reg, activationElapsedMs(cameraId));
    setCameraStatus(cameraId, QStringLiteral("streaming"));
    m_activationStartedMs.remove(cameraId);
    flushDeferredDeviceRefresh();
    if (clearPreviewRetryOnStreaming(m_previewRetryAttempts, m_previewRetryPending, cameraId))
        qCInfo(lcCameraManager).noquote() << previewRecoveredLogLine(cameraId);
    if (!reg.isEmpty() && m_firstConnectGraceDeadlines.remove(reg) > 0) {
        qCInfo(lcCameraManager).noquote() << firstConnectGraceClearLogLine(reg);
        bumpFirstConnectDeferEpoch();
    }
    flushRecordingProfileResets();
    if (cameraTypeOf(cameraId) == QLatin1String("wireless"))
        m_wireless->onWirelessPreviewStreaming(cameraId, reg);
    checkInputModeOnStreaming(cameraId);
    Q_EMIT outputStatusChanged(cameraId);
}

void CameraManager::onPlayerError(const QString& cameraId, const QString& message)
{
    const QString reg = registeredIdForCamera(cameraId);
    const bool wireless = cameraTypeOf(cameraId) == QLatin1String("wireless");
    // "class=" of a wireless camera's error is the wireless class.
    const QString errorClass =
        wireless ? wirelessErrorClass(message, translatedPlayerTimeoutText()) : previewErrorClass(message);
    qCWarning(lcCameraManager).noquote()
        << playerErrorTeardownBeginLogLine(cameraId, reg, activationElapsedMs(cameraId), errorClass, message);
    if (auto* player = m_players.take(cameraId))
        retirePlayer(cameraId, player);
    releaseSlotPreviewWait(cameraId);
    qCWarning(lcCameraManager).noquote() << playerErrorTeardownEndLogLine(cameraId);

    if (wireless) {
        m_wireless->onWirelessPlayerError(cameraId, reg, message);
        return;
    }
    if (schedulePreviewStartRetry(cameraId, message)) {
        if (activeIndexOf(cameraId) < 0) {
            if (!reg.isEmpty())
                ensureWiredConnectingEntry(reg);
        } else {
            setCameraStatus(cameraId, QStringLiteral("connecting"));
        }
        Q_EMIT activeCamerasChanged();
        return;
    }
    const ManagerStatusText status = playerErrorStatus(displayNameOf(cameraId), message);
    setTranslatableStatus(status.source, status.arguments);
    deactivateCamera(cameraId);
    if (!reg.isEmpty() && isFirstConnectGraceActive(reg))
        ensureWiredConnectingEntry(reg);
}

} // namespace mavo::app
