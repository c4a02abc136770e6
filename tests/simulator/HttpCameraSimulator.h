#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

class QTcpServer;
class QTcpSocket;

// The wireless camera's HTTP API on loopback, for tests and for trying the
// program without a camera. Replies are scripted per path (status, body,
// headers, delay, or no answer at all), and every request is recorded.
// Paths without a script answer 404, except the camera's own endpoints,
// which start with a plausible default answer.
class HttpCameraSimulator : public QObject
{
    Q_OBJECT

public:
    struct Reply
    {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray contentType = "application/json";
        int delayMs = 0;
        // Read the request, then never answer (the connection stays open).
        bool hang = false;

        // A 302 to the location.
        static Reply redirect(const QUrl& location)
        {
            Reply reply;
            reply.status = 302;
            reply.headers = {{"Location", location.toEncoded()}};
            return reply;
        }
    };

    struct Request
    {
        QByteArray method;
        QString path;
        QString query;
        // Header names in lower case.
        QHash<QByteArray, QByteArray> headers;
        QByteArray body;
        qint64 receivedAtMs = 0; // monotonic, since the simulator started
    };

    explicit HttpCameraSimulator(QObject* parent = nullptr);
    ~HttpCameraSimulator() override;

    // Listens on 127.0.0.1; port 0 picks a free one.
    bool start(quint16 port = 0, const QHostAddress& address = QHostAddress::LocalHost);
    void stop();
    quint16 port() const;
    QString host() const;
    QUrl url(const QString& path) const;

    // The model and network name the default system and Wi-Fi answers report.
    void setIdentity(const QString& model, const QString& ssid);

    void setReply(const QString& path, const Reply& reply);
    void setReply(const QString& path, int status, const QByteArray& body);
    // Answers the next requests of the path one after the other; the last
    // one stays once the list is used up.
    void setReplySequence(const QString& path, const QList<Reply>& replies);
    void clearReply(const QString& path);

    QList<Request> requests() const { return m_requests; }
    QList<Request> requests(const QString& path) const;
    int requestCount(const QString& path) const;
    void clearRequests() { m_requests.clear(); }

    // Closes every open connection (hanging ones included).
    void dropConnections();

    // The camera's own state: what its default answers of /httpapi/disp,
    // /httpapi/wifi and /wifi.esp report, and what their default POST
    // handling changes (HttpCameraSimulatorCamera.cpp).
    void setDisplaySettings(const QJsonObject& display) { m_display = display; }
    QJsonObject displaySettings() const { return m_display; }
    void setWifiSettings(const QString& ssid, int channel);
    QString wifiSsid() const { return m_ssid; }
    int wifiChannel() const { return m_channel; }
    // POST /httpapi/system with {"cmd":"reboot"} that got the default answer.
    int rebootCount() const { return m_rebootCount; }
    // A script for the POSTs of a path only; its GETs keep their own answers.
    void setPostReply(const QString& path, const Reply& reply);
    void clearPostReply(const QString& path);

Q_SIGNALS:
    void requestReceived(const QString& path);

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const Request& request);
    Reply replyFor(const Request& request);
    Reply cameraDefaultReply(const Request& request);
    static void writeReply(QTcpSocket* socket, const Reply& reply, bool keepAlive);

    QTcpServer* m_server = nullptr;
    QHash<QString, QList<Reply>> m_scripts;
    QList<Request> m_requests;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QString m_model = QStringLiteral("RKA510");
    QString m_ssid = QStringLiteral("NOLT_Camera1234");
    QJsonObject m_display{{QStringLiteral("flip"), 0},    {QStringLiteral("mirror"), 0}, {QStringLiteral("showgrid"), 0},
                          {QStringLiteral("shading"), 0}, {QStringLiteral("sense"), 0}};
    int m_channel = 1;
    int m_rebootCount = 0;
    QHash<QString, Reply> m_postScripts;
    qint64 m_startedMs = 0;
};
