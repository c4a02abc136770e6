/*
 * Builds the camera's URLs from environment variables, falling back to the built-in defaults. The
 * variables are read at each call, so a change takes effect with the next URL built.
 */
#include "settings/CameraAddress.h"

namespace mavo::app {
namespace {

int portFromEnvironment(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariable(name).trimmed().toInt(&ok);
    // "80a" fails to parse and "70000" is out of range; both give the fallback.
    return ok && value > 0 && value <= 65535 ? value : fallback;
}

QUrl baseUrl(const QString& scheme, int port, int defaultPort)
{
    QUrl url;
    url.setScheme(scheme);
    url.setHost(cameraAddress());
    // A default port is left out, so the URL text stays short and comparable.
    if (port != defaultPort)
        url.setPort(port);
    return url;
}

} // namespace

QString cameraFactoryPassword()
{
    // Not trimmed, unlike the address: blanks count as part of the phrase.
    const QString value = qEnvironmentVariable("MAVO_CAMERA_FACTORY_PASSWORD");
    return value.isEmpty() ? QString::fromLatin1(kDefaultCameraFactoryPassword) : value;
}

QString cameraAddress()
{
    const QString fromEnv = qEnvironmentVariable("MAVO_CAMERA_ADDRESS").trimmed();
    return fromEnv.isEmpty() ? QString::fromLatin1(kDefaultCameraAddress) : fromEnv;
}

int cameraHttpPort() { return portFromEnvironment("MAVO_CAMERA_HTTP_PORT", kDefaultCameraHttpPort); }
int cameraRtspPort() { return portFromEnvironment("MAVO_CAMERA_RTSP_PORT", kDefaultCameraRtspPort); }

QUrl cameraHttpUrl(const QString& path)
{
    QUrl url = baseUrl(QStringLiteral("http"), cameraHttpPort(), kDefaultCameraHttpPort);
    // Tolerant mode accepts spaces and stray percent signs in the path.
    url.setPath(path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path, QUrl::TolerantMode);
    return url;
}

QString defaultCameraRtspUrl()
{
    QUrl url = baseUrl(QStringLiteral("rtsp"), cameraRtspPort(), kDefaultCameraRtspPort);
    url.setPath(QStringLiteral("/live"));
    return url.toString();
}

} // namespace mavo::app
