#pragma once

namespace mavo::app {

// How many cameras the main page shows at once, wired and wireless together:
// one per slot of the two-slot layout.
inline constexpr int kMaxShownCameras = 2;

} // namespace mavo::app
