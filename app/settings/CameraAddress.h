#pragma once

#include <QString>
#include <QUrl>

// The wireless camera's address on its own network. Every place that builds
// the camera's HTTP or RTSP address goes through here, so one setting moves
// all of them (a test simulator on loopback, for instance).
namespace mavo::app {

// The address a NOLT camera's access point gives itself.
inline constexpr char kDefaultCameraAddress[] = "192.168.4.1";
inline constexpr int kDefaultCameraHttpPort = 80;
inline constexpr int kDefaultCameraRtspPort = 554;

// The pass phrase a NOLT camera's network has when it leaves the factory,
// shown to the user as a hint where the camera's password is asked for.
inline constexpr char kDefaultCameraFactoryPassword[] = "90460297";

// MAVO_CAMERA_FACTORY_PASSWORD, else the factory pass phrase above.
QString cameraFactoryPassword();

// MAVO_CAMERA_ADDRESS, else the camera's fixed address.
QString cameraAddress();
// MAVO_CAMERA_HTTP_PORT / MAVO_CAMERA_RTSP_PORT (1 to 65535), else 80 / 554.
int cameraHttpPort();
int cameraRtspPort();

// "http://" + the camera address + path (a leading "/" is added when missing).
// The port appears only when it is not the default one.
QUrl cameraHttpUrl(const QString& path);
// "rtsp://" + the camera address + "/live".
QString defaultCameraRtspUrl();

} // namespace mavo::app
