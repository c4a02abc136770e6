#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace mavo::app {

// The manager's one-line status that QML shows as `statusMessage`: empty or
// a translatable source with its arguments, translated again when the
// language changes. Every concern that reports to the user writes it
// directly. GUI thread only.
class StatusLine : public QObject
{
    Q_OBJECT

public:
    enum class Kind {
        Empty,
        Translatable,
    };

    explicit StatusLine(QObject* parent = nullptr);

    QString text() const { return m_text; }

    // `source` is a text marked with QT_TRANSLATE_NOOP in the manager's
    // context; its placeholders are filled in one pass.
    void show(const char* source, const QStringList& args = {});
    // Empties the line when it shows a passing text (isTransientStatusText:
    // reconnecting, connected, restarting) and keeps any other.
    void clearTransient();
    void retranslate();

Q_SIGNALS:
    void changed();

private:
    void refresh();

    Kind m_kind = Kind::Empty;
    QString m_source;
    QStringList m_args;
    QString m_text;
};

} // namespace mavo::app
