#include "camerasettings/CameraSettingsService.h"

#include "camerasettings/CameraSettingsLog.h"
#include "camerasettings/ImageSettings.h"
#include "settings/LocalSettingsStore.h"
#include "camerasettings/SerialUdevInstaller.h"

#include <QCoreApplication>
#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace mavo::app {

namespace {

QString sourceText(const char* source)
{
    return QString::fromUtf8(source);
}

} // namespace

CameraSettingsService::CameraSettingsService(QObject* parent, SerialPortLister portLister)
    : QObject(parent)
    , m_imageSettings(defaultImageSettings())
    , m_network(new QNetworkAccessManager(this))
    , m_portLister(std::move(portLister))
    , m_udevInstaller(new SerialUdevInstaller(this))
{
    connect(m_udevInstaller, &SerialUdevInstaller::finished, this,
            [this](SerialUdevInstaller::Result result) { onSerialUdevFinished(int(result)); });
    refreshSerialPorts(false);
}

CameraSettingsService::~CameraSettingsService()
{
    abortCameraRequest();
}

// --- small state setters ---------------------------------------------------

void CameraSettingsService::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void CameraSettingsService::setSettingsReady(bool ready)
{
    if (m_settingsReady == ready)
        return;
    m_settingsReady = ready;
    Q_EMIT settingsReadyChanged();
}

void CameraSettingsService::setWiredRxCapable(bool capable)
{
    if (m_wiredRxCapable == capable)
        return;
    m_wiredRxCapable = capable;
    Q_EMIT wiredRxCapableChanged();
}

void CameraSettingsService::setSerialAccessDenied(bool denied)
{
    if (m_serialAccessDenied == denied)
        return;
    m_serialAccessDenied = denied;
    Q_EMIT serialAccessDeniedChanged();
}

void CameraSettingsService::setWifiSsidApplying(bool applying)
{
    if (m_wifiSsidApplying == applying)
        return;
    m_wifiSsidApplying = applying;
    Q_EMIT wifiSsidApplyStateChanged();
}

void CameraSettingsService::setWifiChannelApplying(bool applying)
{
    if (m_wifiChannelApplying == applying)
        return;
    m_wifiChannelApplying = applying;
    Q_EMIT wifiChannelApplyStateChanged();
}

void CameraSettingsService::clearRefreshingSerialPorts()
{
    if (!m_refreshingSerialPorts)
        return;
    m_refreshingSerialPorts = false;
    Q_EMIT refreshingSerialPortsChanged();
}

bool CameraSettingsService::wiredWriteArmed() const
{
    return m_cameraType == QLatin1String("wired") && m_supportsWiredSettings && !m_selectedSerialPort.isEmpty();
}

void CameraSettingsService::setCameraId(const QString& id)
{
    if (m_cameraId == id)
        return;
    m_cameraId = id;
    Q_EMIT cameraIdChanged();
}

LocalSettingsStore* CameraSettingsService::settingsStore() const
{
    return m_settingsStore.data();
}

void CameraSettingsService::setSettingsStore(LocalSettingsStore* store)
{
    if (m_settingsStore == store)
        return;
    for (const QMetaObject::Connection& connection : std::as_const(m_storeConnections))
        disconnect(connection);
    m_storeConnections.clear();
    m_settingsStore = store;
    if (store)
        m_storeConnections << connect(store, &LocalSettingsStore::languageChanged, this,
                                      &CameraSettingsService::retranslateUi);
}

// --- binding ---------------------------------------------------------------

void CameraSettingsService::bindCamera(const QString& cameraId, const QString& cameraType)
{
    bindCamera(cameraId, cameraType, QVariantMap());
}

