#pragma once

#include <QSize>

namespace mavo::video {

// The size within the bounds that keeps the aspect (never larger than the
// source; each side at least 1); the source size when it fits or when a size
// or bound is not given.
QSize fitSizeWithin(int width, int height, int maxWidth, int maxHeight);

} // namespace mavo::video
