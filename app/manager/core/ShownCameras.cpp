/*
 * Keeps the shown cameras in a list, finds them by a linear search on the id, and turns them into
 * rows for QML. The setters for single fields hand a change to update, which edits a copy and
 * passes it to replace; replace compares it with the stored camera and emits signals only when the
 * two differ. append and remove change the list directly and emit changed themselves. The selected
 * id is kept apart from the list.
 */
#include "manager/core/ShownCameras.h"

#include <QCoreApplication>

namespace mavo::app {

namespace {

void insertIfSet(QVariantMap& row, const QString& key, const QVariant& value)
{
    // An invalid QVariant leaves the key out; an empty string is a valid one and still gets its
    // key.
    if (value.isValid())
        row.insert(key, value);
}

} // namespace

ShownCamera ShownCamera::of(const QString& id, const QString& name, const QString& type, const QString& status,
                            const QString& registeredCameraId)
{
    ShownCamera camera;
    camera.id = id;
    camera.name = name;
    camera.type = type;
    camera.status = status;
    camera.registeredCameraId = registeredCameraId;
    return camera;
}

QVariantMap ShownCamera::toVariantMap() const
{
    using namespace shownkey;
    QVariantMap row{{kId, id},
                    {kName, name},
                    {kType, type},
                    {kStatus, status},
                    {kRegisteredCameraId, registeredCameraId},
                    {kRecording, recording},
                    {kRecordingPending, recordingPending},
                    {kRecordingStatus, recordingStatus}};
    // These test whether the optional holds a value, not the value itself: a wifiLinkOk of false
    // or a start time of 0 still gets its key.
    if (recordingStartedAtMs)
        row.insert(kRecordingStartedAtMs, *recordingStartedAtMs);
    if (expectedSsid)
        row.insert(kExpectedSsid, *expectedSsid);
    if (wifiLinkOk)
        row.insert(kWifiLinkOk, *wifiLinkOk);
    insertIfSet(row, kCameraModel, cameraModel);
    insertIfSet(row, kModelConfidence, modelConfidence);
    insertIfSet(row, kModelSource, modelSource);
    insertIfSet(row, kDeviceApi, deviceApi);
    insertIfSet(row, kDevicePath, devicePath);
    insertIfSet(row, kUsbVid, usbVid);
    insertIfSet(row, kUsbPid, usbPid);
    insertIfSet(row, kStableKey, stableKey);
    return row;
}

bool ShownCamera::operator==(const ShownCamera& other) const
{
    // replace relies on this to see a change, so a change in a field that toVariantMap leaves out
    // would be neither stored nor told.
    return toVariantMap() == other.toVariantMap();
}

ShownCameras::ShownCameras(QObject* parent)
    : QObject(parent)
{
}

QVariantList ShownCameras::toVariantList() const
{
    QVariantList rows;
    rows.reserve(m_cameras.size());
    for (const ShownCamera& camera : m_cameras)
        rows.append(camera.toVariantMap());
    return rows;
}

int ShownCameras::indexOf(const QString& cameraId) const
{
    for (int i = 0; i < m_cameras.size(); ++i) {
        if (m_cameras.at(i).id == cameraId)
            return i;
    }
    return -1;
}

int ShownCameras::indexOfRegistration(const QString& registeredCameraId) const
{
    // An empty registration is compared like any other, so it finds the first camera that has
    // none.
    for (int i = 0; i < m_cameras.size(); ++i) {
        if (m_cameras.at(i).registeredCameraId == registeredCameraId)
            return i;
    }
    return -1;
}

ShownCamera ShownCameras::value(const QString& cameraId) const
{
    const int index = indexOf(cameraId);
    return index < 0 ? ShownCamera() : m_cameras.at(index);
}

QStringList ShownCameras::ids() const
{
    QStringList ids;
    for (const ShownCamera& camera : m_cameras)
        ids.append(camera.id);
    return ids;
}

QString ShownCameras::typeOf(const QString& cameraId) const
{
    const int index = indexOf(cameraId);
    return index < 0 ? QString() : m_cameras.at(index).type;
}

QString ShownCameras::registrationOf(const QString& cameraId) const
{
    const int index = indexOf(cameraId);
    return index < 0 ? QString() : m_cameras.at(index).registeredCameraId;
}

QString ShownCameras::displayNameOf(const QString& cameraId) const
{
    const int index = indexOf(cameraId);
    // A name of blanks only counts as none, and an id not shown takes the same fallback.
    const QString name = index < 0 ? QString() : m_cameras.at(index).name.trimmed();
    if (!name.isEmpty())
        return name;
    static const char* const fallback = QT_TRANSLATE_NOOP("QObject", "카메라");
    // Translated at each call, so the name follows the language now set.
    return QCoreApplication::translate("QObject", fallback);
}

void ShownCameras::append(const ShownCamera& camera)
{
    m_cameras.append(camera);
    Q_EMIT changed();
}

void ShownCameras::replace(int index, const ShownCamera& camera)
{
    if (index < 0 || index >= m_cameras.size() || m_cameras.at(index) == camera)
        return;
    // Compared before the assignment overwrites the old status; the signals come after it, so a
    // listener already reads the new camera.
    const bool statusChange = m_cameras.at(index).status != camera.status;
    m_cameras[index] = camera;
    Q_EMIT changed();
    if (statusChange)
        Q_EMIT statusChanged(camera.id, camera.status);
}

void ShownCameras::remove(const QString& cameraId)
{
    const int index = indexOf(cameraId);
    if (index < 0)
        return;
    m_cameras.removeAt(index);
    Q_EMIT changed();
}

void ShownCameras::setName(const QString& cameraId, const QString& name)
{
    if (!name.isEmpty())
        update(cameraId, [&name](ShownCamera& camera) { camera.name = name; });
}

void ShownCameras::setStatus(const QString& cameraId, const QString& status)
{
    update(cameraId, [&status](ShownCamera& camera) { camera.status = status; });
}

void ShownCameras::setRecordingPending(const QString& cameraId, bool pending)
{
    update(cameraId, [pending](ShownCamera& camera) { camera.recordingPending = pending; });
}

void ShownCameras::setRecordingState(const QString& cameraId, bool recording, const QString& status,
                                     qint64 startedAtMs)
{
    // All three fields change in one update, so QML is told at most once and sees no half-changed
    // row.
    update(cameraId, [&](ShownCamera& camera) {
        camera.recording = recording;
        camera.recordingStatus = status;
        camera.recordingStartedAtMs = startedAtMs;
    });
}

void ShownCameras::update(const QString& cameraId, const std::function<void(ShownCamera&)>& change)
{
    const int index = indexOf(cameraId);
    if (index < 0)
        return;
    // The change goes to a copy because replace compares it with the stored camera: edited in
    // place, a status going from "a" to "b" would compare equal and raise no signal.
    ShownCamera camera = m_cameras.at(index);
    change(camera);
    replace(index, camera);
}

void ShownCameras::notifyChanged()
{
    Q_EMIT changed();
}

void ShownCameras::select(const QString& cameraId)
{
    if (cameraId == m_selected)
        return;
    m_selected = cameraId;
    Q_EMIT selectedChanged();
}

} // namespace mavo::app
