#pragma once

#include "shell/ResolvedFontSet.h"
#include "shell/Sha256.h"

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

// The bytes of one asset as read, with their SHA-256 when a worker has
// computed it already (see StartupDigests); an empty digest is computed by
// the check itself.
struct FontAssetBytes
{
    QByteArray data;
    QString sha256;
};

using FontProgress = std::function<void()>;

ResolvedFontSet bootstrapResourceFonts(const FontProgress& progress = {});
// The same for other files than the embedded ones. The bytes and digests
// come from the process's StartupDigests when it holds the file.
ResolvedFontSet bootstrapFonts(const FontAssets& assets, const FontProgress& progress = {});

// The resolution from data already read (the bootstrap's second half).
ResolvedFontSet resolveFontSet(const FontAssets& assets, const FontAssetBytes& ko, const FontAssetBytes& en,
                               const FontAssetBytes& ja, const FontAssetBytes& jaRescue,
                               const FontProgress& progress = {});
ResolvedFontSet resolveFontSet(const FontAssets& assets, const QByteArray& koData, const QByteArray& enData,
                               const QByteArray& jaData, const QByteArray& jaRescueData,
                               const FontProgress& progress = {});

FontAssetLoadResult loadFontAsset(const FontAssetBytes& bytes, const QString& language, const QString& role,
                                  const QString& resource, const QString& expectedFamily,
                                  const QString& expectedSha256);
FontAssetLoadResult loadFontAsset(const QByteArray& data, const QString& language, const QString& role,
                                  const QString& resource, const QString& expectedFamily,
                                  const QString& expectedSha256);

bool isFontSetUsable(const ResolvedFontSet& set);

} // namespace mavo::app
