/*
 * Keeps the source text and its arguments beside the finished line, so that refresh can build it
 * again in the language now set; changed is emitted only when the resulting text differs.
 */
#include "manager/core/StatusLine.h"

#include "manager/ManagerText.h"
#include "manager/core/TransientStatusTexts.h"

#include <QCoreApplication>

namespace mavo::app {

StatusLine::StatusLine(QObject* parent)
    : QObject(parent)
{
}

void StatusLine::show(const char* source, const QStringList& args)
{
    m_kind = Kind::Translatable;
    m_source = QString::fromUtf8(source);
    m_args = args;
    refresh();
}

void StatusLine::clearTransient()
{
    // Matches the untranslated source, so the language shown does not matter.
    if (m_kind != Kind::Translatable || !isTransientStatusText(m_source))
        return;
    m_kind = Kind::Empty;
    m_source.clear();
    m_args.clear();
    refresh();
}

void StatusLine::retranslate()
{
    if (m_kind == Kind::Translatable)
        refresh();
}

void StatusLine::refresh()
{
    // Stays empty for Kind::Empty, which is how clearTransient blanks the line.
    QString text;
    if (m_kind == Kind::Translatable) {
        // One pass, so that an error text or a name holding "%2" stays as it is.
        text = fillPlaceholders(QCoreApplication::translate(kCameraManagerContext, m_source.toUtf8().constData()),
                                m_args);
    }
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT changed();
}

} // namespace mavo::app
