/*
 * Scales by the tighter of the two bounds: 1920x1080 within 1280x1280 takes 0.667 from the width
 * and gives 1280x720.
 */
#include "FrameSizeFit.h"

#include <algorithm>
#include <cmath>

namespace mavo::video {

QSize fitSizeWithin(int width, int height, int maxWidth, int maxHeight)
{
    if (width <= 0 || height <= 0 || maxWidth <= 0 || maxHeight <= 0)
        return QSize(width, height);
    const double scale = std::min(double(maxWidth) / width, double(maxHeight) / height);
    if (scale >= 1.0)
        return QSize(width, height);
    // A thin side could round to 0: 4000x1 within 100x100 scales by 0.025 and keeps a height of 1.
    const int w = int(std::max(1L, std::lround(scale * width)));
    const int h = int(std::max(1L, std::lround(scale * height)));
    return QSize(w, h);
}

} // namespace mavo::video
