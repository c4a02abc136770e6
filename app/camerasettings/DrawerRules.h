#pragma once

#include <QString>
#include <QStringList>

// What the settings drawer shows of the camera settings service.
namespace mavo::app {

// The passing steps of a wireless save, network name change or restart,
// given by their untranslated source text: the drawer's status line leaves
// them out.
bool isStatusHiddenInDrawer(const QString& statusSource);

// The camera's model as the drawer names it: the first of the reported
// models (the live row's, the registration's, the recording's) that is not
// empty or "unknown", else the settings service's own; a known model in its
// one spelling, any other text as it came.
QString drawerCameraModel(const QStringList& reported, const QString& serviceModel);

} // namespace mavo::app
