/*
 * Makes pipelines and elements, and releases the elements that never reached a bin. createElements
 * records its progress in the caller's list, so after a failure that list can go to
 * dropUnaddedElements as it is.
 */
#include "GstElementHelpers.h"

namespace mavo::video {

GstObjectRef<GstElement> makePipeline(const char* name)
{
    GstElement* pipeline = gst_pipeline_new(name);
    // Sinking turns the floating reference into the full one that adopt takes over without adding
    // another.
    if (pipeline)
        gst_object_ref_sink(pipeline);
    return GstObjectRef<GstElement>::adopt(pipeline);
}

GstElement* createElement(const char* factory, const char* name, QString* error)
{
    GstElement* element = gst_element_factory_make(factory, name);
    if (!element && error)
        *error = QStringLiteral("Failed to create element '%1'").arg(QString::fromLatin1(factory));
    return element;
}

// The caller's out needs room for one pointer per recipe; after a failure the slots from the
// failed one on keep their old values.
bool createElements(std::initializer_list<ElementRecipe> recipes, GstElement** out, std::vector<GstElement*>& created,
                    QString* error)
{
    int index = 0;
    for (const ElementRecipe& recipe : recipes) {
        GstElement* element = createElement(recipe.first, recipe.second, error);
        if (!element)
            return false;
        out[index++] = element;
        created.push_back(element);
    }
    return true;
}

void dropUnaddedElements(std::initializer_list<GstElement*> elements)
{
    for (GstElement* element : elements) {
        // g_autoptr drops the sunk reference at the end of this statement.
        if (element)
            g_autoptr(GstElement) unused = static_cast<GstElement*>(gst_object_ref_sink(element));
    }
}

void dropUnaddedElements(std::vector<GstElement*>& elements)
{
    for (GstElement* element : elements) {
        if (element)
            g_autoptr(GstElement) unused = static_cast<GstElement*>(gst_object_ref_sink(element));
    }
    elements.clear();
}

void removeStaticPadProbe(GstElement* element, const char* padName, gulong& id)
{
    if (element && id) {
        g_autoptr(GstPad) pad = gst_element_get_static_pad(element, padName);
        if (pad)
            gst_pad_remove_probe(pad, id);
    }
    // Zeroed even when the element or pad is gone, so a second call does nothing.
    id = 0;
}

} // namespace mavo::video
