#include "TeeRequestPad.h"

#include <utility>

namespace mavo::video {

bool TeeRequestPad::request(GstElement* tee)
{
    release();
    m_pad = tee ? gst_element_request_pad_simple(tee, "src_%u") : nullptr;
    return m_pad != nullptr;
}

void TeeRequestPad::release()
{
    if (!m_pad)
        return;
    g_autoptr(GstPad) pad = std::exchange(m_pad, nullptr);
    // The pad's parent is the tee it was requested from, for as long as the
    // tee has it; a pad the tee already let go has nothing to give back.
    g_autoptr(GstElement) tee = gst_pad_get_parent_element(pad);
    if (tee)
        gst_element_release_request_pad(tee, pad);
}

} // namespace mavo::video
