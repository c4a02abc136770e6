#pragma once

#include <QString>

namespace mavo::app {

// An RTSP address as the log may show it: a valid URL with a host loses its
// user name and password; any other text is only trimmed.
QString rtspUrlForLog(const QString& url);

} // namespace mavo::app
