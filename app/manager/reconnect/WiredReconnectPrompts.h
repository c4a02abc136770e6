#pragma once

#include <QSet>
#include <QString>
#include <QVariantList>

// When the wired reconnect dialog is asked for: automatically once per
// occurrence (one stay of a device in the candidate list, named by its
// occurrence key), or on the user's request. Holds the handled occurrences,
// the open dialog and the suspension by the registration wizard. The caller
// (WiredReconnect) checks that a registry is attached before it asks
// anything here, and logs and emits dialogRequested when a prompt is due.
namespace mavo::app {

class WiredReconnectPrompts
{
public:
    // After a rebuild: only keys of current candidates stay handled, so a
    // device that leaves the list and comes back prompts again.
    void keepOnlyOccurrences(const QStringList& currentOccurrenceKeys);
    // Every current candidate's occurrence key (trimmed, when not empty) is handled.
    void markHandled(const QVariantList& candidates);

    // The automatic prompt after an applied discovery result: the occurrence
    // key to prompt for, or "" for none. Prompting marks every current
    // occurrence handled and opens the dialog; while the dialog is open the
    // current occurrences are only marked; while suspended nothing happens.
    QString autoPrompt(const QVariantList& candidates);
    // The user's request: true when the dialog opens (there are candidates
    // and it is not open yet); handled keys and the suspension play no part.
    bool manualPrompt(const QVariantList& candidates);

    // The dialog closes: every current occurrence is handled and the dialog is closed.
    void acknowledge(const QVariantList& candidates);
    // The key trimmed; empty: every current occurrence, else only that key
    // (pruned at the next rebuild when no candidate has it).
    void cancelOccurrence(const QString& occurrenceKey, const QVariantList& candidates);

    void suspendAutoPrompt() { m_autoPromptSuspended = true; }
    // Prompts nothing by itself; the next applied discovery result may.
    void resumeAutoPrompt() { m_autoPromptSuspended = false; }

    bool dialogOpen() const { return m_dialogOpen; }
    bool autoPromptSuspended() const { return m_autoPromptSuspended; }
    const QSet<QString>& handledOccurrences() const { return m_handled; }

private:
    QSet<QString> m_handled;
    bool m_dialogOpen = false;
    bool m_autoPromptSuspended = false;
};

// "wired-reconnect-auto-prompt occurrenceKey=%1".
QString wiredReconnectAutoPromptLogLine(const QString& occurrenceKey);
// "wired-reconnect-manual-prompt".
QString wiredReconnectManualPromptLogLine();

} // namespace mavo::app
