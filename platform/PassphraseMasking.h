#pragma once

#include <QString>
#include <QStringList>

// NetworkManager's error texts sometimes quote a settings value back, and not
// always as typed: a value can come back escaped the way C, JSON or GLib's
// GVariant printer write strings. These pure functions find the pass phrase
// in each of those forms so that no log line carries it.
namespace mavo::platform {

// The pass phrase as it reads in an error text: as typed; escaped for a C or
// JSON string in double quotes (\" \\ \n \t ..., other control characters as
// \u00XX), with every character beyond ASCII as \uXXXX as well; as Python's
// repr writes it in either quote (that quote and \\ escaped, control
// characters as \xNN); as g_variant_print writes it (single quotes unless the
// text holds one, that quote and the backslash escaped, unprintable
// characters as \n ... or \uXXXX); and as g_strescape writes it (control
// characters and every byte beyond ASCII as octal \NNN). Hexadecimal digits
// come in both letter cases. Longest first, without repeats; empty for an
// empty pass phrase.
QStringList passphraseTextForms(const QString& passphrase);

// The text with every form of the pass phrase replaced by "***".
QString maskPassphrase(QString text, const QString& passphrase);

} // namespace mavo::platform
