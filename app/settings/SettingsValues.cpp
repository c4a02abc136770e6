/*
 * Turns loosely written settings text into the few values the program stores, and converts between
 * layout modes, slot numbers and slot ids. The normalisers trim and fold case, then fall back to a
 * default for text they do not recognise, so they have no error result. The slot helpers go
 * through normalizeLayoutMode, which keeps a mode and its slot list in step. No state is kept
 * here; only keptFolderPath looks at the file system.
 */
#include "settings/SettingsValues.h"

#include "settings/ShownCameraLimit.h"

#include <QDir>
#include <QFileInfo>

namespace mavo::app {

QString normalizeLanguage(const QString& code)
{
    const QString t = code.trimmed().toLower();
    if (t.startsWith(QLatin1String("en")))
        return QStringLiteral("en");
    if (t.startsWith(QLatin1String("ja")))
        return QStringLiteral("ja");
    return QStringLiteral("ko");
}

QStringList availableLanguageCodes()
{
    return {QStringLiteral("ko"), QStringLiteral("en"), QStringLiteral("ja")};
}

QString normalizeLayoutMode(const QString& mode)
{
    const QString t = mode.trimmed().toLower();
    // The four-way spellings land on "dual" too: " Quad " becomes "quad", then "dual", which gives
    // two slots.
    for (const char* dual : {"dual", "2", "1x2", "quad", "4", "2x2"}) {
        if (t == QLatin1String(dual))
            return QStringLiteral("dual");
    }
    return QStringLiteral("single");
}

QString normalizeLastRegisterModel(const QString& model)
{
    const QString t = model.trimmed().toUpper();
    if (t == QLatin1String("RKA510"))
        return QStringLiteral("RKA510");
    if (t == QLatin1String("RL9+") || t == QLatin1String("RL9"))
        return QStringLiteral("RL9+");
    return QStringLiteral("RKA310");
}

QString normalizeConnectionType(const QString& type)
{
    if (type.trimmed().toLower() == QLatin1String("wireless"))
        return QStringLiteral("wireless");
    return QStringLiteral("wired");
}

SlotRecord makeSlotRecord(const QString& slotId, const QString& registeredCameraId)
{
    return {{QStringLiteral("slotId"), slotId},
            {QStringLiteral("registeredCameraId"),
             registeredCameraId.isNull() ? QString(QLatin1String("")) : registeredCameraId}};
}

QVariantList slotListForLayoutMode(const QString& mode)
{
    const int count = layoutModeIntFor(mode);
    QVariantList slots;
    for (int slot = 1; slot <= count; ++slot)
        slots.append(makeSlotRecord(slotIdForNumber(slot), QString()));
    return slots;
}

int layoutModeIntFor(const QString& mode)
{
    // The larger result must equal kMaxShownCameras, the bound isSlotNumber checks. With 3 here,
    // slotListForLayoutMode would build a "slot-3" that shownSlotNumberOfId reads as 0.
    return normalizeLayoutMode(mode) == QLatin1String("dual") ? 2 : 1;
}

int slotNumberOfId(const QString& slotId)
{
    // An id of five characters or fewer leaves nothing to parse, and toInt() then gives 0.
    return slotId.mid(5).toInt();
}

bool isSlotNumber(int slot)
{
    return slot >= 1 && slot <= kMaxShownCameras;
}

int shownSlotNumberOfId(const QString& slotId)
{
    const int number = slotNumberOfId(slotId);
    return isSlotNumber(number) ? number : 0;
}

QString slotIdForNumber(int slot)
{
    return QStringLiteral("slot-%1").arg(slot);
}

// The blank comparison comes first, so the disk is asked only about paths that trimming would
// change.
QString keptFolderPath(const QString& value)
{
    // A leading ':' would send QFileInfo to Qt's resources.
    if (value != value.trimmed() && !value.startsWith(QLatin1Char(':')) && QDir::isAbsolutePath(value)
        && QFileInfo(value).isDir())
        return value;
    return value.trimmed();
}

} // namespace mavo::app
