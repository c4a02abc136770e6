/*
 * Presents the settings of one bound camera as a single object and passes the work to a wired and
 * a wireless side. Both sides write to a shared state and a shared memory of image settings, whose
 * change signals are passed on as this object's own. bindCamera() comes first: it clears what
 * belonged to the previous camera and then starts the side that fits the type. Image changes run
 * through applyImageSettings(), which checks the binding, normalizes the request and hands it to
 * one side. User messages are set as source texts, so a language change can render them again.
 */
#include "camerasettings/CameraSettingsService.h"

#include "camerasettings/CameraReplyReaders.h"
#include "camerasettings/CameraSettingsState.h"
#include "camerasettings/ImageSettings.h"
#include "camerasettings/ImageSettingsMemory.h"
#include "camerasettings/DrawerRules.h"
#include "camerasettings/WiredCameraSettings.h"
#include "camerasettings/WirelessCameraSettings.h"
#include "settings/LocalSettingsStore.h"

#include <algorithm>

namespace mavo::app {

// The state and the memory are handed to both sides, so they have to be constructed before them.
CameraSettingsService::CameraSettingsService(QObject* parent, SerialPortLister portLister)
    : QObject(parent)
    , m_state(new CameraSettingsState(this))
    , m_memory(new ImageSettingsMemory(m_state, this))
    , m_wired(new WiredCameraSettings(m_state, m_memory, std::move(portLister), this))
    , m_wireless(new WirelessCameraSettings(m_state, m_memory, this))
{
    // Connecting comes before the first port refresh, so that signals raised by the refresh are
    // already passed on.
    connectParts();
    m_wired->refreshSerialPorts(false);
}

CameraSettingsService::~CameraSettingsService()
{
    // The two sides go first, while the state and memory they write still
    // exist; the wireless side drops its request in flight as it goes.
    delete m_wireless;
    m_wireless = nullptr;
    delete m_wired;
    m_wired = nullptr;
}

// Called once, from the constructor. Nearly all connections go from signal to signal, so a part's
// change reaches listeners without a slot in between; a new signal in a part stays unheard outside
// until it is added here.
void CameraSettingsService::connectParts()
{
    using Self = CameraSettingsService;
    connect(m_state, &CameraSettingsState::cameraIdChanged, this, &Self::cameraIdChanged);
    connect(m_state, &CameraSettingsState::cameraTypeChanged, this, &Self::cameraTypeChanged);
    connect(m_state, &CameraSettingsState::modelNameChanged, this, &Self::modelNameChanged);
    connect(m_state, &CameraSettingsState::busyChanged, this, &Self::busyChanged);
    connect(m_state, &CameraSettingsState::settingsReadyChanged, this, &Self::settingsReadyChanged);
    connect(m_state, &CameraSettingsState::statusMessageChanged, this, &Self::statusMessageChanged);
    connect(m_state, &CameraSettingsState::lastErrorChanged, this, &Self::lastErrorChanged);

    connect(m_memory, &ImageSettingsMemory::imageSettingsChanged, this, &Self::imageSettingsChanged);
    connect(m_memory, &ImageSettingsMemory::sourceChanged, this, &Self::imageSettingsSourceChanged);

    connect(m_wired, &WiredCameraSettings::refreshingSerialPortsChanged, this, &Self::refreshingSerialPortsChanged);
    connect(m_wired, &WiredCameraSettings::serialPortsChanged, this, &Self::serialPortsChanged);
    connect(m_wired, &WiredCameraSettings::selectedSerialPortChanged, this, &Self::selectedSerialPortChanged);
    connect(m_wired, &WiredCameraSettings::serialAccessDeniedChanged, this, &Self::serialAccessDeniedChanged);
    connect(m_wired, &WiredCameraSettings::wiredRxCapableChanged, this, &Self::wiredRxCapableChanged);
    connect(m_wired, &WiredCameraSettings::wiredCapabilityChanged, this, &Self::wiredCapabilityChanged);
    connect(m_wired, &WiredCameraSettings::wiredWriteArmedChanged, this, &Self::wiredWriteArmedChanged);
    // The one connection that triggers work. loadSettings() returns at once while the state is
    // busy, so a reload requested at such a moment is dropped, not queued.
    connect(m_wired, &WiredCameraSettings::reloadRequested, this, &Self::loadSettings);

    connect(m_wireless, &WirelessCameraSettings::networkSettingsChanged, this, &Self::networkSettingsChanged);
    connect(m_wireless, &WirelessCameraSettings::wifiSsidApplied, this, &Self::wifiSsidApplied);
    // The SSID and channel progress objects are connected only here, so the wireless side has to
    // keep the same two objects for as long as it lives.
    connect(m_wireless->ssidApply(), &WirelessApplyState::changed, this, &Self::wifiSsidApplyStateChanged);
    connect(m_wireless->channelApply(), &WirelessApplyState::changed, this, &Self::wifiChannelApplyStateChanged);
}

// --- forwarded properties ----------------------------------------------------

QString CameraSettingsService::cameraId() const { return m_state->cameraId(); }
void CameraSettingsService::setCameraId(const QString& id) { m_state->setCameraId(id); }
QString CameraSettingsService::cameraType() const { return m_state->cameraType(); }
QString CameraSettingsService::registeredCameraId() const { return m_state->registeredCameraId(); }
bool CameraSettingsService::busy() const { return m_state->busy(); }
bool CameraSettingsService::settingsReady() const { return m_state->settingsReady(); }
QString CameraSettingsService::modelName() const { return m_state->modelName(); }
QString CameraSettingsService::modelConfidence() const { return m_state->modelConfidence(); }
QString CameraSettingsService::statusMessage() const { return m_state->statusMessage(); }
QString CameraSettingsService::statusTrSource() const { return m_state->statusTrSource(); }
bool CameraSettingsService::statusHiddenInDrawer() const
{
    // Judged by the source text, not the translated one, so the answer does not depend on the
    // current language.
    return isStatusHiddenInDrawer(m_state->statusTrSource());
}

QString CameraSettingsService::drawerCameraModel(const QStringList& reported) const
{
    // The qualified name is needed: inside the class, the plain name finds this method and hides
    // the free function that applies the rule.
    return mavo::app::drawerCameraModel(reported, m_state->modelName());
}
QString CameraSettingsService::lastError() const { return m_state->lastError(); }

QVariantMap CameraSettingsService::imageSettings() const { return m_memory->imageSettings(); }
QString CameraSettingsService::imageSettingsSource() const { return m_memory->source(); }
QString CameraSettingsService::lastSentPortId() const { return m_memory->lastSentPortId(); }
QString CameraSettingsService::lastSentAt() const { return m_memory->lastSentAt(); }

bool CameraSettingsService::refreshingSerialPorts() const { return m_wired->refreshingSerialPorts(); }
bool CameraSettingsService::wiredWriteArmed() const { return m_wired->wiredWriteArmed(); }
bool CameraSettingsService::wiredRxCapable() const { return m_wired->wiredRxCapable(); }
bool CameraSettingsService::supportsWiredSettings() const { return m_wired->supportsWiredSettings(); }
QString CameraSettingsService::wiredSettingsHint() const { return m_wired->wiredSettingsHint(); }
QVariantList CameraSettingsService::serialPorts() const { return m_wired->serialPorts(); }
QString CameraSettingsService::selectedSerialPort() const { return m_wired->selectedSerialPort(); }
void CameraSettingsService::setSelectedSerialPort(const QString& port) { m_wired->setSelectedSerialPort(port); }
bool CameraSettingsService::serialAccessDenied() const { return m_wired->serialAccessDenied(); }
void CameraSettingsService::setSerialTiming(const SerialTiming& timing) { m_wired->setSerialTiming(timing); }
SerialTiming CameraSettingsService::serialTiming() const { return m_wired->serialTiming(); }
SerialUdevInstaller* CameraSettingsService::serialUdevInstaller() const { return m_wired->serialUdevInstaller(); }

QString CameraSettingsService::wifiSsid() const { return m_wireless->wifiSsid(); }
bool CameraSettingsService::wifiSsidKnown() const { return m_wireless->wifiSsidKnown(); }
int CameraSettingsService::wifiChannel() const { return m_wireless->wifiChannel(); }
bool CameraSettingsService::wifiChannelKnown() const { return m_wireless->wifiChannelKnown(); }
// These three limits are the constants that the reply readers and the clamps below use, so the
// ranges shown to a user and the ranges accepted stay in step.
int CameraSettingsService::maxWifiChannel() const { return kMaxWifiChannel; }
int CameraSettingsService::maxShading() const { return kShadingMax; }
int CameraSettingsService::maxSense() const { return kSenseMax; }
bool CameraSettingsService::wifiSsidApplying() const { return m_wireless->ssidApply()->applying(); }
QString CameraSettingsService::wifiSsidApplyState() const { return m_wireless->ssidApply()->state(); }
QString CameraSettingsService::wifiSsidApplyMessage() const { return m_wireless->ssidApply()->message(); }
bool CameraSettingsService::wifiChannelApplying() const { return m_wireless->channelApply()->applying(); }
QString CameraSettingsService::wifiChannelApplyState() const { return m_wireless->channelApply()->state(); }
QString CameraSettingsService::wifiChannelApplyMessage() const { return m_wireless->channelApply()->message(); }
void CameraSettingsService::setCameraRequestTimeoutMs(int ms) { m_wireless->setCameraRequestTimeoutMs(ms); }
void CameraSettingsService::setRecordingFetchTimeoutMs(int ms) { m_wireless->setRecordingFetchTimeoutMs(ms); }

LocalSettingsStore* CameraSettingsService::settingsStore() const
{
    return m_state->settingsStore();
}

// Accepts null, which leaves the service without a store and without a language connection.
// Setting the same store again does nothing, so its signal is not connected twice.
void CameraSettingsService::setSettingsStore(LocalSettingsStore* store)
{
    if (m_state->settingsStore() == store)
        return;
    // Cuts only the connections made here. If they stayed, a language change in the old store
    // would still retranslate this service.
    for (const QMetaObject::Connection& connection : std::as_const(m_storeConnections))
        disconnect(connection);
    m_storeConnections.clear();
    m_state->setSettingsStore(store);
    if (store)
        m_storeConnections << connect(store, &LocalSettingsStore::languageChanged, this,
                                      &CameraSettingsService::retranslateUi);
}

// --- binding ---------------------------------------------------------------

void CameraSettingsService::bindCamera(const QString& cameraId, const QString& cameraType)
{
    // An empty identity means no registered camera id, and the wired side is given an empty map.
    bindCamera(cameraId, cameraType, QVariantMap());
}

// Resets everything tied to the previous camera, announces it, and only then starts the new one.
// It also runs in full when the same camera is bound again. An empty id or type leaves the service
// unbound, with a status that asks for a camera.
void CameraSettingsService::bindCamera(const QString& cameraId, const QString& cameraType, const QVariantMap& identity)
{
    // Comes first because a request in flight belongs to the previous camera, whose reply must not
    // land in the state prepared below.
    m_wireless->abortRequest();
    const QString registeredCameraId = identity.value(QStringLiteral("registeredCameraId")).toString().trimmed();
    // The sent switches are forgotten only when bind() reports true; otherwise they outlast this
    // call.
    if (m_state->bind(cameraId, cameraType, registeredCameraId))
        m_memory->forgetSentSwitches();

    // Until new settings have been read, applyImageSettings() refuses a wireless camera on account
    // of this flag.
    m_state->setSettingsReady(false);
    m_wired->forgetBinding();
    m_state->clearLastError();
    m_wireless->ssidApply()->clear();
    m_wireless->channelApply()->clear();
    m_wireless->forgetNetworkSettings();
    m_state->clearModelIdentity();
    Q_EMIT wiredCapabilityChanged();

    // Reset first and name the source second, so the defaults are labelled as defaults and carry
    // no port or time from an earlier send.
    m_memory->reset();
    m_memory->setSource(QStringLiteral("manualDefault"), QString(), QString());
    // These are raised without comparing old and new values. They come after the clearing above,
    // so a listener that reads a property in response sees the new binding.
    Q_EMIT imageSettingsChanged();
    Q_EMIT networkSettingsChanged();
    Q_EMIT modelNameChanged();
    Q_EMIT wiredWriteArmedChanged();

    // Starting the new side is the last step: its status and results would be wiped if any of the
    // resets ran after it.
    if (cameraId.isEmpty() || cameraType.isEmpty()) {
        m_state->setStatus(QT_TR_NOOP("카메라를 선택하세요"));
    } else if (m_state->isWireless()) {
        // Set before loadSettings(), so that a status set by the load itself replaces this one and
        // not the other way round.
        m_state->setStatus(QT_TR_NOOP("설정 조회 중"));
        loadSettings();
    } else if (m_state->isWired()) {
        // The wired side gets the whole identity map, not just the registered id taken from it
        // above.
        m_wired->bind(identity);
    } else {
        m_state->setStatus(QT_TR_NOOP("알 수 없는 카메라 유형"));
    }
}

// Runs when the store's language changes. Status and error are rendered again by the state, which
// keeps the status as a source text for this purpose.
void CameraSettingsService::retranslateUi()
{
    m_wired->updateCapability();
    m_state->refreshStatusMessage();
    m_state->refreshLastError();
    m_wireless->retranslate();
    // The source itself has not changed; the signal makes listeners read it again in the new
    // language.
    Q_EMIT imageSettingsSourceChanged();
}

// --- loading and applying ----------------------------------------------------

void CameraSettingsService::loadSettings()
{
    // This check stands before the busy check, so a missing camera is reported in either case.
    if (m_state->cameraId().isEmpty() || m_state->cameraType().isEmpty()) {
        m_state->setLastError(QT_TR_NOOP("카메라를 선택하세요"));
        return;
    }
    // Returns silently and leaves the last error as it is, since the operation under way may have
    // set it.
    if (m_state->busy())
        return;
    m_state->clearLastError();
    if (m_state->isWireless())
        m_wireless->load();
    else if (m_state->isWired())
        m_wired->readDeviceSettings(false);
    else
        m_state->setLastError(QT_TR_NOOP("알 수 없는 카메라 유형"));
}

// Like the four setters after it, sends a request with a single key, so the other settings are not
// part of the change.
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

void CameraSettingsService::setShading(int value)
{
    // Out-of-range input is cut, not refused: with a maximum of 9, 12 becomes 9 and -3 becomes 0.
    applyImageSettings({{QStringLiteral("shading"), std::clamp(value, 0, kShadingMax)}});
}

void CameraSettingsService::setSense(int value)
{
    applyImageSettings({{QStringLiteral("sense"), std::clamp(value, 0, kSenseMax)}});
}

// Checks run from the state of the service to the content of the request, and the first one that
// fails ends the call. Being busy is the one refusal here that leaves no message, so a caller that
// must know has to look at busy() first.
void CameraSettingsService::applyImageSettings(const QVariantMap& requested)
{
    if (m_state->busy())
        return;
    const bool wireless = m_state->isWireless();
    // Only a wireless camera needs its settings read beforehand. A wired one may be written
    // without a read, and has its own two conditions below.
    if (!m_state->settingsReady() && wireless) {
        m_state->setLastError(QT_TR_NOOP("설정을 먼저 불러오세요"));
        return;
    }
    if (m_state->isWired()) {
        // No error is set here when this refuses; the name passed in tells the wired side which
        // action was asked for.
        if (!m_wired->settingsAllowed("applyImageSettings"))
            return;
        // Writing needs an armed port in addition to a camera that allows settings.
        if (!m_wired->wiredWriteArmed()) {
            m_state->setLastError(QT_TR_NOOP("설정 포트를 선택하세요"));
            return;
        }
    }
    if (m_state->cameraId().isEmpty() || m_state->cameraType().isEmpty()) {
        m_state->setLastError(QT_TR_NOOP("카메라를 선택하세요"));
        return;
    }
    if (!wireless && !m_state->isWired()) {
        // Any other type passed none of the wired gates above, and the serial
        // path would write to whichever port was chosen on its own.
        m_state->setLastError(QT_TR_NOOP("알 수 없는 카메라 유형"));
        return;
    }
    QVariantMap normalized;
    // On refusal the helper has already set the error or status, so there is nothing to add here.
    if (!normalizedImageRequest(requested, &normalized))
        return;
    // Placed after the last check: a refused request keeps its message, and an accepted one
    // removes the message of an earlier attempt.
    m_state->clearLastError();
    if (wireless) {
        // The camera's HTTP API names the focus assist "showgrid".
        if (normalized.contains(QStringLiteral("focus")))
            normalized.insert(QStringLiteral("showgrid"), normalized.take(QStringLiteral("focus")));
        // By now {"focus":1} has become {"showgrid":1}. The rename matters because
        // mergeDisplayPostBody() drops any "focus" key from the body it builds.
        m_wireless->applyImageSettings(normalized);
        return;
    }
    m_wired->applyRequest(normalized);
}

// Reduces a request to known keys with values in range and writes them to *normalized. Returns
// false after setting an error for a negative switch, or a status when nothing is left to change.
// Unknown keys are ignored. The caller has to pass an empty map, because whatever it already holds
// would count as part of the request.
bool CameraSettingsService::normalizedImageRequest(const QVariantMap& requested, QVariantMap* normalized)
{
    // Ties a key a caller may use to the key it is stored under and to the message shown when its
    // value is negative.
    struct SwitchKey
    {
        const char* key;
        const char* target;
        const char* refusal;
    };
    // "showgrid" and "focus" share one target, and "showgrid" comes later, so it wins:
    // {"focus":1,"showgrid":0} gives focus 0.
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
        // A value that cannot be converted becomes 0 and so means off.
        const int value = requested.value(key).toInt();
        // A negative number stands for a switch nobody has set. It refuses the whole request,
        // including the keys that were already accepted.
        if (value < 0) {
            m_state->setLastError(s.refusal);
            return false;
        }
        // Any positive number counts as on, so 5 is stored as 1.
        normalized->insert(QLatin1String(s.target), value != 0 ? 1 : 0);
    }
    // The two levels know no "unset" value: -1 is cut to 0 here, where a switch would be refused.
    if (requested.contains(QStringLiteral("shading")))
        normalized->insert(QStringLiteral("shading"),
                           std::clamp(requested.value(QStringLiteral("shading")).toInt(), 0, kShadingMax));
    if (requested.contains(QStringLiteral("sense")))
        normalized->insert(QStringLiteral("sense"),
                           std::clamp(requested.value(QStringLiteral("sense")).toInt(), 0, kSenseMax));
    // Reached by an empty request or one with unknown keys only. It is reported as a status
    // because nothing went wrong.
    if (normalized->isEmpty()) {
        m_state->setStatus(QT_TR_NOOP("변경할 설정이 없습니다"));
        return false;
    }
    return true;
}

