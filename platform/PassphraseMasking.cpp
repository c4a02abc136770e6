#include "PassphraseMasking.h"

#include <algorithm>

namespace mavo::platform {
namespace {

enum class HexCase { Lower, Upper };

QString hexDigits(uint value, int width, HexCase hexCase)
{
    const QString digits = QString::number(value, 16).rightJustified(width, QLatin1Char('0'));
    return hexCase == HexCase::Upper ? digits.toUpper() : digits;
}

QString fromCodePoint(char32_t c)
{
    return QString::fromUcs4(&c, 1);
}

bool isControl(char32_t c)
{
    return c < 0x20 || c == 0x7f;
}

// \b \f \n \r \t, the escapes C and JSON share; an empty text for others.
QString sharedNamedEscape(char32_t c)
{
    switch (c) {
    case '\b': return QStringLiteral("\\b");
    case '\f': return QStringLiteral("\\f");
    case '\n': return QStringLiteral("\\n");
    case '\r': return QStringLiteral("\\r");
    case '\t': return QStringLiteral("\\t");
    default: return {};
    }
}

// One \uXXXX per UTF-16 unit, as JSON writes characters beyond the BMP.
QString utf16Escapes(char32_t c, HexCase hexCase)
{
    QString out;
    for (const QChar unit : fromCodePoint(c))
        out += QStringLiteral("\\u") + hexDigits(unit.unicode(), 4, hexCase);
    return out;
}

// A C or JSON string in double quotes; JSON leaves DEL as it is.
QString doubleQuotedEscape(const QList<uint>& codePoints, bool asciiOnly, HexCase hexCase)
{
    QString out;
    for (const char32_t c : codePoints) {
        if (c == '"' || c == '\\')
            out += QLatin1Char('\\') + fromCodePoint(c);
        else if (const QString named = sharedNamedEscape(c); !named.isEmpty())
            out += named;
        else if (c < 0x20 || (asciiOnly && c >= 0x80))
            out += utf16Escapes(c, hexCase);
        else
            out += fromCodePoint(c);
    }
    return out;
}

// A string as Python's repr writes it, or C with \x escapes: only the quote
// it is written in is escaped (repr takes double quotes for a text with a
// single quote and none of the other).
QString hexEscape(const QList<uint>& codePoints, char32_t quote, HexCase hexCase)
{
    QString out;
    for (const char32_t c : codePoints) {
        if (c == quote || c == '\\')
            out += QLatin1Char('\\') + fromCodePoint(c);
        else if (c == '\n' || c == '\r' || c == '\t')
            out += sharedNamedEscape(c);
        else if (isControl(c))
            out += QStringLiteral("\\x") + hexDigits(c, 2, hexCase);
        else
            out += fromCodePoint(c);
    }
    return out;
}

// g_unichar_isprint: everything but control, format, unassigned and
// surrogate code points.
bool gvariantPrintable(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_NotAssigned:
    case QChar::Other_Surrogate:
        return false;
    default:
        return true;
    }
}

// The inside of a string as g_variant_print writes it.
QString gvariantEscape(const QList<uint>& codePoints, HexCase hexCase)
{
    const char32_t quote = codePoints.contains(uint('\'')) ? '"' : '\'';
    QString out;
    for (const char32_t c : codePoints) {
        if (c == quote || c == '\\')
            out += QLatin1Char('\\');
        if (gvariantPrintable(c)) {
            out += fromCodePoint(c);
        } else if (const QString named = sharedNamedEscape(c); !named.isEmpty()) {
            out += named;
        } else if (c == '\a') {
            out += QStringLiteral("\\a");
        } else if (c == '\v') {
            out += QStringLiteral("\\v");
        } else if (c < 0x10000) {
            out += QStringLiteral("\\u") + hexDigits(c, 4, hexCase);
        } else {
            out += QStringLiteral("\\U") + hexDigits(c, 8, hexCase);
        }
    }
    return out;
}

// g_strescape: works on the UTF-8 bytes.
QString gstrescapeEscape(const QString& text)
{
    QString out;
    for (const char byte : text.toUtf8()) {
        const uchar b = uchar(byte);
        if (b == '\v')
            out += QStringLiteral("\\v");
        else if (const QString named = sharedNamedEscape(b); !named.isEmpty())
            out += named;
        else if (b == '\\' || b == '"')
            out += QStringLiteral("\\") + QLatin1Char(char(b));
        else if (b < 0x20 || b >= 0x7f)
            out += QLatin1Char('\\') + QString::number(b, 8).rightJustified(3, QLatin1Char('0'));
        else
            out += QLatin1Char(char(b));
    }
    return out;
}

} // namespace

QStringList passphraseTextForms(const QString& passphrase)
{
    if (passphrase.isEmpty())
        return {};
    const QList<uint> codePoints = passphrase.toUcs4();
    QStringList forms{passphrase, gstrescapeEscape(passphrase)};
    for (const HexCase hexCase : {HexCase::Lower, HexCase::Upper}) {
        forms << doubleQuotedEscape(codePoints, false, hexCase) << doubleQuotedEscape(codePoints, true, hexCase)
              << hexEscape(codePoints, '\'', hexCase) << hexEscape(codePoints, '"', hexCase)
              << gvariantEscape(codePoints, hexCase);
    }
    forms.removeDuplicates();
    // A longer form may hold a shorter one; replacing it first leaves no
    // remnant of the pass phrase around a replaced part.
    std::stable_sort(forms.begin(), forms.end(),
                     [](const QString& a, const QString& b) { return a.size() > b.size(); });
    return forms;
}

QString maskPassphrase(QString text, const QString& passphrase)
{
    for (const QString& form : passphraseTextForms(passphrase))
        text.replace(form, QStringLiteral("***"));
    return text;
}

} // namespace mavo::platform
