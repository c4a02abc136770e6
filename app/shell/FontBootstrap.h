#pragma once

#include "shell/ResolvedFontSet.h"

#include <QByteArray>
#include <QString>

#include <functional>

// Loads the embedded fonts from the resources, checks each against the family
// it must declare and its expected SHA-256, registers it and picks the family
// of each language (Japanese falls back to the rescue copy, then to the
// system's font).
namespace mavo::app {

struct FontAssetLoadResult
{
    QString registeredFamily;
    QString sha256;
    QString stage; // "", "qt-register", "family-mismatch" or "sha256"
};

// One embedded font: its resource and what it must be.
struct FontAsset
{
    QString resource;
    QString family;
    QString sha256;
};

// The four embedded fonts in the order they are read: Korean, English,
// Japanese primary, Japanese rescue.
struct FontAssets
{
    FontAsset ko;
    FontAsset en;
    FontAsset ja;
    FontAsset jaRescue;
};

// The program's own fonts, with the digests fixed when it was built.
FontAssets embeddedFontAssets();

using FontProgress = std::function<void()>;

ResolvedFontSet bootstrapResourceFonts(const FontProgress& progress = {});

// The resolution from data already read (the bootstrap's second half).
ResolvedFontSet resolveFontSet(const FontAssets& assets, const QByteArray& koData, const QByteArray& enData,
                               const QByteArray& jaData, const QByteArray& jaRescueData,
                               const FontProgress& progress = {});

FontAssetLoadResult loadFontAsset(const QByteArray& data, const QString& language, const QString& role,
                                  const QString& resource, const QString& expectedFamily,
                                  const QString& expectedSha256);

bool isFontSetUsable(const ResolvedFontSet& set);

QString sha256Hex(const QByteArray& data);

} // namespace mavo::app
