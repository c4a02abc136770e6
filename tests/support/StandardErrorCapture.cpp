/*
 * Swaps file descriptor 2 for a temporary file and keeps a duplicate of the old one to restore and
 * replay into.
 */
#include "StandardErrorCapture.h"

#include <QFile>

#include <cstdio>
#include <unistd.h>

StandardErrorCapture::StandardErrorCapture()
{
    if (!m_file.open())
        return;
    // Text buffered before the capture must still reach the real standard error.
    std::fflush(stderr);
    m_saved = ::dup(STDERR_FILENO);
    if (m_saved >= 0 && ::dup2(m_file.handle(), STDERR_FILENO) < 0) {
        ::close(m_saved);
        m_saved = -1;
    }
}

StandardErrorCapture::~StandardErrorCapture()
{
    if (m_saved < 0)
        return;
    // Read first, because text() flushes stderr, which must still point at the file.
    const QByteArray caught = text();
    ::dup2(m_saved, STDERR_FILENO);
    ::close(m_saved);
    // write() may take only part of the bytes, so the rest is retried.
    for (qsizetype written = 0; written < caught.size();) {
        const ssize_t n = ::write(STDERR_FILENO, caught.constData() + written, size_t(caught.size() - written));
        if (n <= 0)
            break;
        written += n;
    }
}

QByteArray StandardErrorCapture::text() const
{
    std::fflush(stderr);
    // A second description of the file, so that reading does not move the
    // offset the writers share.
    QFile file(m_file.fileName());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
