/*
 * Gathers camera, layout and link state into four maps and announces the ones that differ from the
 * last result. Change signals from the concerns and the services all lead to refresh(), which
 * computes at once and queues one more pass. compute() builds every map locally, stores them
 * together and only then emits. The services can be replaced, so watchServices() has to run again
 * after a change of one; after shutDown() refreshes do nothing.
 */
#include "manager/slotpreviews/TileStatuses.h"

#include "manager/core/FirstConnectGraces.h"
#include "manager/core/ManagerServices.h"
#include "manager/core/ShownCameras.h"
#include "manager/discovery/DeviceDiscovery.h"
#include "manager/slotpreviews/SlotPreviews.h"
#include "manager/slotpreviews/TileStatusRules.h"
#include "manager/wireless/WirelessCameras.h"

#include "network/WifiConnectService.h"
#include "registry/CameraRegistry.h"
#include "registry/SlotLayoutController.h"

namespace mavo::app {
namespace {

const QString kRegisteredCameraId = QStringLiteral("registeredCameraId");
const QString kType = QStringLiteral("type");

// The registration id comes first: the registry's preview id can still be
// the pending one while the row already carries the device's id.
const ShownCamera* slotRow(const ShownCameras& shown, const QString& registeredCameraId, const QString& previewId)
{
    int index = shown.indexOfRegistration(registeredCameraId);
    // Only a registration without a row falls back to the preview id, and an empty preview id is
    // never looked up. A negative index means no row.
    if (index < 0 && !previewId.isEmpty())
        index = shown.indexOf(previewId);
    return index < 0 ? nullptr : &shown.at(index);
}

// The first row that is of the registration or shown under its id, as the
// main page's activeCameraByRegisteredId finds it.
const ShownCamera* registeredRow(const ShownCameras& shown, const QString& registeredCameraId)
{
    // Both matches are tested row by row, so an earlier row matching by id wins over a later one
    // matching by registration. slotRow() differs: there a registration match anywhere wins.
    for (const ShownCamera& camera : shown.all()) {
        if (camera.registeredCameraId == registeredCameraId || camera.id == registeredCameraId)
            return &camera;
    }
    return nullptr;
}

// The registry's type of the slot's registration; empty for an empty slot or
// a registration the registry does not know.
QString registryTypeOf(const CameraRegistry* registry, const QString& registeredCameraId)
{
    if (!registry || registeredCameraId.isEmpty())
        return QString();
    return registry->cameraById(registeredCameraId).value(kType).toString();
}

} // namespace

TileStatuses::TileStatuses(const ManagerServices& services, const ShownCameras& shown,
                           const FirstConnectGraces& graces, const DeviceDiscovery& discovery,
                           const SlotPreviews& previews, const WirelessCameras& wireless, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_shown(shown)
    , m_previews(previews)
    , m_wireless(wireless)
{
    // The graces and the discovery are needed only for their signals and are not kept. The
    // services' signals are not followed until watchServices() runs.
    connect(&shown, &ShownCameras::changed, this, &TileStatuses::refresh);
    connect(&graces, &FirstConnectGraces::deferEpochChanged, this, &TileStatuses::refresh);
    connect(&discovery, &DeviceDiscovery::devicesChanged, this, &TileStatuses::refresh);
    // Fills the maps directly, without the queued second pass that refresh() would add.
    compute();
}

QString TileStatuses::statusDot(const QString& cameraType, const QString& cameraStatus, bool linkOk) const
{
    // The qualified name is needed: a plain statusDot would find this member and call itself
    // without end.
    return mavo::app::statusDot(cameraType, cameraStatus, linkOk);
}

void TileStatuses::watchServices()
{
    // Old connections go first, so a service that stayed the same is not connected twice and does
    // not trigger refresh() twice per signal. Disconnecting a handle whose sender is already
    // destroyed does nothing.
    for (const QMetaObject::Connection& connection : std::as_const(m_serviceConnections))
        disconnect(connection);
    m_serviceConnections.clear();
    if (CameraRegistry* registry = m_services.registry.data())
        m_serviceConnections << connect(registry, &CameraRegistry::camerasChanged, this, &TileStatuses::refresh);
    if (SlotLayoutController* layout = m_services.layout.data()) {
        m_serviceConnections << connect(layout, &SlotLayoutController::layoutChanged, this, &TileStatuses::refresh)
                             << connect(layout, &SlotLayoutController::assignmentsChanged, this,
                                        &TileStatuses::refresh);
    }
    if (WifiConnectService* wifi = m_services.wifiConnect.data()) {
        m_serviceConnections
            << connect(wifi, &WifiConnectService::connectedSsidChanged, this, &TileStatuses::refresh)
            << connect(wifi, &WifiConnectService::cameraReachableChanged, this, &TileStatuses::refresh)
            << connect(wifi, &WifiConnectService::connectingChanged, this, &TileStatuses::refresh)
            << connect(wifi, &WifiConnectService::verifyingCameraChanged, this, &TileStatuses::refresh);
    }
    // A service that was set or removed changes the answers without any signal of its own, so the
    // maps are computed here too.
    refresh();
}

void TileStatuses::shutDown()
{
    // The connections stay, but refresh() and the pass already queued both test this flag before
    // they compute.
    m_shutDown = true;
}

void TileStatuses::refresh()
{
    if (m_shutDown)
        return;
    compute();
    // Folds a burst into one later pass: three changes within one event give three immediate
    // computations but a single queued one.
    if (m_settlePending)
        return;
    m_settlePending = true;
    // Passing this as the context drops the queued call if the object is destroyed before it runs.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before computing, so that a change set off by the signals of compute() can
            // queue another pass.
            m_settlePending = false;
            if (!m_shutDown)
                compute();
        },
        Qt::QueuedConnection);
}

