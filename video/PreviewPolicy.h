#pragma once

namespace mavo::video {

// How a preview is shown: at most that size and rate, or the source's own.
struct PreviewPolicy
{
    int maxWidth = 0;
    int maxHeight = 0;
    int targetFps = 0;
    bool preserveSourceSize = true;
    bool preserveSourceFps = true;
};

inline bool operator==(const PreviewPolicy& a, const PreviewPolicy& b)
{
    return a.maxWidth == b.maxWidth && a.maxHeight == b.maxHeight && a.targetFps == b.targetFps
        && a.preserveSourceSize == b.preserveSourceSize && a.preserveSourceFps == b.preserveSourceFps;
}

} // namespace mavo::video
