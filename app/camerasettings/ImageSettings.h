#pragma once

#include <QString>
#include <QVariantMap>

// The image settings of a camera as one map of integers: "flip", "mirror",
// "focus" (the switch keys; absent or below 0 means unset), "shading" (0..9)
// and "sense" (0..10). Values are read by their integer conversion, so true
// counts as 1 and a non-numeric text as 0.
namespace mavo::app {

using CameraImageSettingsRecord = QVariantMap;

inline constexpr int kShadingMax = 9;
inline constexpr int kSenseMax = 10;

// {"shading": 0, "sense": 0}: both levels at 0, the switches unset.
QVariantMap defaultImageSettings();

// Removes each switch key whose value is below 0.
void normalizeImageSettings(QVariantMap& record);
bool isCompleteImageSettings(const QVariantMap& record);
bool hasSetImageValue(const QVariantMap& record, const QString& key);
bool hasAnySwitchSetting(const QVariantMap& record);
bool isImageSettingOn(const QVariantMap& record, const QString& key);
// When the target has the key unset and the source has it set, the target
// takes it as 0 or 1.
void fillMissingSwitchSetting(QVariantMap& target, const QVariantMap& source, const QString& key);
// When the sent record has the key set, the stored record takes it as 0 or 1.
void copySwitchSettingIfSet(const QVariantMap& sent, QVariantMap& stored, const QString& key);
// The current record with every requested key written over it, normalised,
// levels clamped.
QVariantMap mergeImageSettings(const QVariantMap& current, const QVariantMap& requested);
bool switchSettingUnchanged(const QVariantMap& current, int planned, const QString& key);
bool levelSettingUnchanged(const QVariantMap& current, int planned, const QString& key, int low, int high);
// The requested value as 0/1, else the current one when set, else 0.
int switchSettingValue(const QVariantMap& requested, const QVariantMap& current, const QString& key);
// "flip=1 shading=3": the keys flip, mirror, focus, showgrid, shading, sense
// that hold a value of 0 or more.
QString formatImageSettingsForLog(const QVariantMap& record);

} // namespace mavo::app
