/*
 * Asks the GStreamer registry which element factories exist and filters name lists by the answer,
 * keeping order and duplicates; GStreamer must be initialized first.
 */
#include "ElementAvailability.h"

#include <gst/gst.h>

namespace mavo::video {

bool elementFactoryExists(const char* name)
{
    if (!name || !*name)
        return false;
    // The lookup returns a reference, which g_autoptr releases.
    g_autoptr(GstElementFactory) factory = gst_element_factory_find(name);
    return factory != nullptr;
}

bool elementFactoryExists(const QString& name)
{
    return elementFactoryExists(name.toUtf8().constData());
}

QStringList installedElements(const QStringList& names)
{
    QStringList found;
    for (const QString& name : names) {
        if (elementFactoryExists(name))
            found << name;
    }
    return found;
}

} // namespace mavo::video