// --- forwarded actions ---------------------------------------------------------

void CameraSettingsService::refreshSerialPorts()
{
    // Without an argument the refresh counts as not started by the user, the same as the one in
    // the constructor.
    m_wired->refreshSerialPorts(false);
}

void CameraSettingsService::refreshSerialPorts(bool userInitiated)
{
    m_wired->refreshSerialPorts(userInitiated);
}

void CameraSettingsService::readTestWired()
{
    m_wired->readTest();
}

void CameraSettingsService::applyWiredImageSettings(const QVariantMap& values)
{
    // Hands the values on as given: the checks in applyImageSettings() and the key rules of
    // normalizedImageRequest() are not part of this path.
    m_wired->applyDraft(values);
}

void CameraSettingsService::installSerialUdevRules()
{
    m_wired->installSerialUdevRules();
}

void CameraSettingsService::maybeOfferSerialUdevAtStartup()
{
    m_wired->maybeOfferSerialUdevAtStartup();
}

void CameraSettingsService::rebootWireless()
{
    m_wireless->reboot();
}

void CameraSettingsService::applyWifiSsid(const QString& ssid)
{
    m_wireless->applyWifiSsid(ssid);
}

void CameraSettingsService::applyWifiSsid(const QString& ssid, const QString& password)
{
    // The camera's form takes no password; it is neither posted nor kept.
    Q_UNUSED(password)
    m_wireless->applyWifiSsid(ssid);
}

