#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace mavo::app {

class LocalSettingsStore;

// What the wired and the wireless side of the settings service share: the
// bound camera (id, type, registration, model identity, binding generation),
// the busy and ready flags, and the status and error texts, which are kept as
// catalogue source plus arguments so that a language change renders them
// again. GUI thread only; the flags and texts signal only a change.
class CameraSettingsState : public QObject
{
    Q_OBJECT

public:
    explicit CameraSettingsState(QObject* parent = nullptr);

    QString cameraId() const { return m_cameraId; }
    QString cameraType() const { return m_cameraType; }
    QString registeredCameraId() const { return m_registeredCameraId; }
    bool isWired() const;
    bool isWireless() const;
    // A new binding: a new generation, so late results of the old one are
    // dropped. Returns whether the camera id changed.
    bool bind(const QString& cameraId, const QString& cameraType, const QString& registeredCameraId);
    void setCameraId(const QString& id);
    quint64 bindGeneration() const { return m_bindGeneration; }

    QString modelName() const { return m_modelName; }
    QString modelConfidence() const { return m_modelConfidence; }
    QString modelSource() const { return m_modelSource; }
    void setModelName(const QString& model);
    void setModelIdentity(const QString& model, const QString& confidence, const QString& source);
    void clearModelIdentity();

    bool busy() const { return m_busy; }
    void setBusy(bool busy);
    bool settingsReady() const { return m_settingsReady; }
    void setSettingsReady(bool ready);

    LocalSettingsStore* settingsStore() const;
    void setSettingsStore(LocalSettingsStore* store);

    QString statusMessage() const { return m_statusMessage; }
    QString statusTrSource() const { return m_statusTrSource; }
    void setStatus(const char* source, const QStringList& args = {});
    void setStatusSource(const QString& source, const QStringList& args);
    void setStatusText(const QString& text);
    // The status keeps its text but no longer follows a language change.
    void forgetStatusSource();
    void refreshStatusMessage();

    QString lastError() const { return m_lastError; }
    void setLastError(const char* source, const QStringList& args = {});
    void setLastErrorSource(const QString& source, const QStringList& args);
    // Text from outside (a camera's reply, a system error), shown as it is.
    void setPlainLastError(const QString& text);
    void clearLastError();
    void refreshLastError();

    void logImageSettingsAudit(bool supportsWired, const QString& transport, const QString& port,
                               const QVariantMap& before, const QVariantMap& requested, const QVariantMap& after,
                               const QString& result) const;

Q_SIGNALS:
    void cameraIdChanged();
    void cameraTypeChanged();
    void modelNameChanged();
    void busyChanged();
    void settingsReadyChanged();
    void statusMessageChanged();
    void lastErrorChanged();

private:
    QString m_cameraId;
    QString m_cameraType;
    QString m_registeredCameraId;
    quint64 m_bindGeneration = 0;
    QString m_modelName;
    QString m_modelConfidence;
    QString m_modelSource;
    bool m_busy = false;
    bool m_settingsReady = false;
    QPointer<LocalSettingsStore> m_settingsStore;
    QString m_statusMessage;
    QString m_statusTrSource;
    QStringList m_statusArgs;
    QString m_lastError;
    QString m_lastErrorSource;
    QStringList m_lastErrorArgs;
};

} // namespace mavo::app
