#include "shell/SerialPortPrefetch.h"

#include <future>
#include <system_error>

namespace mavo::app {

struct SerialPortPrefetch::State
{
    SerialPortLister list;
    // Used on the GUI thread only, by the lister's calls.
    std::future<QList<SerialPortDescriptor>> first;
    bool firstTaken = false;
};

SerialPortPrefetch::SerialPortPrefetch(SerialPortLister lister)
    : m_state(std::make_shared<State>())
{
    m_state->list = std::move(lister);
    if (!m_state->list)
        return;
    try {
        m_state->first = std::async(std::launch::async, m_state->list);
    } catch (const std::system_error&) {
        // No worker: the first call lists on its own.
    }
}

SerialPortLister SerialPortPrefetch::lister() const
{
    return [state = m_state]() -> QList<SerialPortDescriptor> {
        if (!state->firstTaken) {
            state->firstTaken = true;
            if (state->first.valid())
                return state->first.get();
        }
        return state->list ? state->list() : QList<SerialPortDescriptor>{};
    };
}

} // namespace mavo::app
