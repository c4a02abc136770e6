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

} // namespace mavo::video
