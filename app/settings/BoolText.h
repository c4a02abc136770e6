#pragma once

#include "FlagText.h"

// The services name the spelling of a flag as their own; it is defined below
// the video layer, which writes it in its log lines too.
namespace mavo::app {

using mavo::base::boolText;

} // namespace mavo::app
