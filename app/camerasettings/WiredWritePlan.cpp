/*
 * Decides which registers a wired write touches and with which values, without talking to the
 * camera. A partial request picks registers by the keys it holds, a whole draft by comparing its
 * values with those believed current, and both fill the same kind of plan. Looking up the switches
 * worth remembering repeats the merge used while parsing, so both steps agree on what was known.
 */
#include "camerasettings/WiredWritePlan.h"

#include "camerasettings/ImageSettings.h"

#include <algorithm>

namespace mavo::app {

namespace {

const QString kFlip = QStringLiteral("flip");
const QString kMirror = QStringLiteral("mirror");
const QString kFocus = QStringLiteral("focus");

// The current values with the switches they lack taken from the last send.
QVariantMap knownSwitches(const QVariantMap& current, const QVariantMap& lastSent)
{
    QVariantMap known = current;
    normalizeImageSettings(known);
    for (const QString& key : {kFlip, kMirror, kFocus})
        fillMissingSwitchSetting(known, lastSent, key);
    return known;
}

} // namespace

WiredWritePlan parseRequestedImageSettings(const QVariantMap& requested, const QVariantMap& currentValues,
                                           const QVariantMap& lastSent)
{
    const QVariantMap current = knownSwitches(currentValues, lastSent);
    WiredWritePlan plan;
    const QString shading = QStringLiteral("shading");
    const QString sense = QStringLiteral("sense");
    const QString& flip = kFlip;
    const QString& mirror = kMirror;
    const QString& focus = kFocus;
    if (requested.contains(shading)) {
        plan.writeShading = true;
        plan.shading = std::clamp(requested.value(shading).toInt(), 0, kShadingMax);
    }
    if (requested.contains(sense)) {
        plan.writeSense = true;
        plan.sense = std::clamp(requested.value(sense).toInt(), 0, kSenseMax);
    }
    // One named switch is enough to write the shared register, so the other two must be given
    // values as well, or the write would reset them.
    if (requested.contains(flip) || requested.contains(mirror) || requested.contains(focus)) {
        plan.writeFlags = true;
        plan.flip = switchSettingValue(requested, current, flip);
        plan.mirror = switchSettingValue(requested, current, mirror);
        plan.focus = switchSettingValue(requested, current, focus);
    }
    // Focus is absent from this test: a request naming only focus sets writeFlags but not
    // sendSave, while flip together with focus sets both.
    plan.sendSave = requested.contains(shading) || requested.contains(sense) || requested.contains(flip)
                    || requested.contains(mirror);
    return plan;
}

QVariantMap knownSwitchesSent(const WiredWritePlan& plan, const QVariantMap& requested, const QVariantMap& current,
                              const QVariantMap& lastSent)
{
    QVariantMap sent;
    if (!plan.writeFlags)
        return sent;
    const QVariantMap known = knownSwitches(current, lastSent);
    const std::pair<const QString&, int> values[] = {{kFlip, plan.flip}, {kMirror, plan.mirror}, {kFocus, plan.focus}};
    for (const auto& [key, value] : values) {
        // A switch neither requested nor known went out as a default 0; skipping it keeps that 0
        // from being remembered as a real setting.
        if (requested.contains(key) || hasSetImageValue(known, key))
            sent.insert(key, value);
    }
    return sent;
}

WiredWritePlan buildWiredWritePlan(const WiredImageSettings& requested, const QVariantMap& current)
{
    WiredWritePlan plan;
    // All five values are copied even if their register stays untouched, because planWiredDraft
    // and plannedImage take them from the plan.
    plan.shading = requested.shading;
    plan.sense = requested.sense;
    plan.mirror = requested.mirror;
    plan.flip = requested.flip;
    plan.focus = requested.focus;

    const bool flipChanged = !switchSettingUnchanged(current, plan.flip, kFlip);
    const bool mirrorChanged = !switchSettingUnchanged(current, plan.mirror, kMirror);
    const bool focusChanged = !switchSettingUnchanged(current, plan.focus, kFocus);
    const bool shadingChanged = !levelSettingUnchanged(current, plan.shading, QStringLiteral("shading"), 0, kShadingMax);
    const bool senseChanged = !levelSettingUnchanged(current, plan.sense, QStringLiteral("sense"), 0, kSenseMax);

    plan.writeShading = shadingChanged;
    plan.writeSense = senseChanged;
    plan.writeFlags = flipChanged || mirrorChanged || focusChanged;
    plan.sendSave = shadingChanged || senseChanged || flipChanged || mirrorChanged;
    return plan;
}

WiredWritePlan planWiredDraft(const WiredImageSettings& requested, const QVariantMap& current)
{
    WiredWritePlan plan = buildWiredWritePlan(requested, current);
    // The values are already in the plan, so raising the four flags is enough to send the whole
    // image.
    if (!plan.writesAnyRegister())
        plan.writeShading = plan.writeSense = plan.writeFlags = plan.sendSave = true;
    return plan;
}

WiredImageSettings plannedImage(const WiredWritePlan& plan)
{
    // The initialiser follows the declaration order of WiredImageSettings; all five are int, so
    // swapped entries would still compile.
    return WiredImageSettings{plan.flip, plan.mirror, plan.focus, plan.shading, plan.sense};
}

} // namespace mavo::app
