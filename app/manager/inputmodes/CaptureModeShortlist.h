#pragma once

#include "settings/RecordingPresets.h"

#include <QList>
#include <QtGlobal>

namespace mavo::app {

// The capture-format order (larger area, then higher rate, then pixel format
// ascending) made total: of two sizes with the same area the wider one first.
bool captureModeSortsBefore(const CaptureMode& a, const CaptureMode& b);

// The first modes in the capture-format order among all that are offered to
// it, kept while a device's modes are enumerated, so that a caps list of any
// length costs no more memory than the rows it gives. Equal modes (pixel
// format, size and rate) count once, verified when any of them is. What is
// kept does not depend on the order of the offers.
class CaptureModeShortlist
{
public:
    explicit CaptureModeShortlist(int capacity);

    // False when the list is full and the mode sorts after every kept one;
    // every mode that sorts after it is then refused as well, now and later.
    bool offer(const CaptureMode& mode);
    // In the capture-format order.
    const QList<CaptureMode>& modes() const { return m_modes; }
    // How many modes were offered, refused ones included.
    qint64 offered() const { return m_offered; }

private:
    int m_capacity;
    QList<CaptureMode> m_modes;
    qint64 m_offered = 0;
};

} // namespace mavo::app
