#pragma once

#include <utility>

namespace mavo::video {

// A GstObject's reference count, taken and given back out of line so that a
// holder can be declared where <gst/gst.h> is not included.
void retainGstObject(void* object);
void releaseGstObject(void* object);

// One counted reference on a GStreamer object (a device, the device monitor,
// a player's pipeline, an element a close worker takes to NULL): a copy
// takes a reference of its own and every holder gives its own back when it
// ends or is reset, so whichever path ends a holder releases exactly once.
// A holder moves to a worker with its reference; the holder itself is not
// shared between threads.
template <typename T>
class GstObjectRef
{
public:
    GstObjectRef() = default;
    GstObjectRef(const GstObjectRef& other) : m_object(other.m_object)
    {
        if (m_object)
            retainGstObject(m_object);
    }
    GstObjectRef(GstObjectRef&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    GstObjectRef& operator=(GstObjectRef other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~GstObjectRef() { reset(); }

    // Takes over a reference the caller owns (a constructor's or a getter's full reference).
    static GstObjectRef adopt(T* object)
    {
        GstObjectRef ref;
        ref.m_object = object;
        return ref;
    }
    // Takes a reference of its own on a borrowed object.
    static GstObjectRef retain(T* object)
    {
        if (object)
            retainGstObject(object);
        return adopt(object);
    }

    T* get() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    void reset()
    {
        if (T* object = std::exchange(m_object, nullptr))
            releaseGstObject(object);
    }
    // Gives the reference up without releasing it: for an object that must
    // outlive every holder on purpose.
    T* steal() { return std::exchange(m_object, nullptr); }

private:
    T* m_object = nullptr;
};

} // namespace mavo::video