void TileStatuses::computeSlots(QVariantMap& statuses, QVariantMap& types) const
{
    const SlotLayoutController* layout = m_services.layout.data();
    // Without a layout both maps stay empty, and compute() then publishes them as empty.
    if (!layout)
        return;
    const CameraRegistry* registry = m_services.registry.data();
    const QVariantList slotList = layout->enrichedSlots();
    for (const QVariant& value : slotList) {
        const QVariantMap slot = value.toMap();
        const QString slotId = slot.value(QStringLiteral("slotId")).toString();
        SlotStatusInputs inputs;
        inputs.registeredCameraId = slot.value(kRegisteredCameraId).toString();
        const QString type =
            slotConnectionType(registryTypeOf(registry, inputs.registeredCameraId), slot.value(kType).toString(),
                               slot.value(QStringLiteral("connectionType")).toString());
        // An empty slot skips these questions and keeps the default inputs, which give "error";
        // its type still comes from the slot's own fields.
        if (!inputs.registeredCameraId.isEmpty()) {
            // Uses the type decided above, not the slot's own: a slot marked wired whose
            // registration the registry calls wireless is treated as wireless.
            inputs.wireless = type == QLatin1String("wireless");
            const ShownCamera* row = slotRow(m_shown, inputs.registeredCameraId,
                                             slot.value(QStringLiteral("previewCameraId")).toString());
            // An empty status stands for no row, which slotConnectionStatus() handles apart from a
            // failed row.
            inputs.rowStatus = row ? row->status : QString();
            inputs.errorDeferred = m_previews.shouldDeferFirstConnectError(inputs.registeredCameraId);
            inputs.wifiConnectPending = m_wireless.wirelessWifiConnectPending(inputs.registeredCameraId);
            inputs.linkOk = m_wireless.registeredCameraLinkOk(inputs.registeredCameraId);
        }
        statuses.insert(slotId, slotConnectionStatus(inputs));
        types.insert(slotId, type);
    }
}

void TileStatuses::compute()
{
    QVariantMap slotStatuses;
    QVariantMap slotTypes;
    computeSlots(slotStatuses, slotTypes);
    QVariantMap dots;
    QVariantMap links;
    if (const CameraRegistry* registry = m_services.registry.data()) {
        const QVariantList cameras = registry->cameras();
        for (const QVariant& value : cameras) {
            const QVariantMap record = value.toMap();
            const QString id = record.value(kRegisteredCameraId).toString();
            // Records without an id would all land under the same empty key.
            if (id.isEmpty())
                continue;
            const bool linkOk = m_wireless.registeredCameraLinkOk(id);
            const ShownCamera* row = registeredRow(m_shown, id);
            links.insert(id, linkOk);
            // For example, a wired camera without a row but with its link up gets "online", while
            // a wireless one that streams with linkOk false gets "error".
            dots.insert(id, mavo::app::statusDot(record.value(kType).toString(), row ? row->status : QString(),
                                                 linkOk));
        }
    }
    // Each told only once it is in place, so that a binding reading two of
    // them sees no half-computed answer.
    const bool slotsChanged = slotStatuses != m_slotStatuses;
    // The comparisons must come before the assignments below, which overwrite the previous maps.
    const bool typesChanged = slotTypes != m_slotConnectionTypes;
    const bool dotsChanged = dots != m_registeredCameraStatuses;
    const bool linksChanged = links != m_registeredCameraLinks;
    m_slotStatuses = slotStatuses;
    m_slotConnectionTypes = slotTypes;
    m_registeredCameraStatuses = dots;
    m_registeredCameraLinks = links;
    if (slotsChanged)
        Q_EMIT slotStatusesChanged();
    if (typesChanged)
        Q_EMIT slotConnectionTypesChanged();
    if (dotsChanged)
        Q_EMIT registeredCameraStatusesChanged();
    if (linksChanged)
        Q_EMIT registeredCameraLinksChanged();
}

} // namespace mavo::app
