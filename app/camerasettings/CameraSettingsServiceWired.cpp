// Applying and loading image settings, and the wired camera's transfers: the
// read-capable exchange on the GUI thread and the write-only batch on the
// global thread pool.
#include "camerasettings/CameraSettingsService.h"

#include "camerasettings/ImageSettings.h"
#include "settings/LocalSettingsStore.h"
#include "camerasettings/SerialRegisterProtocol.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QPointer>
#include <QThread>
#include <QtConcurrent>

#include <algorithm>

namespace mavo::app {

namespace {

// Transport tag that the wired paths put at the head of their audit entries, where the wireless
// chain passes "http".
const QString kUart = QStringLiteral("uart");

// Appended to the audit result when the plan writes the flags, so the entry shows what was sent
// even if nothing can be read back. The leading space separates it from the result word:
// "ok-write-only" becomes "ok-write-only tx8018={flip=1 mirror=0 focus=1}".
QString txFlagsText(const WiredWritePlan& plan)
{
    return QStringLiteral(" tx8018={flip=%1 mirror=%2 focus=%3}").arg(plan.flip).arg(plan.mirror).arg(plan.focus);
}

} // namespace

// Sends a request with one key. The other settings are absent from the map, so the apply path
// takes them from the values it already holds or reads.
void CameraSettingsService::setFlip(bool enabled)
{
    applyImageSettings({{QStringLiteral("flip"), enabled ? 1 : 0}});
}

void CameraSettingsService::setMirror(bool enabled)
{
    applyImageSettings({{QStringLiteral("mirror"), enabled ? 1 : 0}});
}

void CameraSettingsService::setFocus(bool enabled)
{
    applyImageSettings({{QStringLiteral("focus"), enabled ? 1 : 0}});
}

// The clamp is repeated in applyImageSettings, which also takes maps from other callers; a value
// of -3 ends up as 0 either way.
void CameraSettingsService::setShading(int value)
{
    applyImageSettings({{QStringLiteral("shading"), std::clamp(value, 0, kShadingMax)}});
}

void CameraSettingsService::setSense(int value)
{
    applyImageSettings({{QStringLiteral("sense"), std::clamp(value, 0, kSenseMax)}});
}

// Entry for partial changes: checks that the camera can take them, reduces the map to known keys
// with legal values, then hands it to the wireless or wired path. Nothing is sent until the whole
// map has passed.
void CameraSettingsService::applyImageSettings(const QVariantMap& requested)
{
    // A request made during another exchange is dropped without an error, so the message of the
    // running one stays in place.
    if (m_busy)
        return;
    const bool wireless = m_cameraType == QLatin1String("wireless");
    // Only wireless needs a finished load first. A wired port may be unable to answer reads, so it
    // is judged by whether writing is armed.
    if (!m_settingsReady && wireless) {
        setLastError(QT_TR_NOOP("설정을 먼저 불러오세요"));
        return;
    }
    if (m_cameraType == QLatin1String("wired")) {
        if (!wiredSettingsAllowed("applyImageSettings"))
            return;
        if (!wiredWriteArmed()) {
            setLastError(QT_TR_NOOP("설정 포트를 선택하세요"));
            return;
        }
    }
    if (m_cameraId.isEmpty()) {
        setLastError(QT_TR_NOOP("카메라를 선택하세요"));
        return;
    }

    QVariantMap normalized;
    struct SwitchKey
    {
        const char* key;
        const char* target;
        const char* refusal;
    };
    // Maps request keys to stored keys. "showgrid" is a second name for "focus" and its row comes
    // later, so it wins when both are given: {focus=0, showgrid=1} is stored as focus=1.
    static const SwitchKey switches[] = {
        {"flip", "flip", QT_TR_NOOP("상하 반전을 선택하세요")},
        {"mirror", "mirror", QT_TR_NOOP("좌우 반전을 선택하세요")},
        {"focus", "focus", QT_TR_NOOP("포커스 어시스트를 선택하세요")},
        {"showgrid", "focus", QT_TR_NOOP("그리드 표시를 선택하세요")},
    };
    for (const SwitchKey& s : switches) {
        const QString key = QLatin1String(s.key);
        if (!requested.contains(key))
            continue;
        // A negative number stands for a choice not yet made and refuses the whole request,
        // including keys already accepted. Text that is not a number converts to 0 and so counts
        // as off.
        const int value = requested.value(key).toInt();
        if (value < 0) {
            setLastError(s.refusal);
            return;
        }
        normalized.insert(QLatin1String(s.target), value != 0 ? 1 : 0);
    }
    // Out-of-range levels are pulled to the nearest limit, not refused as an unset switch is.
    if (requested.contains(QStringLiteral("shading")))
        normalized.insert(QStringLiteral("shading"),
                          std::clamp(requested.value(QStringLiteral("shading")).toInt(), 0, kShadingMax));
    if (requested.contains(QStringLiteral("sense")))
        normalized.insert(QStringLiteral("sense"), std::clamp(requested.value(QStringLiteral("sense")).toInt(), 0, kSenseMax));
    // Reached with an empty map or one holding just unknown keys. This is a status and not an
    // error, and no transfer starts.
    if (normalized.isEmpty()) {
        setStatus(QT_TR_NOOP("변경할 설정이 없습니다"));
        return;
    }
    clearLastError();
    if (wireless) {
        // The wireless path uses "showgrid" for this switch, so the key is renamed on a copy:
        // {focus=1, sense=3} becomes {showgrid=1, sense=3}. The ApplyVerify step turns it back
        // into "focus".
        QVariantMap wirelessRequest = normalized;
        if (wirelessRequest.contains(QStringLiteral("focus")))
            wirelessRequest.insert(QStringLiteral("showgrid"), wirelessRequest.take(QStringLiteral("focus")));
        startWirelessApply(wirelessRequest);
        return;
    }
    applyWiredRequest(normalized);
}

// Runs the whole exchange on the calling thread. With a port that answers, it reads, writes,
// pauses and reads back; otherwise it works from remembered values and takes a successful write as
// the result. Busy is released on every way out.
void CameraSettingsService::applyWiredRequest(const QVariantMap& normalized)
{
    setBusy(true);
    setStatus(QT_TR_NOOP("유선 설정 적용 중…"));
    const QString portName = m_selectedSerialPort;

    // "before" is what the audit records as the earlier state, "current" is what the plan is built
    // on. They differ in write-only mode, where "current" is also filled from sent and stored
    // values.
    QVariantMap before;
    QVariantMap current;
    if (m_wiredRxCapable) {
        QString error;
        // Without a trustworthy base nothing is written. Clearing the read capability sends a
        // later apply down the write-only branch instead of failing here again.
        if (!readWiredImageSettings(portName, &current, &error)) {
            setBusy(false);
            setWiredRxCapable(false);
            logImageSettingsAudit(kUart, portName, {}, normalized, {}, QStringLiteral("pre-read-fail: %1").arg(error));
            setLastError(QT_TR_NOOP("적용 전 확인에 실패했습니다. %1"), {error});
            return;
        }
        before = current;
    } else {
        // The plan has a single writeFlags for flip, mirror and focus, so a request naming one
        // switch still needs values for the other two. They are looked for in the known settings,
        // then in what was last sent, then in the settings store.
        before = m_imageSettings;
        normalizeImageSettings(before);
        current = before;
        fillSwitchSettingsFromSent(current);
        if (m_settingsStore && !imageSettingsStorageKey().isEmpty()) {
            const QVariantMap stored = storedImageSettings();
            for (const char* key : {"flip", "mirror", "focus"})
                fillMissingSwitchSetting(current, stored, QLatin1String(key));
        }
    }

    const WiredWritePlan plan = parseRequestedImageSettings(normalized, current);
    const WiredBatchWriteOutcome written = writeWiredImageSettingsBatch(portName, plan, m_serialTiming);
    // The settings in memory stay as they were, because a failed write gives no evidence of what
    // the camera now holds.
    if (!written.ok) {
        setSerialAccessDenied(written.accessDenied);
        setBusy(false);
        logImageSettingsAudit(kUart, portName, before, normalized, {},
                              QStringLiteral("write-fail: %1").arg(written.errorMessage));
        setLastError(QT_TR_NOOP("설정을 저장하지 못했습니다. %1"), {written.errorMessage});
        return;
    }
    setSerialAccessDenied(false);
    QString error;

    if (m_wiredRxCapable) {
        // Keeps a gap between the write and the read that checks it. The calling thread sleeps for
        // that time.
        QThread::msleep(m_serialTiming.verifyPauseMs);
        QVariantMap readBack;
        if (readWiredImageSettings(portName, &readBack, &error)) {
            // The values read from the camera are kept, not the requested ones, so a setting the
            // camera changed or ignored shows as it really is.
            setImageSettings(readBack);
            setImageSettingsSource(QStringLiteral("device"), QString(), QString());
            rememberSentImageSettings(readBack);
            rememberSentSwitchSettings(normalized, plan);
            setBusy(false);
            setWiredRxCapable(true);
            setSettingsReady(true);
            logImageSettingsAudit(kUart, portName, before, normalized, readBack, QStringLiteral("ok"));
            setStatus(QT_TR_NOOP("유선 설정 적용 완료"));
        } else {
            // The write has already gone out and just the check failed. The known settings are
            // left alone, and the port still counts as able to read.
            setBusy(false);
            logImageSettingsAudit(kUart, portName, before, normalized, {}, QStringLiteral("verify-fail: %1").arg(error));
            setLastError(QT_TR_NOOP("적용 후 확인에 실패했습니다. %1"), {error});
        }
        return;
    }

    rememberSentSwitchSettings(normalized, plan);
    // Nothing can be read back here, so the request is laid over the known settings and shown as
    // applied. Only the requested values are remembered as sent, since the rest were not
    // confirmed.
    const QVariantMap applied = mergeImageSettings(m_imageSettings, normalized);
    setImageSettings(applied);
    rememberSentImageSettings(normalized);
    setBusy(false);
    setSettingsReady(true);
    QString result = QStringLiteral("ok-write-only");
    if (plan.writeFlags)
        result += txFlagsText(plan);
    logImageSettingsAudit(kUart, portName, before, normalized, applied, result);
    setStatus(QT_TR_NOOP("설정 저장 완료"));
}

// Chooses the load path by camera type. The wireless load returns at once and finishes through
// replies; the wired one is complete when this returns.
void CameraSettingsService::loadSettings()
{
    // Checked ahead of the busy state, so a missing selection is reported even while a transfer
    // runs.
    if (m_cameraId.isEmpty() || m_cameraType.isEmpty()) {
        setLastError(QT_TR_NOOP("카메라를 선택하세요"));
        return;
    }
    if (m_busy)
        return;
    clearLastError();
    if (m_cameraType == QLatin1String("wireless")) {
        startWirelessLoad();
    } else if (m_cameraType == QLatin1String("wired")) {
        loadWiredSettings();
    } else {
        setLastError(QT_TR_NOOP("알 수 없는 카메라 유형"));
    }
}

// Reads the camera on the calling thread. A port that opens but stays silent is not an error here:
// the service carries on in write-only mode.
void CameraSettingsService::loadWiredSettings()
{
    if (m_selectedSerialPort.isEmpty()) {
        setLastError(QT_TR_NOOP("설정 포트를 선택하세요"));
        return;
    }
    const QString portName = m_selectedSerialPort;
    setBusy(true);
    setStatus(QT_TR_NOOP("장치값 불러오는 중…"));
    QVariantMap values;
    QString error;
    const bool ok = readWiredImageSettings(portName, &values, &error);
    setBusy(false);
    if (ok) {
        setImageSettings(values);
        setImageSettingsSource(QStringLiteral("device"), QString(), QString());
        setWiredRxCapable(true);
        setSettingsReady(true);
        // A read changes nothing, so the same values go in as before and after, with an empty
        // request between them.
        logImageSettingsAudit(kUart, portName, values, {}, values, QStringLiteral("read-ok"));
        setStatus(QT_TR_NOOP("장치값을 불러왔습니다"));
        return;
    }
    setWiredRxCapable(false);
    // A silent port can still be written, so the settings become usable if writing is armed. The
    // denied state is current, because the read just above has refreshed it.
    if (wiredWriteArmed() && !m_serialAccessDenied && !m_settingsReady)
        setSettingsReady(true);
    logImageSettingsAudit(kUart, portName, {}, {}, {}, QStringLiteral("read-fail: %1").arg(error));
    m_statusTrSource.clear();
    m_statusArgs.clear();
    // A port that could not be opened is a real error, and its text is shown as it is through
    // "%1". Other read failures lead to the write-only notice.
    if (m_serialAccessDenied || isSettingsPortOpenError(error)) {
        setLastError("%1", {error});
    } else {
        clearLastError();
        setStatus(QT_TR_NOOP("장치가 설정 응답을 보내지 않습니다 — 전송 전용으로 계속합니다"));
    }
}

// The wired reads in this class go through here, which is why callers may test
// m_serialAccessDenied right after a failed read.
bool CameraSettingsService::readWiredImageSettings(const QString& portName, QVariantMap* values, QString* error)
{
    // The access-denied answer is false whenever the port opened, so it always
    // describes this latest attempt.
    bool denied = false;
    const bool ok = readWiredRegisters(portName, values, error, &denied, m_serialTiming);
    setSerialAccessDenied(denied);
    return ok;
}

// Read started directly and not through loadSettings, so it makes the camera type, permission and
// port checks itself. On failure it differs from loadWiredSettings: a denied port takes readiness
// away, and a silent one just empties the status.
void CameraSettingsService::readTestWired()
{
    if (m_cameraType != QLatin1String("wired")) {
        setLastError(QT_TR_NOOP("유선 카메라에서만 장치값 불러오기를 사용할 수 있습니다"));
        return;
    }
    if (!wiredSettingsAllowed("readTestWired"))
        return;
    if (m_selectedSerialPort.isEmpty()) {
        setLastError(QT_TR_NOOP("설정 포트를 선택하세요"));
        return;
    }
    if (m_busy)
        return;
    const QString portName = m_selectedSerialPort;
    setBusy(true);
    clearLastError();
    setStatus(QT_TR_NOOP("장치값 불러오는 중…"));
    QVariantMap values;
    QString error;
    const bool ok = readWiredImageSettings(portName, &values, &error);
    setBusy(false);
    if (ok) {
        setImageSettings(values);
        setImageSettingsSource(QStringLiteral("device"), QString(), QString());
        setWiredRxCapable(true);
        setSettingsReady(true);
        logImageSettingsAudit(kUart, portName, values, {}, values, QStringLiteral("read-test-ok"));
        setStatus(QT_TR_NOOP("장치값을 불러왔습니다"));
        return;
    }
    setWiredRxCapable(false);
    if (wiredWriteArmed() && !m_serialAccessDenied)
        setSettingsReady(true);
    logImageSettingsAudit(kUart, portName, {}, {}, {}, QStringLiteral("read-test-fail: %1").arg(error));
    if (m_serialAccessDenied || isSettingsPortOpenError(error)) {
        // Withdraws readiness left from an earlier success, since a port that refuses access can
        // be neither read nor written.
        if (m_serialAccessDenied)
            setSettingsReady(false);
        setLastError("%1", {error});
    } else {
        clearLastError();
        setStatusText(QString());
    }
}

// Applies a complete form, unlike applyImageSettings, which takes single keys. All three switches
// must be chosen. A port that answers is handled here on the GUI thread; a write-only one goes to
// the thread pool.
void CameraSettingsService::applyWiredImageSettings(const QVariantMap& values)
{
    if (m_busy)
        return;
    if (m_cameraType != QLatin1String("wired")) {
        setLastError(QT_TR_NOOP("유선 설정을 사용할 수 없습니다"));
        return;
    }
    if (!wiredSettingsAllowed("applyWiredImageSettings"))
        return;
    if (!wiredWriteArmed()) {
        setLastError(QT_TR_NOOP("설정 포트를 선택하세요"));
        return;
    }
    if (m_cameraId.isEmpty()) {
        setLastError(QT_TR_NOOP("카메라를 선택하세요"));
        return;
    }
    // The order decides which message appears first: with flip and focus both unset, the one for
    // flip is shown.
    static const std::pair<const char*, const char*> required[] = {
        {"flip", QT_TR_NOOP("상하 반전을 선택하세요")},
        {"mirror", QT_TR_NOOP("좌우 반전을 선택하세요")},
        {"focus", QT_TR_NOOP("포커스 어시스트를 선택하세요")},
    };
    for (const auto& [key, refusal] : required) {
        const QString name = QLatin1String(key);
        if (!values.contains(name) || values.value(name).toInt() < 0) {
            setLastError(refusal);
            return;
        }
    }
    clearLastError();
    const QVariantMap requested = normalizeWiredImageSettings(values);
    const QString portName = m_selectedSerialPort;
    // Must come before the event processing below: a slot run there that asks for another apply
    // then meets the busy check and returns.
    setBusy(true);
    setStatus(QT_TR_NOOP("유선 설정 적용 중…"));

    QVariantMap current;
    if (m_wiredRxCapable) {
        // Let the busy state reach the screen before the GUI thread blocks.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QString error;
        if (!readWiredImageSettings(portName, &current, &error)) {
            setBusy(false);
            setWiredRxCapable(false);
            logImageSettingsAudit(kUart, portName, {}, requested, {}, QStringLiteral("pre-read-fail: %1").arg(error));
            setLastError(QT_TR_NOOP("적용 전 확인에 실패했습니다. %1"), {error});
            return;
        }
    } else {
        current = m_imageSettings;
        normalizeImageSettings(current);
    }

    WiredWritePlan plan = buildWiredWritePlan(requested, current);
    // When the comparison with the current values leaves nothing to write, the plan is built again
    // against an empty base. Pressing apply on an unchanged form thus still plans from the full
    // request.
    if (!plan.writesAnyRegister())
        plan = buildWiredWritePlan(requested, {});

    // Busy stays set on this return; onWiredBatchWriteFinished releases it.
    if (!m_wiredRxCapable) {
        startWiredBatch(current, requested, plan);
        return;
    }

    const WiredBatchWriteOutcome written = writeWiredImageSettingsBatch(portName, plan, m_serialTiming);
    if (!written.ok) {
        setSerialAccessDenied(written.accessDenied);
        setBusy(false);
        logImageSettingsAudit(kUart, portName, current, requested, {},
                              QStringLiteral("batch-write-fail: %1").arg(written.errorMessage));
        setLastError(QT_TR_NOOP("설정을 저장하지 못했습니다. %1"), {written.errorMessage});
        return;
    }
    setSerialAccessDenied(false);
    QString error;
    // Done before the read-back, so the sent switches are remembered even if that check fails.
    if (plan.writeFlags)
        rememberSentSwitchSettings(requested, plan);
    QThread::msleep(m_serialTiming.verifyPauseMs);
    QVariantMap readBack;
    if (!readWiredImageSettings(portName, &readBack, &error)) {
        setBusy(false);
        logImageSettingsAudit(kUart, portName, current, requested, {}, QStringLiteral("batch-verify-fail: %1").arg(error));
        setLastError(QT_TR_NOOP("적용 후 확인에 실패했습니다. %1"), {error});
        return;
    }
    setImageSettings(readBack);
    setImageSettingsSource(QStringLiteral("device"), QString(), QString());
    rememberSentImageSettings(readBack);
    setBusy(false);
    setWiredRxCapable(true);
    setSettingsReady(true);
    logImageSettingsAudit(kUart, portName, current, requested, readBack, QStringLiteral("batch-ok"));
    setStatus(QT_TR_NOOP("유선 설정 적용 완료"));
}

// Runs the write on a pool thread and brings the outcome back to this object's thread. The worker
// gets copies and no pointer to the service, so it never touches members the GUI thread may be
// changing.
void CameraSettingsService::startWiredBatch(const QVariantMap& current, const QVariantMap& requested,
                                            const WiredWritePlan& plan)
{
    // Taken at the start and compared at the end, to tell whether the camera was bound anew in
    // between.
    const quint64 generation = m_bindGeneration;
    const QString portName = m_selectedSerialPort;
    const SerialTiming timing = m_serialTiming;
    // Owned by the service: if that is destroyed first, the watcher and its connection go too and
    // the callback does not run.
    auto* watcher = new QFutureWatcher<WiredBatchWriteOutcome>(this);
    // Connected before setFuture, so even a write that ends at once is noticed.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation, current, requested, plan] {
        const WiredBatchWriteOutcome outcome = watcher->result();
        watcher->deleteLater();
        onWiredBatchWriteFinished(generation, current, requested, plan, outcome);
    });
    watcher->setFuture(QtConcurrent::run([portName, plan, timing] {
        return writeWiredImageSettingsBatch(portName, plan, timing);
    }));
}

