#pragma once

#include "camerasettings/WiredImageSettings.h"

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
// keys it names. The orientation register takes all three switches at once,
// so a switch the request does not name keeps the current value, else the one
// last sent to this camera; only a switch never known goes out as 0.
WiredWritePlan parseRequestedImageSettings(const QVariantMap& requested, const QVariantMap& current,
                                           const QVariantMap& lastSent = {});
// The switches of the plan's orientation write that were known rather than
// defaulted (requested, current or last sent), with the plan's values; empty
// when the plan leaves that register alone. Worth remembering as sent: the
// camera now holds them whatever the request named.
QVariantMap knownSwitchesSent(const WiredWritePlan& plan, const QVariantMap& requested, const QVariantMap& current,
                              const QVariantMap& lastSent = {});
// The plan for a whole draft against the values believed current: only what
// differs, with all five values of the draft. Focus alone is written without
// the save command.
WiredWritePlan buildWiredWritePlan(const WiredImageSettings& requested, const QVariantMap& current);
// The plan a draft is written by: what differs, else, when nothing does, the
// whole image with the save command, so applying a draft always writes.
WiredWritePlan planWiredDraft(const WiredImageSettings& requested, const QVariantMap& current);
// The image a draft's plan leaves on the camera: the five values it carries.
WiredImageSettings plannedImage(const WiredWritePlan& plan);

} // namespace mavo::app
