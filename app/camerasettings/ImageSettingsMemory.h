#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantMap>

namespace mavo::app {

class CameraSettingsState;

// The image settings memory of the settings service: what the bound camera
// publishes, what a wired camera was last sent (kept in the settings store
// under its registration, else its camera id) and the switches sent during
// this binding, and the complete records a recording's tag is built from.
// GUI thread only.
class ImageSettingsMemory : public QObject
{
    Q_OBJECT

public:
    explicit ImageSettingsMemory(CameraSettingsState* state, QObject* parent = nullptr);

    QVariantMap imageSettings() const { return m_imageSettings; }
    QString source() const { return m_source; }
    QString lastSentPortId() const { return m_lastSentPortId; }
    QString lastSentAt() const { return m_lastSentAt; }

    // Back to the defaults, without a signal.
    void reset();
    // Takes a record as the bound camera's (normalized); a wireless camera's
    // complete record is kept for its recordings too.
    void setImageSettings(const QVariantMap& record);
    void setSource(const QString& source, const QString& port, const QString& time);

    // What the settings store holds for the bound camera.
    QString storageKey() const;
    QVariantMap stored() const;
    // Shows what the bound wired camera was last sent, else the defaults.
    void restoreRemembered();
    // Keeps what was sent to the bound wired camera over a port.
    void rememberSent(const QVariantMap& sent, const QString& port);
    // Keeps the switches an orientation write carried (knownSwitchesSent).
    void rememberSentSwitches(const QVariantMap& switchesSent);
    void fillSwitchesFromSent(QVariantMap& record) const;
    // The switches last sent to the bound camera: this binding's sends, then
    // the stored record.
    QVariantMap lastSentSwitches() const;
    void forgetSentSwitches() { m_sentSwitchSettings.clear(); }

    void rememberForRecording(const QString& cameraId, const QString& registeredCameraId, const QVariantMap& record);
    QVariantMap imageSettingsFor(const QString& previewCameraId, const QString& registeredCameraId) const;

Q_SIGNALS:
    void imageSettingsChanged();
    void sourceChanged();

private:
    CameraSettingsState* m_state = nullptr;
    QVariantMap m_imageSettings;
    QHash<QString, QVariantMap> m_recordingImageSettings;
    QString m_source;
    QString m_lastSentPortId;
    QString m_lastSentAt;
    QVariantMap m_sentSwitchSettings;
};

} // namespace mavo::app
