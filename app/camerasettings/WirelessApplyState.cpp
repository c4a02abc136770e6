/*
 * Holds the state, message and pending value of one change and tells listeners through a single
 * signal. A message set from a catalogue source keeps that source and its arguments, so it can be
 * rendered again later; plain text drops them and stays as it was given.
 */
#include "camerasettings/WirelessApplyState.h"

#include "camerasettings/CameraSettingsLog.h"

namespace mavo::app {

WirelessApplyState::WirelessApplyState(QObject* parent)
    : QObject(parent)
{
}

void WirelessApplyState::setApplying(bool applying)
{
    if (m_applying == applying)
        return;
    m_applying = applying;
    Q_EMIT changed();
}

void WirelessApplyState::begin(const QVariant& pending, const char* source)
{
    // Must come before the new value is stored, since clear() also empties m_pending.
    clear();
    m_pending = pending;
    setApplying(true);
    setResult(QStringLiteral("applying"), source);
}

void WirelessApplyState::end()
{
    setApplying(false);
    // Dropped after setApplying() has signalled, so a directly connected slot can still read the
    // value. Callers that need it later must copy it before end().
    m_pending = QVariant();
}

void WirelessApplyState::setResult(const QString& state, const char* source, const QStringList& args)
{
    m_messageSource = QString::fromUtf8(source);
    m_messageArgs = args;
    m_state = state;
    refreshMessage();
}

void WirelessApplyState::setText(const QString& state, const QString& text)
{
    m_messageSource.clear();
    m_messageArgs.clear();
    if (m_state == state && m_message == text)
        return;
    m_state = state;
    m_message = text;
    Q_EMIT changed();
}

void WirelessApplyState::refreshMessage()
{
    if (m_messageSource.isEmpty())
        return;
    const QString text = renderCameraSettingsText(m_messageSource, m_messageArgs, false);
    if (text == m_message && !m_state.isEmpty())
        return;
    m_message = text;
    Q_EMIT changed();
}

void WirelessApplyState::clear()
{
    m_pending = QVariant();
    setApplying(false);
    m_messageSource.clear();
    m_messageArgs.clear();
    if (m_state.isEmpty() && m_message.isEmpty())
        return;
    m_state.clear();
    m_message.clear();
    Q_EMIT changed();
}

} // namespace mavo::app
