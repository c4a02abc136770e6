/*
 * Forwards to GStreamer's own counting; null must be kept out by callers.
 */
#include "GstObjectRef.h"

#include <gst/gst.h>

namespace mavo::video {

void retainGstObject(void* object)
{
    gst_object_ref(object);
}

void releaseGstObject(void* object)
{
    gst_object_unref(object);
}

} // namespace mavo::video
