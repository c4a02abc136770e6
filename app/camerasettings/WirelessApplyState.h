#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace mavo::app {

// The progress of one change a wireless camera is asked for (its network
// name or its channel): whether it is under way, its state ("applying",
// "success", "failed" or none), its message (a catalogue source with
// arguments shown as they are, or a text from outside) and the value asked
// for until the camera answers. GUI thread only.
class WirelessApplyState : public QObject
{
    Q_OBJECT

public:
    explicit WirelessApplyState(QObject* parent = nullptr);

    bool applying() const { return m_applying; }
    QString state() const { return m_state; }
    QString message() const { return m_message; }
    QVariant pending() const { return m_pending; }

    // A new attempt for a value: the earlier outcome is cleared.
    void begin(const QVariant& pending, const char* source);
    // The camera answered or failed: no longer applying, nothing pending.
    void end();
    void setResult(const QString& state, const char* source, const QStringList& args = {});
    void setText(const QString& state, const QString& text);
    void refreshMessage();
    void clear();

Q_SIGNALS:
    void changed();

private:
    void setApplying(bool applying);

    bool m_applying = false;
    QString m_state;
    QString m_message;
    QString m_messageSource;
    QStringList m_messageArgs;
    QVariant m_pending;
};

} // namespace mavo::app
