#pragma once

#include "PlatformAdapter.h"

#include <QFutureWatcher>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QVariantList>

class QNetworkAccessManager;
class QNetworkReply;
class QThreadPool;
class QTimer;

namespace mavo::app {

class LocalSettingsStore;

// Brings the PC onto a wireless camera's own Wi-Fi network and confirms that
// the camera answers there: scan for camera networks, join one, switch the
// radio on, follow the link, and poll the camera's HTTP API. Adapter work
// runs off the GUI thread; every state change happens on the GUI thread.
class WifiConnectService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool available READ available NOTIFY availableChanged)
    Q_PROPERTY(bool scanning READ scanning NOTIFY scanningChanged)
    Q_PROPERTY(bool connecting READ connecting NOTIFY connectingChanged)
    Q_PROPERTY(bool verifyingCamera READ verifyingCamera NOTIFY verifyingCameraChanged)
    Q_PROPERTY(bool cameraReachable READ cameraReachable NOTIFY cameraReachableChanged)
    Q_PROPERTY(bool connectCompletedThisSession READ connectCompletedThisSession NOTIFY connectCompletedThisSessionChanged)
    Q_PROPERTY(QVariantList noltNetworks READ noltNetworks NOTIFY noltNetworksChanged)
    Q_PROPERTY(QString connectedSsid READ connectedSsid NOTIFY connectedSsidChanged)
    Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY statusMessageChanged)
    Q_PROPERTY(QString statusTrSource READ statusTrSource NOTIFY statusMessageChanged)
    Q_PROPERTY(QString lastSessionPassword READ lastSessionPassword NOTIFY lastSessionPasswordChanged)

public:
    using ScanResult = QPair<QList<mavo::platform::WifiNetworkInfo>, QString>;
    using ConnectResult = QPair<bool, QString>;
    using RadioResult = QPair<bool, mavo::platform::WifiStatus>;

    // The reachability poll's limits; the defaults are the product's.
    struct ReachabilityTimings
    {
        int maxAttempts = 20;
        int transferTimeoutMs = 2500;
        int retryPauseMs = 1500;
        int overallTimeoutMs = 80000;
    };

    explicit WifiConnectService(QObject* parent = nullptr);
    ~WifiConnectService() override;

    // Not owned; `available` follows whether one is set.
    void setPlatformAdapter(mavo::platform::PlatformAdapter* adapter);
    // Not owned; only its languageChanged is used, to re-translate the status.
    void setSettingsStore(LocalSettingsStore* store);
    void setReachabilityTimings(const ReachabilityTimings& timings);

    // The trimmed name starts with "NOLT_" (case-sensitive).
    static bool isCameraSsid(const QString& ssid);

    bool available() const { return m_available; }
    bool scanning() const { return m_scanning; }
    bool connecting() const { return m_connecting; }
    bool verifyingCamera() const { return m_verifyingCamera; }
    bool cameraReachable() const { return m_cameraReachable; }
    bool connectCompletedThisSession() const { return m_connectCompletedThisSession; }
    QVariantList noltNetworks() const { return m_noltNetworks; }
    QString connectedSsid() const { return m_connectedSsid; }
    QString statusMessage() const { return m_statusMessage; }
    QString statusTrSource() const { return m_statusTrSource; }
    QString lastSessionPassword() const { return m_lastSessionPassword; }

    bool wifiRadioOn() const { return m_radioOn; }
    qint64 cameraSsidSinceMs() const { return m_cameraSsidSinceMs; }
    bool statusRefreshPending() const { return m_statusWatcher != nullptr; }
    // A switch-on runs; its wifiRadioEnableFinished is still to come.
    bool radioSwitchPending() const { return m_radioWatcher != nullptr; }
    // True while a status answer's facts are applied one by one (each with
    // its change signal); connectionStatusRefreshed follows once they all
    // hold, so whoever judges them together waits for that.
    bool applyingStatusAnswer() const { return m_applyingStatusAnswer; }

    Q_INVOKABLE void reset();
    Q_INVOKABLE void resetWizardSession();
    Q_INVOKABLE void clearSessionConnect();
    Q_INVOKABLE void clearLastSessionPassword();
    Q_INVOKABLE void refreshConnectionStatus();
    Q_INVOKABLE bool enableWifiRadio();
    Q_INVOKABLE void scanNetworks();
    Q_INVOKABLE bool connectToNetwork(const QString& ssid, const QString& password = QString());
    Q_INVOKABLE void stopReachabilityPoll();
    Q_INVOKABLE void startCameraReachabilityCheck();

