#pragma once

#include <QVariantMap>

namespace mavo::app {

// Which registers one wired write touches, and with which values. The
// orientation register carries flip, mirror and focus at once.
struct WiredWritePlan
{
    bool writeShading = false; // 0x8011
    bool writeSense = false;   // 0x8012
    bool writeFlags = false;   // 0x8018
    bool sendSave = false;     // 0x801F
    int shading = 0;
    int sense = 0;
    int mirror = 0;
    int flip = 0;
    int focus = 0;

    bool writesAnyRegister() const { return writeShading || writeSense || writeFlags; }
};

// The plan for a partial request (already normalised): the registers of the
// keys it names; a switch it does not name keeps the current value.
WiredWritePlan parseRequestedImageSettings(const QVariantMap& requested, const QVariantMap& current);
// The plan for a whole draft against the values believed current: only what
// differs. Focus alone is written without the save command.
WiredWritePlan buildWiredWritePlan(const QVariantMap& requested, const QVariantMap& current);

} // namespace mavo::app
