#pragma once

#include "settings/RecordingPrefsLayers.h"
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
// The number written after a slot id's first five characters ("slot-"), as
// stored, also when no slot has it ("slot-7" is 7); 0 when there is none.
// Every reading of a slot id goes through here, so a stored id reads alike
// wherever it is read.
int slotNumberOfId(const QString& slotId);
// A number the layout has a slot for (1 or 2).
bool isSlotNumber(int slot);
// The layout slot an id names: slotNumberOfId when that is a slot number,
// else 0 ("slot-7" and "slot-x" name none).
int shownSlotNumberOfId(const QString& slotId);
QString slotIdForNumber(int slot);

// A folder path as the settings keep it: as written when it names a folder
// that is there (a folder picked in a dialog may end in a blank), else
// trimmed as typed text.
QString keptFolderPath(const QString& value);

} // namespace mavo::app
