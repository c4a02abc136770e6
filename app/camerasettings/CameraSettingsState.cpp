/*
 * Holds the state of one camera binding and announces changes through Qt signals. A translatable
 * text is stored as source and arguments first and then rendered by a refresh method, so running
 * that refresh again after a language change is enough to update it. Errors flow into the status
 * as well: a non-empty error replaces the status text, while clearing the error leaves the status
 * as it was.
 */
#include "camerasettings/CameraSettingsState.h"

#include "camerasettings/CameraSettingsLog.h"
#include "camerasettings/ImageSettings.h"
#include "settings/LocalSettingsStore.h"

#include <QDebug>

namespace mavo::app {

CameraSettingsState::CameraSettingsState(QObject* parent)
    : QObject(parent)
{
}

bool CameraSettingsState::isWired() const
{
    return m_cameraType == QLatin1String("wired");
}

bool CameraSettingsState::isWireless() const
{
    return m_cameraType == QLatin1String("wireless");
}

bool CameraSettingsState::bind(const QString& cameraId, const QString& cameraType, const QString& registeredCameraId)
{
    // Goes up even when the same camera is bound again, so work started under generation 4 can be
    // told from work under 5.
    ++m_bindGeneration;
    const bool idChanged = m_cameraId != cameraId;
    const bool typeChanged = m_cameraType != cameraType;
    // All three fields are stored before the first signal, so a slot never reads a new id beside
    // an old type. Going from wired A to wireless A emits only the type signal and returns false.
    m_cameraId = cameraId;
    m_cameraType = cameraType;
    m_registeredCameraId = registeredCameraId;
    if (idChanged)
        Q_EMIT cameraIdChanged();
    if (typeChanged)
        Q_EMIT cameraTypeChanged();
    return idChanged;
}

// Unlike bind, this leaves type, registration and generation alone, so the binding still counts as
// the same one.
void CameraSettingsState::setCameraId(const QString& id)
{
    if (m_cameraId == id)
        return;
    m_cameraId = id;
    Q_EMIT cameraIdChanged();
}

void CameraSettingsState::setModelName(const QString& model)
{
    m_modelName = model;
    Q_EMIT modelNameChanged();
}

void CameraSettingsState::setModelIdentity(const QString& model, const QString& confidence, const QString& source)
{
    // Written before setModelName, because a slot on its signal may read these two along with the
    // name.
    m_modelConfidence = confidence;
    m_modelSource = source;
    setModelName(model);
}

// Emits nothing, so listeners to modelNameChanged hear of it only at the next setModelName.
void CameraSettingsState::clearModelIdentity()
{
    m_modelName.clear();
    m_modelConfidence.clear();
    m_modelSource.clear();
}

LocalSettingsStore* CameraSettingsState::settingsStore() const
{
    // Null once the store has been destroyed or when none was set, so callers have to check.
    return m_settingsStore.data();
}

void CameraSettingsState::setSettingsStore(LocalSettingsStore* store)
{
    m_settingsStore = store;
}

void CameraSettingsState::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void CameraSettingsState::setSettingsReady(bool ready)
{
    if (m_settingsReady == ready)
        return;
    m_settingsReady = ready;
    Q_EMIT settingsReadyChanged();
}

// --- texts -----------------------------------------------------------------

void CameraSettingsState::setStatus(const char* source, const QStringList& args)
{
    setStatusSource(QString::fromUtf8(source), args);
}

void CameraSettingsState::setStatusSource(const QString& source, const QStringList& args)
{
    m_statusTrSource = source;
    m_statusArgs = args;
    refreshStatusMessage();
}

void CameraSettingsState::setStatusText(const QString& text)
{
    // Dropped even when the text is equal, or a later refresh could replace the plain text with a
    // rendered one.
    forgetStatusSource();
    if (m_statusMessage == text)
        return;
    m_statusMessage = text;
    Q_EMIT statusMessageChanged();
}

void CameraSettingsState::forgetStatusSource()
{
    m_statusTrSource.clear();
    m_statusArgs.clear();
}

void CameraSettingsState::refreshStatusMessage()
{
    if (m_statusTrSource.isEmpty())
        return;
    const QString text = renderCameraSettingsText(m_statusTrSource, m_statusArgs, true);
    if (text == m_statusMessage)
        return;
    m_statusMessage = text;
    Q_EMIT statusMessageChanged();
}

void CameraSettingsState::setLastError(const char* source, const QStringList& args)
{
    setLastErrorSource(QString::fromUtf8(source), args);
}

void CameraSettingsState::setLastErrorSource(const QString& source, const QStringList& args)
{
    m_lastErrorSource = source;
    m_lastErrorArgs = args;
    refreshLastError();
}

// Without a source, refreshLastError skips this text. The signal goes out even for an equal text,
// and an empty one leaves the status alone.
void CameraSettingsState::setPlainLastError(const QString& text)
{
    m_lastErrorSource.clear();
    m_lastErrorArgs.clear();
    m_lastError = text;
    Q_EMIT lastErrorChanged();
    if (!text.isEmpty())
        setStatusText(text);
}

void CameraSettingsState::clearLastError()
{
    // Taken before the clearing, which would make it false.
    const bool hadError = !m_lastError.isEmpty();
    m_lastError.clear();
    m_lastErrorSource.clear();
    m_lastErrorArgs.clear();
    if (hadError)
        Q_EMIT lastErrorChanged();
}

void CameraSettingsState::refreshLastError()
{
    if (m_lastErrorSource.isEmpty())
        return;
    const QString text = renderCameraSettingsText(m_lastErrorSource, m_lastErrorArgs, true);
    if (text != m_lastError) {
        m_lastError = text;
        Q_EMIT lastErrorChanged();
    }
    if (text.isEmpty())
        return;
    // The status gets the source as well as the text, so refreshStatusMessage can render it again
    // even after clearLastError.
    m_statusTrSource = m_lastErrorSource;
    m_statusArgs = m_lastErrorArgs;
    if (m_statusMessage != text) {
        m_statusMessage = text;
        Q_EMIT statusMessageChanged();
    }
}

void CameraSettingsState::logImageSettingsAudit(bool supportsWired, const QString& transport, const QString& port,
                                                const QVariantMap& before, const QVariantMap& requested,
                                                const QVariantMap& after, const QString& result) const
{
    if (!cameraSettingsLog().isInfoEnabled())
        return;
    qCInfo(cameraSettingsLog()) << "cameraId=" << m_cameraId << "type=" << m_cameraType << "model=" << m_modelName
                                << "confidence=" << m_modelConfidence << "supportsWired=" << supportsWired
                                << "transport=" << transport << "port=" << port << "before={"
                                << formatImageSettingsForLog(before) << "}"
                                << "requested={" << formatImageSettingsForLog(requested) << "}"
                                << "after={" << formatImageSettingsForLog(after) << "}"
                                << "result=" << result;
}

} // namespace mavo::app
