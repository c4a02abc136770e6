#pragma once

#include "ElementAvailability.h"
#include "GstObjectRef.h"

#include <QString>

#include <gst/gst.h>

#include <initializer_list>
#include <utility>
#include <vector>

// Element making and unmaking shared by the preview pipelines and the
// recording branch. GUI thread (the builders' thread).
namespace mavo::video {

using ElementRecipe = std::pair<const char*, const char*>; // factory, element name

// A new pipeline under that name, its floating reference taken over by the
// holder; empty when none can be made.
GstObjectRef<GstElement> makePipeline(const char* name);

// An element of that factory under that name; null with "Failed to create
// element '<factory>'" in *error when the factory is missing.
GstElement* createElement(const char* factory, const char* name, QString* error);

// Makes the elements in order into out[] and appends each to `created`;
// stops at the first one that cannot be made and returns false.
bool createElements(std::initializer_list<ElementRecipe> recipes, GstElement** out, std::vector<GstElement*>& created,
                    QString* error);

// Elements never added to a bin still carry their floating reference: it is
// sunk first, so that it can be dropped. Null entries are skipped.
void dropUnaddedElements(std::initializer_list<GstElement*> elements);
void dropUnaddedElements(std::vector<GstElement*>& elements); // and clears the list

// Removes probe `id` from the element's static pad (when both are there) and zeroes `id`.
void removeStaticPadProbe(GstElement* element, const char* padName, gulong& id);

} // namespace mavo::video
