#pragma once

#include "NetworkManagerMock.h"
#include "QmlServicesProcess.h"

#include <QObject>

class QQmlEngine;
class WirelessCameraPeers;

namespace mavo::app {
struct AppServices;
}

// A Qt Quick Test runner's setup on the program's real services with a
// wireless camera that really streams: each engine gets the services of the
// program's own wiring in an isolated home, `testFiles`, and the wireless
// camera's peers as `wirelessPeers`; NetworkManager is mocked on a private
// system bus for the whole run. A runner with peers of its own derives and
// adds them in the hooks.
class WirelessServicesSetup : public QObject
{
    Q_OBJECT

public:
    // With warningGuard a warning fails the test (QmlWarningGuard).
    explicit WirelessServicesSetup(bool warningGuard = true);
    ~WirelessServicesSetup() override;

public Q_SLOTS:
    void applicationAvailable();
    void qmlEngineAvailable(QQmlEngine* engine);
    void cleanupTestCase();

protected:
    // Once the process is prepared, before the first engine.
    virtual void processStarted();
    // Before the services are created: services of the runner's own.
    virtual void prepareServices(mavo::app::AppServices& services, QQmlEngine* engine);
    // Once they are published.
    virtual void servicesPublished(mavo::app::AppServices& services, QQmlEngine* engine,
                                   WirelessCameraPeers* wireless);

private:
    const bool m_warningGuard;
    QmlServicesProcess m_process;
    NetworkManagerMock m_nm;
};
