/*
 * Spells a flag as the word "true" or "false".
 */
#include "settings/BoolText.h"

namespace mavo::app {

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace mavo::app
