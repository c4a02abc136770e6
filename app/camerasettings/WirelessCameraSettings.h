#pragma once

#include "camerasettings/WirelessApplyState.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>

class QNetworkAccessManager;
class QNetworkReply;

namespace mavo::app {

class CameraSettingsState;
class ImageSettingsMemory;

// The wireless camera's side of the settings service, over the camera's HTTP
// API: the settings load chain (display, network, model), the image settings
// apply chain (read, post, verify), the network name and channel changes with
// the reboot that follows them, and the blocking display-settings fetch before
// a recording. One request is in flight at a time, guarded by the binding
// generation. Owns the network settings it read and the two changes'
// progress; writes the shared state and the image settings memory. GUI thread
// only (replies arrive there).
class WirelessCameraSettings : public QObject
{
    Q_OBJECT

public:
    WirelessCameraSettings(CameraSettingsState* state, ImageSettingsMemory* memory, QObject* parent = nullptr);
    ~WirelessCameraSettings() override;

    QString wifiSsid() const { return m_wifiSsid; }
    bool wifiSsidKnown() const { return m_wifiSsidKnown; }
    int wifiChannel() const { return m_wifiChannel; }
    bool wifiChannelKnown() const { return m_wifiChannelKnown; }
    WirelessApplyState* ssidApply() { return &m_ssidApply; }
    const WirelessApplyState* ssidApply() const { return &m_ssidApply; }
    WirelessApplyState* channelApply() { return &m_channelApply; }
    const WirelessApplyState* channelApply() const { return &m_channelApply; }

    void setCameraRequestTimeoutMs(int ms) { m_cameraRequestTimeoutMs = ms; }
    void setRecordingFetchTimeoutMs(int ms) { m_recordingFetchTimeoutMs = ms; }

    // A new binding: what was read of the last camera is forgotten, without
    // a signal.
    void forgetNetworkSettings();
    // Drops the request in flight (a reboot goes on unattended).
    void abortRequest();
    void load();
    // A normalized request, with the focus switch under its HTTP name.
    void applyImageSettings(const QVariantMap& requested);
    void applyWifiSsid(const QString& ssid);
    void applyWifiChannel(int channel);
    void reboot();
    void ensureRecordingImageSettings(const QString& previewCameraId, const QString& registeredCameraId);
    void retranslate();

Q_SIGNALS:
    void networkSettingsChanged();
    void wifiSsidApplied(const QString& registeredCameraId, const QString& ssid);

private:
    enum class RequestKind {
        None,
        LoadDisp,
        LoadWifi,
        LoadWifiEsp,
        LoadSystem,
        ApplyPreGet,
        ApplyPost,
        ApplyVerify,
        Reboot,
        PostWifiSsid,
        PostWifiChannel,
    };
    struct WifiFormChange;

    void sendRequest(RequestKind kind, const QString& path, const QByteArray* postBody);
    void onReplyFinished();
    void handleReplySuccess(RequestKind kind, const QByteArray& body);
    void handleReplyFailure(RequestKind kind, bool networkError, int status, const QString& errorText);
    void handleLoadReply(RequestKind kind, const QByteArray& body);
    bool takeNetworkSettings(const QByteArray& body, bool keepKnownName);
    void loadWifiPage();
    void finishLoad();
    void handleApplyReply(RequestKind kind, const QByteArray& body);
    void reportCameraFailure(const QString& text);
    void reportApplyFailure(const QString& detail);

    WifiFormChange wifiFormChange(RequestKind kind);
    void refuseWifiForm(WirelessApplyState& apply, const char* source);
    void postWifiForm(const WifiFormChange& change, const QVariant& value, const QString& formValue);
    void handleWifiFormReply(const WifiFormChange& change, const QByteArray& body);
    void reportWifiFormFailure(const WifiFormChange& change, const QString& text);
    QVariantMap fetchDisplaySettingsBlocking(int timeoutMs);

    CameraSettingsState* m_state = nullptr;
    ImageSettingsMemory* m_memory = nullptr;
    QNetworkAccessManager* m_network = nullptr;
    QPointer<QNetworkReply> m_currentReply;
    QByteArray m_currentBody;
    RequestKind m_currentRequestKind = RequestKind::None;
    quint64 m_requestGeneration = 0;
    QVariantMap m_applyRequested;
    QVariantMap m_applyBefore;
    bool m_loadWifiPending = false;
    bool m_loadModelPending = false;
    QString m_wifiSsid;
    bool m_wifiSsidKnown = false;
    int m_wifiChannel = 0;
    bool m_wifiChannelKnown = false;
    bool m_ssidKnownFromWifiJson = false;
    WirelessApplyState m_ssidApply;
    WirelessApplyState m_channelApply;
    int m_cameraRequestTimeoutMs = 3000;
    int m_recordingFetchTimeoutMs = 2500;
};

} // namespace mavo::app
