/*
 * Decides when a reconnect dialog may open, from the handled keys, the open mark and the
 * suspension. Both kinds of prompt set the open mark and acknowledge clears it, so each granted
 * prompt needs an acknowledge before the next.
 */
#include "manager/reconnect/WiredReconnectPrompts.h"

#include <QVariantMap>

namespace mavo::app {
namespace {

QString occurrenceKeyOf(const QVariant& candidate)
{
    return candidate.toMap().value(QStringLiteral("occurrenceKey")).toString().trimmed();
}

} // namespace

void WiredReconnectPrompts::keepOnlyOccurrences(const QStringList& currentOccurrenceKeys)
{
    const QSet<QString> current(currentOccurrenceKeys.cbegin(), currentOccurrenceKeys.cend());
    m_handled.intersect(current);
}

void WiredReconnectPrompts::markHandled(const QVariantList& candidates)
{
    for (const QVariant& candidate : candidates) {
        const QString key = occurrenceKeyOf(candidate);
        if (!key.isEmpty())
            m_handled.insert(key);
    }
}

QString WiredReconnectPrompts::autoPrompt(const QVariantList& candidates)
{
    // Nothing is marked while suspended, so these devices can still prompt at the first call after
    // resuming.
    if (candidates.isEmpty() || m_autoPromptSuspended)
        return {};
    if (m_dialogOpen) {
        // Arrivals while the dialog is open are absorbed without a prompt of their own.
        markHandled(candidates);
        return {};
    }
    for (const QVariant& candidate : candidates) {
        const QString key = occurrenceKeyOf(candidate);
        if (key.isEmpty() || m_handled.contains(key))
            continue;
        // One new device settles the whole list: with A handled and A, B, C listed, B is returned
        // and C is marked too, so C gets no second dialog.
        markHandled(candidates);
        m_dialogOpen = true;
        return key;
    }
    return {};
}

bool WiredReconnectPrompts::manualPrompt(const QVariantList& candidates)
{
    // Handled keys are ignored, so the user can reopen the dialog for devices already dismissed.
    if (candidates.isEmpty() || m_dialogOpen)
        return false;
    m_dialogOpen = true;
    return true;
}

void WiredReconnectPrompts::acknowledge(const QVariantList& candidates)
{
    markHandled(candidates);
    m_dialogOpen = false;
}

void WiredReconnectPrompts::cancelOccurrence(const QString& occurrenceKey, const QVariantList& candidates)
{
    const QString key = occurrenceKey.trimmed();
    if (key.isEmpty())
        markHandled(candidates);
    else
        m_handled.insert(key);
}

QString wiredReconnectAutoPromptLogLine(const QString& occurrenceKey)
{
    return QStringLiteral("wired-reconnect-auto-prompt occurrenceKey=%1").arg(occurrenceKey);
}

QString wiredReconnectManualPromptLogLine()
{
    return QStringLiteral("wired-reconnect-manual-prompt");
}

} // namespace mavo::app
