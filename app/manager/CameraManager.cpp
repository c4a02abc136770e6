/*
 * Builds the camera collaborators, wires them together and presents them to the UI as one object.
 * Getters and selection calls pass straight to the collaborator that owns the data, and its change
 * signals are relayed as signals of this class. The collaborators are built around one shared set
 * of service pointers, which the setters fill in after construction and may later replace or clear
 * with null. Each setter cuts the old service's connections before storing the new pointer and
 * connecting again. Teardown is explicit, because the collaborators refer to each other and a
 * service may live longer than this object.
 */
#include "manager/CameraManager.h"
#include "manager/ManagerText.h"
#include "manager/core/CameraPreviews.h"
#include "manager/core/FirstConnectGraces.h"
#include "manager/core/ShownCameras.h"
#include "manager/core/SlotSyncState.h"
#include "manager/core/StatusLine.h"
#include "manager/slotpreviews/TileStatuses.h"
#include "manager/inputmodes/InputModeController.h"
#include "manager/slotpreviews/SlotPreviews.h"
#include "manager/discovery/DeviceDiscovery.h"
#include "manager/discovery/DeviceRecords.h"
#include "manager/reconnect/WiredReconnect.h"
#include "manager/recording/RecordingController.h"
#include "manager/wireless/WirelessCameraNaming.h"
#include "manager/wireless/WirelessCameras.h"
#include "manager/wireless/WirelessWifiAction.h"

#include "camerasettings/CameraSettingsService.h"
#include "network/WifiConnectService.h"
#include "registry/CameraIdentifiers.h"
#include "registry/CameraRegistry.h"
#include "registry/SlotLayoutController.h"
#include "settings/LocalSettingsStore.h"

#include "CameraPreviewPlayer.h"
#include "H264Encoder.h"
#include "VideoImageProvider.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QThreadPool>
#include <QTimer>

#include <utility>

// QtDebugMsg is the default threshold, so debug messages and above are enabled unless a logging
// rule turns them off by the category string.
Q_LOGGING_CATEGORY(lcCameraManager, "mavo.camera.manager", QtDebugMsg)

