#pragma once

#include <QVariantMap>

namespace mavo::app {

// A wired camera's whole image as the settings drawer sends it, already
// normalised: the switches 0 or 1, the levels within their ranges. Made once
// where a draft comes in and handed down as it is, so nothing below it
// normalises again.
struct WiredImageSettings
{
    int flip = 0;
    int mirror = 0;
    int focus = 0;
    int shading = 0; // 0..9
    int sense = 0;   // 0..10

    // All five keys, as the maps of the settings memory and the audit line
    // hold them.
    QVariantMap toMap() const;

    bool operator==(const WiredImageSettings& other) const
    {
        return flip == other.flip && mirror == other.mirror && focus == other.focus && shading == other.shading
               && sense == other.sense;
    }
    bool operator!=(const WiredImageSettings& other) const { return !(*this == other); }
};

// Each switch 1 when its value as an integer is above 0, else 0; the levels
// bounded to their ranges; a missing key counts as 0.
WiredImageSettings normalizeWiredImageSettings(const QVariantMap& values);

} // namespace mavo::app
