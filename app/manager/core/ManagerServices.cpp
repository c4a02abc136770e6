/*
 * Looks up a registration's slot in the layout, checking the guarded pointer on each call.
 */
#include "manager/core/ManagerServices.h"
#include "registry/SlotLayoutController.h"

namespace mavo::app {

int ManagerServices::slotNumberOf(const QString& registeredCameraId) const
{
    return layout ? layout->slotNumberOf(registeredCameraId) : 0;
}

} // namespace mavo::app
