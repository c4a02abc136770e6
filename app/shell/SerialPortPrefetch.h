#pragma once

#include "camerasettings/SerialPortCandidates.h"

#include <memory>

namespace mavo::app {

// Lists the serial ports on a worker thread of its own while start-up waits
// for GStreamer, so that the camera settings service, which lists them when
// it is created, takes the list instead of enumerating on the GUI thread.
//
// lister() answers its first call with that list (waiting for the worker if
// it has not finished) and every later call, such as a user's refresh, by
// listing again. When no thread can be had, the first call lists as well.
class SerialPortPrefetch
{
public:
    explicit SerialPortPrefetch(SerialPortLister lister);

    // For the camera settings service; it stays usable after the prefetch
    // object is gone.
    SerialPortLister lister() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace mavo::app
