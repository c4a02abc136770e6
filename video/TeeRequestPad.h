#pragma once

#include <gst/gst.h>

namespace mavo::video {

// A request pad of a tee, held with its own reference. Letting it go gives
// the pad back to the element it belongs to, so an early return cannot leave
// a request pad on the tee or its reference behind. GUI thread.
class TeeRequestPad
{
public:
    TeeRequestPad() = default;
    ~TeeRequestPad() { release(); }
    TeeRequestPad(const TeeRequestPad&) = delete;
    TeeRequestPad& operator=(const TeeRequestPad&) = delete;

    // A fresh "src_%u" pad of the tee (an earlier one is released first);
    // false, holding nothing, when the tee gives none.
    bool request(GstElement* tee);
    // Releases the pad on its tee and drops the reference; nothing when empty.
    void release();

    GstPad* get() const { return m_pad; }
    explicit operator bool() const { return m_pad != nullptr; }

private:
    GstPad* m_pad = nullptr;
};

} // namespace mavo::video
