/*
 * Turns a failed wired preview into decisions and text: the player's message is sorted into an
 * error class, the class decides whether a retry follows, and the attempt number decides how long
 * it waits. The functions keep no state; the attempt counts and pending marks belong to the caller
 * and are edited through references. A retry passes through schedulePreviewRetry, then
 * previewRetryLogLine, and its state goes again when the camera streams or its device is gone. The
 * rest formats log lines and status texts.
 */
#include "manager/slotpreviews/PreviewFailureRules.h"
#include "manager/core/AutoActivateSuppressionRules.h"

#include <QList>

#include <algorithm>

namespace mavo::app {

namespace {

// QT_TRANSLATE_NOOP only marks the text for extraction under the given context and yields it
// untranslated. These constants are therefore lookup keys: changing a character also breaks the
// match with existing translations.
const char* const kNameAndMessage = QT_TRANSLATE_NOOP("mavo::app::CameraManager", "%1: %2");
const char* const kPreviewStartFailed = QT_TRANSLATE_NOOP("mavo::app::CameraManager", "미리보기 시작 실패: %1");

} // namespace

QString previewErrorClass(const QString& message)
{
    // The first phrase found wins, so a message holding both phrases is classed as a buffer pool
    // failure and is retried.
    if (message.contains(QLatin1String("Failed to allocate required memory"), Qt::CaseInsensitive))
        return QString::fromLatin1(kBufferPoolFailedClass);
    if (message.contains(QLatin1String("Could not open resource for reading and writing"), Qt::CaseInsensitive))
        return QString::fromLatin1(kRtspOpenFailedClass);
    return QString::fromLatin1(kUnknownErrorClass);
}

bool isRetriedPreviewError(const QString& message)
{
    // Asking the class, not the phrase, keeps the retry decision and the logged "reason=" in step.
    // An empty message is "unknown" and so is not retried.
    return previewErrorClass(message) == QLatin1String(kBufferPoolFailedClass);
}

int previewRetryBackoffMs(int attempt)
{
    // The default also takes 0 and negative numbers, so attempts must count from 1 to get the
    // short waits.
    switch (attempt) {
    case 1:
        return 300;
    case 2:
        return 700;
    case 3:
        return 1500;
    default:
        return kPreviewReconnectBackoffMs;
    }
}

PreviewRetryStep schedulePreviewRetry(PreviewRetryAttempts& attempts, PreviewRetryPending& pending,
                                      const QString& cameraId)
{
    PreviewRetryStep step;
    // Checked before anything is counted, so several errors during one wait do not lengthen the
    // backoff. backoffMs stays 0 in this step, so no timer may be started from it.
    if (pending.contains(cameraId)) {
        step.alreadyPending = true;
        step.attempt = attempts.value(cameraId, 0);
        return step;
    }
    // Without an entry the attempt is 1 and waits 300 ms; with a stored count of 3 it becomes 4
    // and waits 3000 ms.
    step.attempt = attempts.value(cameraId, 0) + 1;
    step.backoffMs = previewRetryBackoffMs(step.attempt);
    attempts.insert(cameraId, step.attempt);
    pending.insert(cameraId);
    return step;
}

QString previewRetryLogLine(const QString& cameraId, const QString& message, const PreviewRetryStep& step)
{
    const QString errorClass = previewErrorClass(message);
    if (step.attempt <= kPreviewRetryLoggedAttempts) {
        return logPieces({QStringLiteral("preview-start-retry cameraId="), cameraId, QStringLiteral("reason="),
                          errorClass, QStringLiteral("attempt="), QString::number(step.attempt),
                          QStringLiteral("max="), QString::number(kPreviewRetryLoggedAttempts),
                          QStringLiteral("backoffMs="), QString::number(step.backoffMs),
                          QStringLiteral("message="), message});
    }
    // Attempt 4 is the first to get here. There is no "max=" because the count sets no end to the
    // retries; only the wording changes.
    return logPieces({QStringLiteral("wired-reconnect cameraId="), cameraId, QStringLiteral("reason="), errorClass,
                      QStringLiteral("attempt="), QString::number(step.attempt), QStringLiteral("backoffMs="),
                      QString::number(step.backoffMs), QStringLiteral("message="), message});
}

QString previewRetryAbortedLogLine(const QString& cameraId, const QString& reason)
{
    return logPieces({QStringLiteral("preview-start-retry-aborted cameraId="), cameraId,
                      QStringLiteral("reason=") + reason});
}

bool clearPreviewRetryOnStreaming(PreviewRetryAttempts& attempts, PreviewRetryPending& pending,
                                  const QString& cameraId)
{
    // A pending mark left behind in this case is taken off by PreviewStartRetries::run when its
    // timer fires.
    if (attempts.remove(cameraId) > 0)
        return true;
    return pending.remove(cameraId);
}

QString previewRecoveredLogLine(const QString& cameraId)
{
    return logPieces({QStringLiteral("preview-start-recovered cameraId="), cameraId});
}

QString registrationOwningWiredDevice(const QString& deviceId, const QVariantList& layoutSlots,
                                      const std::function<QVariantMap(const QString&)>& cameraById,
                                      const QVariantList& devices)
{
    for (const QVariant& slot : layoutSlots) {
        const QString registeredCameraId = slot.toMap().value(QStringLiteral("registeredCameraId")).toString();
        if (registeredCameraId.isEmpty())
            continue;
        const QVariantMap record = cameraById(registeredCameraId);
        if (record.isEmpty() || record.value(QStringLiteral("type")).toString() == QLatin1String("wireless"))
            continue;
        QString device = record.value(QStringLiteral("deviceId")).toString();
        if (device.isEmpty()) {
            const QString key = record.value(QStringLiteral("stableKey")).toString();
            for (const QVariant& listed : devices) {
                const QVariantMap map = listed.toMap();
                if (map.value(QStringLiteral("stableKey")).toString() == key) {
                    device = map.value(QStringLiteral("id")).toString();
                    break;
                }
            }
        }
        // The empty check keeps an empty deviceId argument from matching a registration for which
        // no device was found.
        if (!device.isEmpty() && device == deviceId)
            return registeredCameraId;
    }
    return {};
}

bool layoutHoldsRegistration(const QVariantList& layoutSlots, const QString& registeredCameraId)
{
    // An empty id equals the empty value of a free slot, so the caller must rule it out first, as
    // PreviewStartRetries::run does. An empty layout gives false.
    return std::any_of(layoutSlots.cbegin(), layoutSlots.cend(), [&](const QVariant& slot) {
        return slot.toMap().value(QStringLiteral("registeredCameraId")).toString() == registeredCameraId;
    });
}

QStringList pruneRetryStateOfGoneDevices(PreviewRetryAttempts& attempts, PreviewRetryPending& pending,
                                         const std::function<bool(const QString&)>& isListed)
{
    // erase returns the next entry, so the iterator is advanced by hand only when the entry stays.
    for (auto it = attempts.begin(); it != attempts.end();) {
        if (isListed(it.key()))
            ++it;
        else
            it = attempts.erase(it);
    }
    return dropIdsWithoutDevice(pending, isListed);
}

qint64 activationElapsedMs(qint64 nowMs, qint64 activationStartedMs)
{
    // Callers pass 0 when no start is recorded. A start at 4200 read at 5000 gives 800; a start of
    // 0 gives -1, which cannot be taken for an instant start.
    return activationStartedMs > 0 ? nowMs - activationStartedMs : -1;
}

QString playerErrorTeardownBeginLogLine(const QString& cameraId, const QString& registeredCameraId,
                                        qint64 elapsedMs, const QString& errorClass, const QString& message)
{
    return logPieces({QStringLiteral("player-error-teardown-begin cameraId="), cameraId, QStringLiteral("regId="),
                      registeredCameraId, QStringLiteral("elapsedMs="), QString::number(elapsedMs),
                      QStringLiteral("reason="), previewErrorClass(message), QStringLiteral("class="), errorClass,
                      QStringLiteral("message="), message});
}

QString playerErrorTeardownEndLogLine(const QString& cameraId)
{
    return logPieces({QStringLiteral("player-error-teardown-end cameraId="), cameraId});
}

QString wiredPreviewStreamingLogLine(const QString& cameraId, const QString& registeredCameraId, qint64 elapsedMs)
{
    // One arg call with three strings fills the places in a single pass, so an id that itself
    // contains "%2" is not filled again.
    return QStringLiteral("wired-preview-streaming cameraId=%1 regId=%2 elapsedMs=%3")
        .arg(cameraId, registeredCameraId, QString::number(elapsedMs));
}

QString firstConnectGraceClearLogLine(const QString& registeredCameraId)
{
    return logPieces({QStringLiteral("wireless-first-connect-grace-clear regId="), registeredCameraId});
}

ManagerStatusText playerErrorStatus(const QString& cameraName, const QString& message)
{
    return {kNameAndMessage, {cameraName, message}};
}

ManagerStatusText previewStartFailedStatus(const QString& error)
{
    return {kPreviewStartFailed, {error}};
}

} // namespace mavo::app