void CameraSettingsService::bindCamera(const QString& cameraId, const QString& cameraType, const QVariantMap& identity)
{
    ++m_bindGeneration;
    abortCameraRequest();

    const bool idChanged = m_cameraId != cameraId;
    const bool typeChanged = m_cameraType != cameraType;
    m_cameraId = cameraId;
    m_cameraType = cameraType;
    m_registeredCameraId = identity.value(QStringLiteral("registeredCameraId")).toString().trimmed();
    if (idChanged) {
        m_sentSwitchSettings.clear();
        Q_EMIT cameraIdChanged();
    }
    if (typeChanged)
        Q_EMIT cameraTypeChanged();

    setSettingsReady(false);
    setWiredRxCapable(false);
    clearLastError();
    clearWifiSsidApplyState();
    clearWifiChannelApplyState();

    m_wifiSsid.clear();
    m_wifiSsidKnown = false;
    m_wifiChannel = 0;
    m_wifiChannelKnown = false;
    m_ssidKnownFromWifiJson = false;
    m_modelName.clear();
    m_supportsWiredSettings = false;
    m_modelConfidence.clear();
    m_modelSource.clear();
    m_wiredSettingsHintSource.clear();
    m_wiredSettingsHint.clear();
    Q_EMIT wiredCapabilityChanged();

    resetImageSettings();
    setImageSettingsSource(QStringLiteral("manualDefault"), QString(), QString());
    Q_EMIT imageSettingsChanged();
    Q_EMIT networkSettingsChanged();
    Q_EMIT modelNameChanged();
    Q_EMIT wiredWriteArmedChanged();

    if (cameraId.isEmpty() || cameraType.isEmpty()) {
        setStatus(QT_TR_NOOP("카메라를 선택하세요"));
    } else if (cameraType == QLatin1String("wireless")) {
        setStatus(QT_TR_NOOP("설정 조회 중"));
        loadSettings();
    } else if (cameraType == QLatin1String("wired")) {
        applyCameraIdentity(identity);
        if (m_supportsWiredSettings) {
            restoreRememberedImageSettings();
            refreshSerialPorts(false);
            if (m_selectedSerialPort.isEmpty()) {
                setSerialAccessDenied(false);
                setSettingsReady(false);
                setStatus(QT_TR_NOOP("설정 포트를 선택하면 영상 설정을 변경할 수 있습니다"));
            } else {
                showProbedPortAccess();
            }
            Q_EMIT wiredWriteArmedChanged();
        } else if (m_wiredSettingsHintSource.isEmpty()) {
            setStatusText(QString());
        } else {
            setStatusSource(m_wiredSettingsHintSource, {});
        }
    } else {
        setStatus(QT_TR_NOOP("알 수 없는 카메라 유형"));
    }
}

void CameraSettingsService::applyCameraIdentity(const QVariantMap& identity)
{
    const auto textOr = [&identity](const char* key, const char* fallback) {
        const QString value = identity.value(QLatin1String(key)).toString().trimmed();
        return value.isEmpty() ? QString::fromLatin1(fallback) : value;
    };
    m_modelName = textOr("cameraModel", "unknown");
    m_modelConfidence = textOr("modelConfidence", "unknown");
    m_modelSource = textOr("modelSource", "unresolved");
    Q_EMIT modelNameChanged();
    updateWiredCapability();
}

// --- texts -----------------------------------------------------------------

QString CameraSettingsService::renderText(const QString& source, const QStringList& args, bool translateArgs) const
{
    QString text = trCameraSettings(source);
    for (const QString& arg : args)
        text = text.arg(translateArgs ? trCameraSettings(arg) : arg);
    return text;
}

void CameraSettingsService::setStatus(const char* source, const QStringList& args)
{
    setStatusSource(sourceText(source), args);
}

void CameraSettingsService::setStatusSource(const QString& source, const QStringList& args)
{
    m_statusTrSource = source;
    m_statusArgs = args;
    refreshStatusMessage();
}

void CameraSettingsService::setStatusText(const QString& text)
{
    m_statusTrSource.clear();
    m_statusArgs.clear();
    if (m_statusMessage == text)
        return;
    m_statusMessage = text;
    Q_EMIT statusMessageChanged();
}

void CameraSettingsService::refreshStatusMessage()
{
    if (m_statusTrSource.isEmpty())
        return;
    const QString text = renderText(m_statusTrSource, m_statusArgs, true);
    if (text == m_statusMessage)
        return;
    m_statusMessage = text;
    Q_EMIT statusMessageChanged();
}

void CameraSettingsService::setLastError(const char* source, const QStringList& args)
{
    setLastErrorSource(sourceText(source), args);
}

void CameraSettingsService::setLastErrorSource(const QString& source, const QStringList& args)
{
    m_lastErrorSource = source;
    m_lastErrorArgs = args;
    refreshLastError();
}

void CameraSettingsService::setPlainLastError(const QString& text)
{
    m_lastErrorSource.clear();
    m_lastErrorArgs.clear();
    m_lastError = text;
    Q_EMIT lastErrorChanged();
    if (!text.isEmpty())
        setStatusText(text);
}

void CameraSettingsService::clearLastError()
{
    const bool hadError = !m_lastError.isEmpty();
    m_lastError.clear();
    m_lastErrorSource.clear();
    m_lastErrorArgs.clear();
    if (hadError)
        Q_EMIT lastErrorChanged();
}

void CameraSettingsService::refreshLastError()
{
    if (m_lastErrorSource.isEmpty())
        return;
    const QString text = renderText(m_lastErrorSource, m_lastErrorArgs, true);
    if (text != m_lastError) {
        m_lastError = text;
        Q_EMIT lastErrorChanged();
    }
    if (text.isEmpty())
        return;
    m_statusTrSource = m_lastErrorSource;
    m_statusArgs = m_lastErrorArgs;
    if (m_statusMessage != text) {
        m_statusMessage = text;
        Q_EMIT statusMessageChanged();
    }
}

