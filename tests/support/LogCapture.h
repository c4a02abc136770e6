#pragma once

#include <QMutex>
#include <QRegularExpression>
#include <QStringList>

// Collects every Qt message of the process (any thread) while it lives, and
// still passes them on to the previous handler.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();

    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines() const;
    QStringList matching(const QRegularExpression& pattern) const;
    int count(const QRegularExpression& pattern) const { return int(matching(pattern).size()); }
    // Processes events until a line matches; returns it, or an empty string.
    QString waitFor(const QRegularExpression& pattern, int timeoutMs);
    void clear();
};
