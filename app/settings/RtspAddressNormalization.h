#pragma once

#include <QString>

// The normal form of a camera's RTSP address, shared by the registry and the
// settings migrations so that an address and the stable key built from it
// always agree.
namespace mavo::app {

// Resolves the "." and ".." segments of a URL path (RFC 3986, 5.2.4) and
// nothing else: empty segments and segments that merely start with a dot
// stay. A trailing "." or ".." leaves a trailing slash. Resolving twice gives
// the same path.
QString removeDotSegments(const QString& path);

// Lower-case "rtsp" scheme and host, no fragment, dot segments resolved, in
// the readable (decoded) form; "" unless the text is an rtsp:// URL with a
// host. Normalising a normal form gives it back unchanged.
QString normalizeRtspAddress(const QString& text);

} // namespace mavo::app
