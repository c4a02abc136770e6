#pragma once

#include <QObject>
#include <QString>

class QTcpSocket;
class QTimer;

namespace mavo::app {

// Asks a wireless camera's RTSP server with one DESCRIBE whether its stream
// can be served, within a fixed time limit. One probe at a time; reused.
class WirelessRtspReadyProbe : public QObject
{
    Q_OBJECT

public:
    static constexpr int kProbeLimitMs = 800;

    explicit WirelessRtspReadyProbe(QObject* parent = nullptr);
    ~WirelessRtspReadyProbe() override;

    void start(const QString& rtspUrl);
    void cancel();
    bool isActive() const { return m_active; }
    QString rtspUrl() const { return m_rtspUrl; }

    // Status code of an RTSP reply's first line; 403 for a non-RTSP line
    // naming 403 or Forbidden; 0 otherwise.
    static int parseRtspStatusCode(const QString& reply);
    // The request line's URL: the address without any user information.
    static QString requestUrlFor(const QString& rtspUrl);

Q_SIGNALS:
    void finished(const QString& rtspUrl, bool ready, int status, const QString& detail);

private:
    void onConnected();
    void onReadyRead();
    void onSocketError();
    void onTimeout();
    void finish(bool ready, int status, const QString& detail);
    void reset();

    QTcpSocket* m_socket;
    QTimer* m_timer;
    QString m_rtspUrl;
    bool m_active = false;
    bool m_requestSent = false;
};

} // namespace mavo::app