void CameraSettingsService::setWifiSsidApplyResult(const QString& state, const char* source, const QStringList& args)
{
    m_wifiSsidMessageSource = sourceText(source);
    m_wifiSsidMessageArgs = args;
    m_wifiSsidApplyState = state;
    refreshWifiSsidApplyMessage();
}

void CameraSettingsService::setWifiSsidApplyText(const QString& state, const QString& text)
{
    m_wifiSsidMessageSource.clear();
    m_wifiSsidMessageArgs.clear();
    if (m_wifiSsidApplyState == state && m_wifiSsidApplyMessage == text)
        return;
    m_wifiSsidApplyState = state;
    m_wifiSsidApplyMessage = text;
    Q_EMIT wifiSsidApplyStateChanged();
}

void CameraSettingsService::refreshWifiSsidApplyMessage()
{
    if (m_wifiSsidMessageSource.isEmpty())
        return;
    const QString text = renderText(m_wifiSsidMessageSource, m_wifiSsidMessageArgs, false);
    if (text == m_wifiSsidApplyMessage && !m_wifiSsidApplyState.isEmpty())
        return;
    m_wifiSsidApplyMessage = text;
    Q_EMIT wifiSsidApplyStateChanged();
}

void CameraSettingsService::setWifiChannelApplyResult(const QString& state, const char* source,
                                                      const QStringList& args)
{
    m_wifiChannelMessageSource = sourceText(source);
    m_wifiChannelMessageArgs = args;
    m_wifiChannelApplyState = state;
    refreshWifiChannelApplyMessage();
}

void CameraSettingsService::setWifiChannelApplyText(const QString& state, const QString& text)
{
    m_wifiChannelMessageSource.clear();
    m_wifiChannelMessageArgs.clear();
    if (m_wifiChannelApplyState == state && m_wifiChannelApplyMessage == text)
        return;
    m_wifiChannelApplyState = state;
    m_wifiChannelApplyMessage = text;
    Q_EMIT wifiChannelApplyStateChanged();
}

void CameraSettingsService::refreshWifiChannelApplyMessage()
{
    if (m_wifiChannelMessageSource.isEmpty())
        return;
    const QString text = renderText(m_wifiChannelMessageSource, m_wifiChannelMessageArgs, false);
    if (text == m_wifiChannelApplyMessage && !m_wifiChannelApplyState.isEmpty())
        return;
    m_wifiChannelApplyMessage = text;
    Q_EMIT wifiChannelApplyStateChanged();
}

void CameraSettingsService::clearWifiSsidApplyState()
{
    m_pendingWifiSsid.clear();
    setWifiSsidApplying(false);
    m_wifiSsidMessageSource.clear();
    m_wifiSsidMessageArgs.clear();
    if (m_wifiSsidApplyState.isEmpty() && m_wifiSsidApplyMessage.isEmpty())
        return;
    m_wifiSsidApplyState.clear();
    m_wifiSsidApplyMessage.clear();
    Q_EMIT wifiSsidApplyStateChanged();
}

void CameraSettingsService::clearWifiChannelApplyState()
{
    m_pendingWifiChannel = -1;
    setWifiChannelApplying(false);
    m_wifiChannelMessageSource.clear();
    m_wifiChannelMessageArgs.clear();
    if (m_wifiChannelApplyState.isEmpty() && m_wifiChannelApplyMessage.isEmpty())
        return;
    m_wifiChannelApplyState.clear();
    m_wifiChannelApplyMessage.clear();
    Q_EMIT wifiChannelApplyStateChanged();
}

void CameraSettingsService::refreshWiredSettingsHint()
{
    m_wiredSettingsHint = m_wiredSettingsHintSource.isEmpty() ? QString() : trCameraSettings(m_wiredSettingsHintSource);
}

void CameraSettingsService::retranslateUi()
{
    updateWiredCapability();
    refreshStatusMessage();
    refreshLastError();
    refreshWifiSsidApplyMessage();
    refreshWifiChannelApplyMessage();
    Q_EMIT imageSettingsSourceChanged();
}

void CameraSettingsService::logImageSettingsAudit(const QString& transport, const QString& port,
                                                  const QVariantMap& before, const QVariantMap& requested,
                                                  const QVariantMap& after, const QString& result) const
{
    if (!cameraSettingsLog().isInfoEnabled())
        return;
    qCInfo(cameraSettingsLog()) << "cameraId=" << m_cameraId << "type=" << m_cameraType << "model=" << m_modelName
                                << "confidence=" << m_modelConfidence << "supportsWired=" << m_supportsWiredSettings
                                << "transport=" << transport << "port=" << port << "before={"
                                << formatImageSettingsForLog(before) << "}"
                                << "requested={" << formatImageSettingsForLog(requested) << "}"
                                << "after={" << formatImageSettingsForLog(after) << "}"
                                << "result=" << result;
}

} // namespace mavo::app
