#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <optional>

// SHA-256 through OpenSSL's libcrypto, which uses the processor's hashing
// instructions where there are any: several times faster than Qt's portable
// implementation, which matters for the some hundred megabytes that every
// start checks.
namespace mavo::app {

// 64 lower-case hexadecimal digits.
QString sha256Hex(const QByteArray& data);

// The digest of a file's whole content; empty when it cannot be opened or
// read, or when `cancelled` was set before the end (checked between chunks).
std::optional<QString> sha256HexOfFile(const QString& path, const std::atomic_bool* cancelled = nullptr);

} // namespace mavo::app
