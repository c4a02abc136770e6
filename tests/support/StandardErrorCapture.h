#pragma once

#include <QByteArray>
#include <QTemporaryFile>

// Sends everything the process writes to its standard error (file
// descriptor 2, so also what libraries print there on any thread) into a
// temporary file while it lives. On destruction the real standard error is
// put back and handed what was caught, so nothing is lost from the test log.
class StandardErrorCapture
{
public:
    StandardErrorCapture();
    ~StandardErrorCapture();

    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    bool isActive() const { return m_saved >= 0; }
    QByteArray text() const;
    int count(const QByteArray& needle) const { return int(text().count(needle)); }

private:
    QTemporaryFile m_file;
    int m_saved = -1;
};
