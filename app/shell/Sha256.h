#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <optional>

// SHA-256 with the processor's hashing instructions where it has them
// (x86's SHA extensions), else Qt's portable implementation. The
// instructions are several times faster than the portable code, which
// matters for the some hundred megabytes that every start checks, and
// using them directly spares the program OpenSSL's library, some
// megabytes of resident memory for one function.
namespace mavo::app {

// 64 lower-case hexadecimal digits.
QString sha256Hex(const QByteArray& data);

// The digest of a file's whole content; empty when it cannot be opened or
// read, or when `cancelled` was set before the end (checked between chunks).
std::optional<QString> sha256HexOfFile(const QString& path, const std::atomic_bool* cancelled = nullptr);

} // namespace mavo::app
