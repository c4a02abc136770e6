#pragma once

#include <QString>

// The passing statuses around a wireless camera's reconnect, which the status
// line drops once a wireless preview starts, errors or streams. Qt Core only,
// reentrant.
namespace mavo::app {

// The sources of the passing wireless statuses: "카메라 재연결 중…"
// (Reconnecting camera…), "연결되었습니다" (Connected), "카메라 재시작 중…"
// (Restarting camera…).
extern const char* const kReconnectingCameraText;
extern const char* const kConnectedText;
extern const char* const kRestartingCameraText;
// True exactly for those three sources.
bool isTransientStatusText(const QString& source);

} // namespace mavo::app
