/*
 * Picks between two compile-time strings, so a call allocates nothing.
 */
#include "FlagText.h"

namespace mavo::base {

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace mavo::base
