#pragma once

#include <QByteArray>
#include <QMutex>
#include <QRegularExpression>
#include <QStringList>

// Collects every Qt message of the process (any thread) while it lives, and
// still passes them on to the previous handler. Given a logging category, it
// sees only that category's messages.
class LogCapture
{
public:
    explicit LogCapture(const char* category = nullptr);
    ~LogCapture();

    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines() const;
    QStringList matching(const QRegularExpression& pattern) const;
    int count(const QRegularExpression& pattern) const { return int(matching(pattern).size()); }
    QStringList linesContaining(const QString& text) const { return lines().filter(text); }
    bool contains(const QString& text) const { return !linesContaining(text).isEmpty(); }
    // Processes events until a line matches; returns it, or an empty string.
    QString waitFor(const QRegularExpression& pattern, int timeoutMs);
    void clear();

private:
    QByteArray m_category;
};
