#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace mavo::app {

// The keys of a shown camera's row as QML reads it in `activeCameras`.
namespace shownkey {
inline const QString kId = QStringLiteral("id");
inline const QString kName = QStringLiteral("name");
inline const QString kType = QStringLiteral("type");
inline const QString kStatus = QStringLiteral("status");
inline const QString kRegisteredCameraId = QStringLiteral("registeredCameraId");
inline const QString kRecording = QStringLiteral("recording");
inline const QString kRecordingPending = QStringLiteral("recordingPending");
inline const QString kRecordingStatus = QStringLiteral("recordingStatus");
inline const QString kRecordingStartedAtMs = QStringLiteral("recordingStartedAtMs");
inline const QString kExpectedSsid = QStringLiteral("expectedSsid");
inline const QString kWifiLinkOk = QStringLiteral("wifiLinkOk");
inline const QString kCameraModel = QStringLiteral("cameraModel");
inline const QString kModelConfidence = QStringLiteral("modelConfidence");
inline const QString kModelSource = QStringLiteral("modelSource");
inline const QString kDeviceApi = QStringLiteral("deviceApi");
inline const QString kDevicePath = QStringLiteral("devicePath");
inline const QString kUsbVid = QStringLiteral("usbVid");
inline const QString kUsbPid = QStringLiteral("usbPid");
inline const QString kStableKey = QStringLiteral("stableKey");
} // namespace shownkey

// One camera on screen. The optional fields appear in the row only once set;
// the device fields are copied as the listed device's record holds them.
struct ShownCamera
{
    QString id;
    QString name;
    QString type;
    QString status;
    QString registeredCameraId;
    bool recording = false;
    bool recordingPending = false;
    QString recordingStatus = QStringLiteral("idle");
    std::optional<qint64> recordingStartedAtMs;
    std::optional<QString> expectedSsid;
    std::optional<bool> wifiLinkOk;
    QVariant cameraModel;
    QVariant modelConfidence;
    QVariant modelSource;
    QVariant deviceApi;
    QVariant devicePath;
    QVariant usbVid;
    QVariant usbPid;
    QVariant stableKey;

    // A camera newly shown, not recording.
    static ShownCamera of(const QString& id, const QString& name, const QString& type, const QString& status,
                          const QString& registeredCameraId);

    bool isWireless() const { return type == QLatin1String("wireless"); }
    QVariantMap toVariantMap() const;
    bool operator==(const ShownCamera& other) const;
    bool operator!=(const ShownCamera& other) const { return !(*this == other); }
};

// The cameras on screen, in their order, and the selected one: what QML reads
// as `activeCameras` and `selectedCameraId`. Every change goes through here
// and is told by `changed` (and `selectedChanged`); a shown camera's status
// is set only here, so `statusChanged` follows every change of it. GUI
// thread only.
class ShownCameras : public QObject
{
    Q_OBJECT

public:
    explicit ShownCameras(QObject* parent = nullptr);

    const QList<ShownCamera>& all() const { return m_cameras; }
    QVariantList toVariantList() const;
    int size() const { return int(m_cameras.size()); }
    bool isEmpty() const { return m_cameras.isEmpty(); }
    int indexOf(const QString& cameraId) const;
    // The first camera shown for the registration, else -1.
    int indexOfRegistration(const QString& registeredCameraId) const;
    bool contains(const QString& cameraId) const { return indexOf(cameraId) >= 0; }
    const ShownCamera& at(int index) const { return m_cameras.at(index); }
    // The camera shown under the id, else an empty one.
    ShownCamera value(const QString& cameraId) const;
    QStringList ids() const;
    QString typeOf(const QString& cameraId) const;
    QString registrationOf(const QString& cameraId) const;
    // The camera's name, else the translated generic camera name.
    QString displayNameOf(const QString& cameraId) const;

    void append(const ShownCamera& camera);
    // Puts the camera in place of the one at index; told when it differs.
    void replace(int index, const ShownCamera& camera);
    void remove(const QString& cameraId);
    // An empty name leaves the camera's name as it is.
    void setName(const QString& cameraId, const QString& name);
    void setStatus(const QString& cameraId, const QString& status);
    void setRecordingPending(const QString& cameraId, bool pending);
    void setRecordingState(const QString& cameraId, bool recording, const QString& status, qint64 startedAtMs);
    // Tells QML again, for a step that changed what the rows derive from.
    void notifyChanged();

    QString selected() const { return m_selected; }
    void select(const QString& cameraId);

Q_SIGNALS:
    void changed();
    void statusChanged(const QString& cameraId, const QString& status);
    void selectedChanged();

private:
    // Changes a copy of the shown camera and puts it in place; nothing when
    // it is not shown.
    void update(const QString& cameraId, const std::function<void(ShownCamera&)>& change);

    QList<ShownCamera> m_cameras;
    QString m_selected;
};

} // namespace mavo::app
