/*
 * Answers the services' Wi-Fi calls from values a test has set and records what was asked. A call
 * first raises its counter, then waits at its operation's gate if that is closed, and only then
 * takes the mutex to read or change the scripted state. The test can therefore see from the
 * counter that a call has arrived, change the answer while the call is held, and let it go. Joins
 * can also be held per network name.
 */
#pragma once

#include "PlatformAdapter.h"

#include <QMutex>
#include <QSemaphore>
#include <QSet>
#include <QWaitCondition>

#include <atomic>

// An in-process platform adapter whose answers a test scripts. Calls run on
// the services' worker threads, so everything is guarded; a gate can hold a
// call until the test releases it.
class FakePlatformAdapter : public mavo::platform::PlatformAdapter
{
public:
    // OperationCount is not an operation; it sizes the gate arrays and has to stay last.
    enum Operation { Scan, Survey, Connect, Status, Radio, OperationCount };

    QString name() const override { return QStringLiteral("FakePlatformAdapter"); }
    QStringList reservedQueryA() const override { return {}; }
    QList<QPair<QString, QString>> serialPorts() const override { return {}; }
    QStringList reservedQueryB() const override { return {}; }
    mavo::platform::H264ElementAvailability h264ElementAvailability() const override { return {}; }

    QList<mavo::platform::WifiNetworkInfo> scanWifiNetworks(QString* errorText) override
    {
        ++scanCalls;
        // Waits before the mutex is taken; a call held with the mutex locked would block the
        // setters the test uses in the meantime.
        holdIfGated(Scan);
        QMutexLocker lock(&m_mutex);
        // The caller's text is left untouched when no error is scripted. The list is returned
        // either way, so a test can script an error together with results.
        if (errorText && !scanError.isEmpty())
            *errorText = scanError;
        return networks;
    }

    QList<mavo::platform::WifiBssInfo> surveyWifiBss(QString* errorCode) override
    {
        ++surveyCalls;
        holdIfGated(Survey);
        QMutexLocker lock(&m_mutex);
        if (errorCode && !surveyError.isEmpty())
            *errorCode = surveyError;
        return cells;
    }

    bool connectWifi(const QString& ssid, const QString& passphrase, QString* errorText) override
    {
        ++connectCalls;
        ++connectsRunning;
        holdIfGated(Connect);
        QMutexLocker lock(&m_mutex);
        // The wait gives up the mutex, so other calls and the setters go on while this join is
        // held. letJoinGo() wakes every held join, hence the loop: with "A" and "B" held, letting
        // "A" go also wakes the join to "B", which finds its name still in the set and waits
        // again.
        while (m_heldJoins.contains(ssid))
            m_joinLetGo.wait(&m_mutex);
        --connectsRunning;
        ++connectsFinished;
        lastConnectSsid = ssid;
        lastConnectPassphrase = passphrase;
        if (!connectOk && errorText)
            *errorText = connectError;
        // A successful join shows up in later wifiStatus() calls; a failed one leaves the status
        // as it was.
        if (connectOk)
            status = {true, true, true, ssid, {}};
        return connectOk;
    }

    mavo::platform::WifiStatus wifiStatus() override
    {
        ++statusCalls;
        holdIfGated(Status);
        QMutexLocker lock(&m_mutex);
        return status;
    }

    bool enableWifiRadio(QString* errorText) override
    {
        ++radioCalls;
        holdIfGated(Radio);
        QMutexLocker lock(&m_mutex);
        // Only the radio flag changes; the rest of the scripted status stays.
        if (radioSwitchWorks)
            status.radioOn = true;
        else if (errorText)
            *errorText = QStringLiteral("PC에서 Wi-Fi를 켜세요.");
        return radioSwitchWorks;
    }

    // Scripted answers; set them before the call they are for.
    void setNetworks(const QList<mavo::platform::WifiNetworkInfo>& list, const QString& error = {})
    {
        QMutexLocker lock(&m_mutex);
        networks = list;
        scanError = error;
    }
    void setCells(const QList<mavo::platform::WifiBssInfo>& list, const QString& error = {})
    {
        QMutexLocker lock(&m_mutex);
        cells = list;
        surveyError = error;
    }
    void setStatus(const mavo::platform::WifiStatus& value)
    {
        QMutexLocker lock(&m_mutex);
        status = value;
    }
    void setConnectOutcome(bool ok, const QString& error = {})
    {
        QMutexLocker lock(&m_mutex);
        connectOk = ok;
        connectError = error;
    }
    void setRadioSwitchWorks(bool works)
    {
        QMutexLocker lock(&m_mutex);
        radioSwitchWorks = works;
    }
    QString connectedWith() const
    {
        QMutexLocker lock(&m_mutex);
        return lastConnectSsid;
    }
    QString passphraseUsed() const
    {
        QMutexLocker lock(&m_mutex);
        return lastConnectPassphrase;
    }

    // A join to a held network waits until the test lets it go.
    void holdJoin(const QString& ssid)
    {
        QMutexLocker lock(&m_mutex);
        m_heldJoins.insert(ssid);
    }
    // A join to this network that has not started yet will not wait either, since the name is gone
    // from the set.
    void letJoinGo(const QString& ssid)
    {
        QMutexLocker lock(&m_mutex);
        m_heldJoins.remove(ssid);
        m_joinLetGo.wakeAll();
    }

    // While an operation is gated, each of its calls waits for one release().
    void setGated(Operation op, bool gated) { m_gated[op] = gated; }
    // Permits add up: release(Scan, 2) before any call lets the next two gated scans pass without
    // waiting.
    void release(Operation op, int calls = 1) { m_gates[op].release(calls); }

    std::atomic_int scanCalls{0};
    std::atomic_int surveyCalls{0};
    std::atomic_int connectCalls{0};
    std::atomic_int connectsFinished{0};
    // Counts joins that have started and not yet got past their gate and hold, so a test can tell
    // whether joins overlap.
    std::atomic_int connectsRunning{0};
    std::atomic_int statusCalls{0};
    std::atomic_int radioCalls{0};

private:
    void holdIfGated(Operation op)
    {
        if (m_gated[op])
            m_gates[op].acquire();
    }

    // Guards the plain members below and the set of held joins; the counters, gates and gate flags
    // synchronize themselves. It is mutable so that the const getters can lock it.
    mutable QMutex m_mutex;
    QWaitCondition m_joinLetGo;
    QSet<QString> m_heldJoins;
    QSemaphore m_gates[OperationCount];
    std::atomic_bool m_gated[OperationCount] = {};
    QList<mavo::platform::WifiNetworkInfo> networks;
    QString scanError;
    QList<mavo::platform::WifiBssInfo> cells;
    QString surveyError;
    mavo::platform::WifiStatus status{false, true, true, {}, {}};
    bool connectOk = true;
    QString connectError;
    bool radioSwitchWorks = true;
    QString lastConnectSsid;
    QString lastConnectPassphrase;
};
