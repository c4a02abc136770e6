// The camera's own endpoints with their default answers: a display settings
// object that POSTs change, the Wi-Fi settings object and page with the form
// that changes the network name or channel, and the reboot command.
#include "HttpCameraSimulator.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrlQuery>

namespace {

HttpCameraSimulator::Reply jsonReply(const QJsonObject& object, int status = 200)
{
    HttpCameraSimulator::Reply reply;
    reply.status = status;
    reply.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return reply;
}

HttpCameraSimulator::Reply htmlReply(const QByteArray& body)
{
    HttpCameraSimulator::Reply reply;
    reply.contentType = "text/html";
    reply.body = body;
    return reply;
}

// The SSID is escaped so that a quote or angle bracket in it cannot end the value attribute. For
// channel 6 the option with value 6 is marked selected; channel 0 is shown as AUTO.
QByteArray wifiPage(const QString& ssid, int channel)
{
    QByteArray page = "<html><head><title>Wi-Fi</title></head><body>\n"
                      "<form method=\"post\" action=\"/wifi.esp\">\n"
                      "<input type=\"hidden\" name=\"id\" value=\"wifi-settings\">\n"
                      "<label>SSID</label><input type=\"text\" name=\"ssid\" value=\""
                      + ssid.toHtmlEscaped().toUtf8()
                      + "\">\n"
                        "<select name=\"input-channel\" id=\"input-channel\">\n";
    // A channel outside 0 to 11, which setWifiSettings() accepts, leaves no option selected.
    for (int c = 0; c <= 11; ++c) {
        page += "<option value=\"" + QByteArray::number(c) + "\"" + (c == channel ? " selected" : "") + ">"
                + (c == 0 ? QByteArray("AUTO") : QByteArray::number(c)) + "</option>\n";
    }
    page += "</select>\n<input type=\"submit\" value=\"Save\">\n</form></body></html>\n";
    return page;
}

} // namespace

// Takes the full network name and any channel unchecked, unlike the form POST, which adds the
// NOLT_ prefix itself and tests both values.
void HttpCameraSimulator::setWifiSettings(const QString& ssid, int channel)
{
    m_ssid = ssid;
    m_channel = channel;
}

// Replaces an earlier POST script of the path. replyFor() looks here first, so the default POST
// handling, with its changes to the camera's state, does not run while a script is set.
void HttpCameraSimulator::setPostReply(const QString& path, const Reply& reply)
{
    m_postScripts.insert(path, reply);
}

void HttpCameraSimulator::clearPostReply(const QString& path)
{
    m_postScripts.remove(path);
}

// Reached only when no script matched. GETs report the current state and accepted POSTs change it,
// so a later GET shows the result. Paths and methods without a branch fall through to the 404 at
// the end, among them a POST to /httpapi/wifi.
HttpCameraSimulator::Reply HttpCameraSimulator::cameraDefaultReply(const Request& request)
{
    const bool post = request.method == "POST";
    const QString& path = request.path;
    if (path == QLatin1String("/httpapi/system")) {
        if (!post)
            return jsonReply({{QStringLiteral("model"), m_model}, {QStringLiteral("ssid"), m_ssid}});
        // A body that is not a JSON object gives an empty object here, so its cmd is empty and the
        // answer is 400.
        const QJsonObject command = QJsonDocument::fromJson(request.body).object();
        if (command.value(QLatin1String("cmd")).toString() != QLatin1String("reboot"))
            return jsonReply({{QStringLiteral("error"), QStringLiteral("unknown command")}}, 400);
        ++m_rebootCount;
        return jsonReply({{QStringLiteral("result"), QStringLiteral("ok")}});
    }
    if (path == QLatin1String("/httpapi/disp")) {
        if (!post)
            return jsonReply(m_display);
        const QJsonDocument posted = QJsonDocument::fromJson(request.body);
        if (!posted.isObject())
            return jsonReply({{QStringLiteral("error"), QStringLiteral("bad body")}}, 400);
        const QJsonObject changes = posted.object();
        // Merges instead of replacing: {"flip":1} changes flip and leaves the other settings. Keys
        // not yet present are added, and values keep the JSON type they were sent with.
        for (auto it = changes.begin(); it != changes.end(); ++it)
            m_display.insert(it.key(), it.value());
        return jsonReply({{QStringLiteral("result"), QStringLiteral("ok")}});
    }
    if (path == QLatin1String("/httpapi/wifi") && !post)
        return jsonReply({{QStringLiteral("ssid"), m_ssid}, {QStringLiteral("channel"), m_channel}});
    if (path == QLatin1String("/wifi.esp")) {
        if (!post)
            return htmlReply(wifiPage(m_ssid, m_channel));
        // The camera's form: id=wifi-settings and one of inputSsid / input-channel.
        const QUrlQuery form(QString::fromUtf8(request.body));
        static const QRegularExpression suffixPattern(QStringLiteral("^[A-Za-z0-9_-]{8,20}$"));
        // The form's error pages go out with status 200 like the success page, so a client has to
        // read the text to tell them apart.
        if (form.queryItemValue(QStringLiteral("id")) != QLatin1String("wifi-settings"))
            return htmlReply("<html>Error: unknown form</html>");
        // The name is looked at first, so a form that carries both fields changes only the name.
        if (form.hasQueryItem(QStringLiteral("inputSsid"))) {
            // Decoded before the check: "Camera%2D12" becomes "Camera-12", passes with 9
            // characters and is stored as "NOLT_Camera-12". "Cam1" is too short and leaves the
            // name as it was.
            const QString suffix = form.queryItemValue(QStringLiteral("inputSsid"), QUrl::FullyDecoded);
            if (!suffixPattern.match(suffix).hasMatch())
                return htmlReply("<html>Error: invalid SSID</html>");
            m_ssid = QStringLiteral("NOLT_") + suffix;
            return htmlReply("<html>Saved</html>");
        }
        if (form.hasQueryItem(QStringLiteral("input-channel"))) {
            bool ok = false;
            const int channel = form.queryItemValue(QStringLiteral("input-channel")).toInt(&ok);
            // toInt() returns 0 on text that is no number, and 0 is the valid AUTO choice, so ok
            // has to be tested as well.
            if (!ok || channel < 0 || channel > 11)
                return htmlReply("<html>Error: invalid channel</html>");
            m_channel = channel;
            return htmlReply("<html>Saved</html>");
        }
        return htmlReply("<html>Error: nothing to change</html>");
    }
    Reply reply;
    reply.status = 404;
    reply.contentType = "text/plain";
    reply.body = "not found";
    return reply;
}
