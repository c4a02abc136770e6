/*
 * A lookup outside the stored context returns a null QString, so Qt asks the next translator;
 * inside it, "Open" in "Main" becomes "[Main] Open".
 */
#include "ContextMarkTranslator.h"

ContextMarkTranslator::ContextMarkTranslator(const QString& context, QObject* parent)
    : QTranslator(parent)
    , m_context(context.toUtf8())
{
}

QString ContextMarkTranslator::translate(const char* context, const char* sourceText, const char*, int) const
{
    if (!context || !sourceText || m_context != context)
        return QString();
    return QStringLiteral("[%1] %2").arg(QString::fromUtf8(m_context), QString::fromUtf8(sourceText));
}