void CameraSettingsService::onWiredBatchWriteFinished(quint64 generation, const QVariantMap& current,
                                                      const QVariantMap& requested, const WiredWritePlan& plan,
                                                      const WiredBatchWriteOutcome& outcome)
{
    // The outcome belongs to an earlier binding, say started at generation 4 with 5 now current.
    // Just the busy state is released, so nothing of the old camera is stored, shown or logged for
    // the new one.
    if (generation != m_bindGeneration) {
        setBusy(false);
        return;
    }
    if (!outcome.ok) {
        setBusy(false);
        setSerialAccessDenied(outcome.accessDenied);
        logImageSettingsAudit(kUart, m_selectedSerialPort, current, requested, {},
                              QStringLiteral("batch-write-fail: %1").arg(outcome.errorMessage));
        setLastError(QT_TR_NOOP("설정을 저장하지 못했습니다. %1"), {outcome.errorMessage});
        return;
    }
    setSerialAccessDenied(false);
    if (plan.writeFlags)
        rememberSentSwitchSettings(requested, plan);
    // The form came in with every switch chosen, so it replaces the known settings without the
    // merge a partial request needs.
    setImageSettings(requested);
    rememberSentImageSettings(requested);
    setBusy(false);
    setSettingsReady(true);
    QString result = QStringLiteral("batch-ok-write-only");
    if (plan.writeFlags)
        result += txFlagsText(plan);
    result += QStringLiteral(" save=%1").arg(plan.sendSave ? 1 : 0);
    logImageSettingsAudit(kUart, m_selectedSerialPort, current, requested, requested, result);
    setStatus(QT_TR_NOOP("설정 저장 완료"));
}

} // namespace mavo::app
