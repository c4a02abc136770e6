#pragma once

#include <QString>
#include <QStringList>

// Whether GStreamer's registry has an element factory: the one question the
// preview, the recording branch and the platform report all ask. Any thread
// after gst_init.
namespace mavo::video {

// False for a null or empty name.
bool elementFactoryExists(const char* name);
bool elementFactoryExists(const QString& name);

// The names whose factory exists, in the order given.
QStringList installedElements(const QStringList& names);

} // namespace mavo::video
