#pragma once

#include <QString>

// The texts the pipelines' messages carry, as the log lines and the error
// texts shown to the user take them.
namespace mavo::video {

// A C string of GStreamer's (a gchar*) as UTF-8, cut at 4096 bytes with an
// ellipsis; null or empty gives an empty string.
QString gcharToQString(const char* text);

// The text with the user information of every URL in it removed
// ("rtsp://user:pw@host" becomes "rtsp://host").
QString scrubCredentials(const QString& text);

// Whether a warning from that element with that text is one of an RTSP
// stream's own (late, jittered or corrupt data), which is counted and
// sampled rather than logged each time.
bool isRtspStreamWarning(const QString& source, const QString& text);

} // namespace mavo::video