namespace mavo::app {

// The initializers create the parts that the body dereferences. The shown cameras belong to the
// previews object, so m_shown only points into it and must not be deleted or used after it.
CameraManager::CameraManager(mavo::video::VideoImageProvider* provider, QObject* parent)
    : QObject(parent)
    , m_imageProvider(provider)
    , m_status(new StatusLine(this))
    , m_previews(new CameraPreviews(provider, this))
    , m_shown(&m_previews->shown())
    , m_graces(new FirstConnectGraces(this))
    , m_slotSync(std::make_unique<SlotSyncState>(*m_previews))
{
    // These are signal-to-signal connections: the manager adds no state of its own, and a listener
    // that hears one reads the new value back through the matching getter.
    connect(m_status, &StatusLine::changed, this, &CameraManager::statusChanged);
    connect(m_shown, &ShownCameras::changed, this, &CameraManager::activeCamerasChanged);
    connect(m_shown, &ShownCameras::selectedChanged, this, &CameraManager::selectedChanged);
    connect(m_previews, &CameraPreviews::frameTicksChanged, this, &CameraManager::frameTicksChanged);
    connect(m_previews, &CameraPreviews::frameSizesChanged, this, &CameraManager::frameSizesChanged);
    connect(m_graces, &FirstConnectGraces::deferEpochChanged, this, &CameraManager::firstConnectDeferEpochChanged);

    // The order follows the constructor arguments. Discovery comes first because wired reconnect,
    // input modes and wireless each take a reference to it, and slot previews come last because
    // they take nearly everything before them. Moving one up would dereference a pointer that has
    // not been set yet.
    m_discovery = new DeviceDiscovery(m_services, *m_previews, *m_slotSync, *m_graces, this);
    m_wiredReconnect = new WiredReconnect(m_services, *m_discovery, *m_previews, *m_graces, this);
    m_inputModes = new InputModeController(m_services, *m_previews, *m_status, *m_discovery, this);
    m_wireless = std::make_unique<WirelessCameras>(m_services, *m_previews, *m_slotSync, *m_discovery,
                                                   *m_inputModes, *m_status, *m_graces);
    // Recording and wireless are held by unique_ptr, so they are destroyed with the members,
    // before QObject deletes its remaining children. A child that keeps a reference to either must
    // not use it in its destructor.
    m_recording = std::make_unique<RecordingController>(m_services, *m_shown, *m_previews, *m_status,
                                                        *m_graces, *m_inputModes);
    m_slotPreviews = new SlotPreviews(m_services, *m_previews, *m_slotSync, *m_status, *m_graces, *m_discovery,
                                      *m_wiredReconnect, *m_wireless, *m_inputModes, m_recording->profiles(), this);

    // Every concern whose formats change lets the profile resets that waited
    // for a capture format go, before QML hears of it.
    connect(this, &CameraManager::formatsChanged, &m_recording->profiles(), &CameraOutputProfiles::flushPendingResets);
    // Discovery, input modes and slot previews all feed the same formatsChanged signal. Qt runs
    // direct connections in the order they were made, so the flush connected above runs ahead of
    // listeners that connect after construction. A new source of format changes should be relayed
    // through this signal too, or the flush is skipped.
    connect(m_discovery, &DeviceDiscovery::devicesChanged, this, &CameraManager::devicesChanged);
    connect(m_discovery, &DeviceDiscovery::formatsChanged, this, &CameraManager::formatsChanged);
    connect(m_discovery, &DeviceDiscovery::refreshingChanged, this, &CameraManager::refreshingChanged);
    connect(m_wiredReconnect, &WiredReconnect::candidatesChanged, this,
            &CameraManager::wiredReconnectCandidatesChanged);
    connect(m_wiredReconnect, &WiredReconnect::dialogRequested, this, &CameraManager::wiredReconnectDialogRequested);
    connect(m_inputModes, &InputModeController::formatsChanged, this, &CameraManager::formatsChanged);
    connect(m_inputModes, &InputModeController::outputStatusChanged, this, &CameraManager::outputStatusChanged);
    connect(m_wireless->wifiAction(), &WirelessWifiAction::wirelessWifiPasswordRequired, this,
            &CameraManager::wirelessWifiPasswordRequired);
    connect(m_wireless->wifiAction(), &WirelessWifiAction::wirelessWifiPasswordDialogDismissed, this,
            &CameraManager::wirelessWifiPasswordDialogDismissed);
    connect(m_slotPreviews, &SlotPreviews::formatsChanged, this, &CameraManager::formatsChanged);
    connect(m_slotPreviews, &SlotPreviews::outputStatusChanged, this, &CameraManager::outputStatusChanged);
    connect(&m_recording->folders(), &RecordingFolders::basePathChanged, this,
            &CameraManager::recordingBasePathChanged);
    connect(&m_recording->folders(), &RecordingFolders::interruptedRecordingsRecovered, this,
            &CameraManager::interruptedRecordingsRecovered);
    connect(&m_recording->diskFull(), &DiskFullBatch::dialogRequested, this, &CameraManager::diskFullDialogRequested);

    // Built after slot previews and wireless because it takes references to both. The setters for
    // registry, layout and Wi-Fi service call its watchServices(), so it has to exist before any
    // of them is used.
    m_tileStatuses =
        new TileStatuses(m_services, *m_shown, *m_graces, *m_discovery, *m_slotPreviews, *m_wireless, this);

    // The name is never left empty: when no encoder is reported, it becomes the fixed,
    // untranslated text "(none)", so a test for a missing encoder has to compare with that text.
    m_preferredEncoder = mavo::video::preferredH264Encoder();
    if (m_preferredEncoder.isEmpty())
        m_preferredEncoder = QStringLiteral("(none)");

    // Assigned only after the collaborators have been built, so their constructors cannot count on
    // it. The manager is its parent and deletes it.
    m_services.networkAccess = new QNetworkAccessManager(this);

    qCInfo(lcCameraManager, "wired-diagnostics schema=1");
}

// The body stops activity while all the collaborators still exist. Only afterwards are the
// unique_ptr members destroyed, followed by the QObject children.
CameraManager::~CameraManager()
{
    // Goes first, while the slot previews, discovery and wireless objects it was built on are
    // still running.
    m_tileStatuses->shutDown();
    // A listing still running can no longer deliver, and the bus handler
    // reaches nothing from here on.
    m_discovery->shutdown();
    m_wireless->shutdown();

    // The registry may outlive this object; its query must not reach it.
    if (m_services.registry)
        m_services.registry->setRecordingQuery({});

    // Runs after discovery and wireless have been shut down, and before release() below gives up
    // what the players may still depend on.
    m_previews->shutDown();

    // The device references and the monitor go last, after the players.
    m_discovery->release();
}

// ---- collaborators ----

void CameraManager::setSettingsStore(LocalSettingsStore* store)
{
    // There is no early return for the same store. Setting it twice is harmless to the
    // connections, since the old ones are removed first, but the recording folders are loaded
    // again.
    if (m_services.settingsStore)
        disconnect(m_services.settingsStore, nullptr, this, nullptr);
    m_services.settingsStore = store;
    if (!store) {
        // The folders are loaded without a store as well, and on both paths only after the pointer
        // has been replaced.
        m_recording->folders().load();
        return;
    }
    connect(store, &LocalSettingsStore::recordingQualityPresetChanged, this,
            &CameraManager::recordingQualityPresetChanged);
    connect(store, &LocalSettingsStore::recordingOutputProfileChanged, this,
            &CameraManager::recordingOutputProfileChanged);
    connect(store, &LocalSettingsStore::recordingSlotBasePathsChanged, this,
            &CameraManager::recordingSlotBasePathsChanged);
    // Text already composed in the old language does not change by itself, so the status line is
    // retranslated and the shown names are fetched again from the registry. Having this object as
    // context lets the disconnect above remove the lambda too.
    connect(store, &LocalSettingsStore::languageChanged, this, [this] {
        m_status->retranslate();
        refreshActiveCameraNames();
        reassignDiscoveryOrdinals();
    });
    m_recording->folders().load();
}

void CameraManager::setCameraSettingsService(CameraSettingsService* service)
{
    WirelessCameraNaming* naming = m_wireless->naming();
    if (m_services.cameraSettings) {
        // Disconnecting goes by receiver. The connection made below ends at the naming object, so
        // cutting only those to this object would leave the old service driving the names.
        disconnect(m_services.cameraSettings, nullptr, this, nullptr);
        disconnect(m_services.cameraSettings, nullptr, naming, nullptr);
    }
    m_services.cameraSettings = service;
    if (service)
        connect(service, &CameraSettingsService::networkSettingsChanged, naming,
                &WirelessCameraNaming::onNetworkSettingsChanged);
}

void CameraManager::setRegistry(CameraRegistry* registry)
{
    // Setting the same registry again changes nothing. Any other value, null included, first
    // detaches the old registry completely.
    if (m_services.registry == registry)
        return;
    WirelessCameraNaming* naming = m_wireless->naming();
    if (m_services.registry) {
        // The query captures this object, so a registry that is being let go must not keep it. The
        // destructor clears it for the same reason.
        m_services.registry->setRecordingQuery({});
        disconnect(m_services.registry, nullptr, this, nullptr);
        disconnect(m_services.registry, nullptr, naming, nullptr);
        // One disconnect is needed for each receiver connected below: this object, the naming
        // object and the Wi-Fi action. A connection to a further receiver needs its own line here.
        disconnect(m_services.registry, nullptr, m_wireless->wifiAction(), nullptr);
    }
    m_services.registry = registry;
    // Placed ahead of the null check so that the graces also learn when the registry is taken
    // away.
    m_graces->setRegistry(registry);
    if (!registry) {
        m_tileStatuses->watchServices();
        return;
    }
    registry->setRecordingQuery([this](const QString& id) { return isRegisteredCameraRecording(id); });
    // Queued, so the handler runs from the event loop after the registry's emitting code has
    // returned. The registry may have changed again by then, so the handler gets an id to look up
    // and not a camera.
    connect(registry, &CameraRegistry::cameraRegistered, this, &CameraManager::onCameraRegistered,
            Qt::QueuedConnection);
    connect(registry, &CameraRegistry::cameraUpdated, naming, &WirelessCameraNaming::onRegistryCameraUpdated);
    connect(registry, &CameraRegistry::cameraUnregistered, naming, &WirelessCameraNaming::onCameraUnregistered);
    connect(registry, &CameraRegistry::cameraUnregistered, m_wireless->wifiAction(), &WirelessWifiAction::forgetCamera);
    connect(registry, &CameraRegistry::camerasChanged, this, [this] {
        refreshDiscoveredRegistrationState();
        refreshActiveCameraNames();
    });
    m_tileStatuses->watchServices();
}

void CameraManager::setLayoutController(SlotLayoutController* layout)
{
    if (m_services.layout == layout)
        return;
    if (m_services.layout) {
        // The three receivers match the three connections below. If one were left out, the old
        // layout would go on driving that object after the swap.
        disconnect(m_services.layout, nullptr, this, nullptr);
        disconnect(m_services.layout, nullptr, &m_recording->profiles(), nullptr);
        disconnect(m_services.layout, nullptr, m_slotPreviews, nullptr);
    }
    m_services.layout = layout;
    if (!layout) {
        m_tileStatuses->watchServices();
        return;
    }
    connect(layout, &SlotLayoutController::assignmentsChanged, this, &CameraManager::syncSlotPreviews);
    connect(layout, &SlotLayoutController::cameraAssignedToSlot, &m_recording->profiles(),
            &CameraOutputProfiles::onCameraAssignedToSlot);
    connect(layout, &SlotLayoutController::layoutChanged, m_slotPreviews,
            &SlotPreviews::armFirstConnectForNewSlotCameras);
    // The connections report only changes from now on, so what the layout already holds has to be
    // taken over by a direct call.
    m_slotPreviews->adoptLayout();
    m_tileStatuses->watchServices();
}

void CameraManager::setWifiConnectService(WifiConnectService* service)
{
    if (m_services.wifiConnect == service)
        return;
    if (m_services.wifiConnect)
        disconnect(m_services.wifiConnect, nullptr, this, nullptr);
    m_services.wifiConnect = service;
    // Passed on even when null, so the wireless side drops the old service as well.
    m_wireless->setWifiConnectService(service);
    m_tileStatuses->watchServices();
}

// ---- registry reactions ----

void CameraManager::onCameraRegistered(const QString& registeredCameraId)
{
    // Runs for every registered camera, with no check of its type here. The naming object handles
    // the registration before the slots are synced, and the name is synced from the SSID last.
    m_wireless->naming()->onWirelessCameraRegistered(registeredCameraId);
    syncSlotPreviews();
    m_wireless->naming()->syncWirelessNameFromSsid();
}

void CameraManager::refreshActiveCameraNames()
{
    // Without a registry there is nothing to look names up in, so the shown cameras keep the names
    // they have.
    if (!m_services.registry)
        return;
    // Loops over its own copy of the list, because setName() changes the shown cameras during the
    // loop. Cameras with no registered id are passed over: with three shown and one unregistered,
    // two names are looked up.
    const QList<ShownCamera> cameras = m_shown->all();
    for (const ShownCamera& camera : cameras) {
        if (!camera.registeredCameraId.isEmpty())
            m_shown->setName(camera.id, m_services.registry->displayNameForUiOf(camera.registeredCameraId));
    }
}

void CameraManager::reassignDiscoveryOrdinals()
{
    m_discovery->records().reassignDiscoveryOrdinals();
}

// ---- shown cameras and selection ----

QVariantList CameraManager::activeCameras() const
{
    return m_shown->toVariantList();
}

int CameraManager::activeCount() const
{
    return m_shown->size();
}

QString CameraManager::selectedCameraId() const
{
    return m_shown->selected();
}

QString CameraManager::cameraTypeOf(const QString& cameraId) const
{
    return m_shown->typeOf(cameraId);
}

void CameraManager::selectCamera(const QString& cameraId)
{
    // Nothing is emitted here. Listeners hear of a new selection through the selectedChanged relay
    // set up in the constructor.
    m_shown->select(cameraId);
}

// ---- frame ticks and sizes ----

QVariantMap CameraManager::frameTicks() const
{
    return m_previews->frameTicks();
}

QVariantMap CameraManager::frameSizes() const
{
    return m_previews->frameSizes();
}

// ---- status message ----

QString CameraManager::statusMessage() const
{
    // The text can change with the language as well as with a new status, so callers should read
    // it again on statusChanged and not keep a copy.
    return m_status->text();
}

} // namespace mavo::app
