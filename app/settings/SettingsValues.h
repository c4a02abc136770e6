#pragma once

#include "settings/SettingsRecords.h"

#include <QString>
#include <QStringList>

// Normalisers and slot-list helpers of the stored settings.
namespace mavo::app {

inline constexpr int kSettingsVersion = 11;

// "ko", "en" or "ja": a code starting with "en" or "ja" picks that language,
// anything else Korean, the language of the source texts.
QString normalizeLanguage(const QString& code);
QStringList availableLanguageCodes();
// "single" or "dual".
QString normalizeLayoutMode(const QString& mode);
// "RKA310", "RKA510" or "RL9+"; never empty.
QString normalizeLastRegisterModel(const QString& model);
// "wired" or "wireless".
QString normalizeConnectionType(const QString& type);

SlotRecord makeSlotRecord(const QString& slotId, const QString& registeredCameraId);
// "slot-1" for every mode but "dual", which has "slot-1" and "slot-2".
QVariantList slotListForLayoutMode(const QString& mode);
int layoutModeIntFor(const QString& mode);
// The number after "slot-" (any five leading characters); 0 when there is none.
int slotNumberOfId(const QString& slotId);
QString slotIdForNumber(int slot);

// Where the recording preferences a camera's settings show and change are
// kept: a registered camera's own, else a slot's (any number above 0), else
// the global ones (those of the selected slot).
enum class RecordingPrefsLayer { Camera, Slot, Global };
RecordingPrefsLayer recordingPrefsLayerFor(const QString& registeredCameraId, int slotIndex);

} // namespace mavo::app