public Q_SLOTS:
    // Renders the current status again in the installed language.
    void retranslateStatus();

Q_SIGNALS:
    void availableChanged();
    void scanningChanged();
    void connectingChanged();
    void verifyingCameraChanged();
    void cameraReachableChanged();
    void connectCompletedThisSessionChanged();
    void noltNetworksChanged();
    void connectedSsidChanged();
    void statusMessageChanged();
    void lastSessionPasswordChanged();
    void osConnectFinished(bool ok);
    void cameraReachabilityFinished(bool reachable);
    void connectionStatusRefreshed();
    void wifiRadioEnableFinished(bool ok);

private:
    // State (WifiConnectService.cpp)
    void setAvailable(bool value);
    void setScanning(bool value);
    void setConnecting(bool value);
    void setVerifyingCamera(bool value);
    void setCameraReachable(bool value);
    void setConnectCompletedThisSession(bool value);
    void setConnectedSsid(const QString& ssid);
    void setStatus(const QString& code, const char* source);
    void setStatusCode(const QString& code);
    void setRawStatus(const QString& text);
    void clearStatus();
    void dropPendingWatchers();
    void resetSession(bool keepConnectedSsid);

    // Operations (WifiConnectServiceOperations.cpp)
    void onScanFinished();
    void onConnectFinished(QFutureWatcher<ConnectResult>* watcher, quint64 join, const QString& target,
                           const QString& passphrase);
    void onRadioFinished();
    void onStatusFinished();
    void rebuildNetworks(const QList<mavo::platform::WifiNetworkInfo>& networks);
    void applyWifiStatus(const mavo::platform::WifiStatus& status);
    void clearCameraLink();

    // Reachability poll (WifiConnectServiceReachability.cpp)
    void startReachabilityPoll();
    void runReachabilityAttempt();
    void onReachabilityReply(QNetworkReply* reply, int attempt);
    void failReachability(const QString& reason);
    void dropCurrentReply();

    mavo::platform::PlatformAdapter* m_adapter = nullptr;
    QPointer<LocalSettingsStore> m_settingsStore;
    bool m_available = false;
    bool m_scanning = false;
    bool m_connecting = false;
    bool m_verifyingCamera = false;
    bool m_cameraReachable = false;
    bool m_connectCompletedThisSession = false;
    bool m_radioOn = true;
    QVariantList m_noltNetworks;
    QString m_connectedSsid;
    qint64 m_cameraSsidSinceMs = 0;
    QString m_statusMessage;
    QString m_statusTrSource;
    QString m_statusSource;
    bool m_statusRaw = false;
    QString m_lastSessionPassword;
    QThreadPool* m_pool = nullptr;
    // Joins run here one at a time: a join started after a reset waits for
    // the one still running, and the destructor has only that one to wait for.
    QThreadPool* m_joinPool = nullptr;
    quint64 m_latestJoin = 0;
    QFutureWatcher<ScanResult>* m_scanWatcher = nullptr;
    QFutureWatcher<mavo::platform::WifiStatus>* m_statusWatcher = nullptr;
    bool m_applyingStatusAnswer = false;
    QFutureWatcher<RadioResult>* m_radioWatcher = nullptr;
    QNetworkAccessManager* m_network = nullptr;
    QNetworkReply* m_currentReply = nullptr;
    QTimer* m_retryTimer = nullptr;
    QTimer* m_overallTimer = nullptr;
    int m_attempts = 0;
    ReachabilityTimings m_timings;
};

} // namespace mavo::app