void CameraSettingsService::clearWifiSsidApplyState()
{
    // Clears the SSID progress only; the channel has its own state and its own call below.
    m_wireless->ssidApply()->clear();
}

void CameraSettingsService::applyWifiChannel(int channel)
{
    m_wireless->applyWifiChannel(channel);
}

void CameraSettingsService::clearWifiChannelApplyState()
{
    m_wireless->channelApply()->clear();
}

// --- recordings ------------------------------------------------------------------

QVariantMap CameraSettingsService::imageSettingsFor(const QString& previewCameraId,
                                                    const QString& registeredCameraId) const
{
    return m_memory->imageSettingsFor(previewCameraId, registeredCameraId);
}

// Asks the camera only if the remembered settings for these ids are incomplete and the camera is
// wireless. In every other case it returns without a message.
void CameraSettingsService::ensureRecordingImageSettings(const QString& previewCameraId,
                                                         const QString& registeredCameraId, const QString& cameraType)
{
    if (isCompleteImageSettings(imageSettingsFor(previewCameraId, registeredCameraId)))
        return;
    // Goes by the type passed in, not the bound one, because the camera of a recording need not be
    // the one bound here.
    if (cameraType != QLatin1String("wireless"))
        return;
    m_wireless->ensureRecordingImageSettings(previewCameraId, registeredCameraId);
}

} // namespace mavo::app
