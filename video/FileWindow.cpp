/*
 * Serves small reads from one cached stretch of the file and refills it from the requested offset
 * on a miss.
 */
#include "FileWindow.h"

namespace mavo::video::mp4 {

QByteArray FileWindow::bytes(qint64 at, qint64 count)
{
    if (at < m_start || at + count > m_start + m_bytes.size()) {
        if (!m_file.seek(at))
            return {};
        m_start = at;
        // A count above the window size is still read in one go.
        m_bytes = m_file.read(qMax(count, kWindowBytes));
    }
    return m_bytes.mid(at - m_start, count);
}

} // namespace mavo::video::mp4
