#pragma once

#include <QCoreApplication>
#include <QString>

namespace mavo::app {

// A user-facing status text kept by its Korean source, so that it can be
// shown again in another language after a language change.
class RegistryStatusText
{
public:
    explicit RegistryStatusText(const char* source, const char* context = "QObject")
        : m_source(source), m_context(context)
    {
    }

    RegistryStatusText arg(int number) const { return arg(QString::number(number)); }
    RegistryStatusText arg(const QString& argument) const
    {
        RegistryStatusText copy = *this;
        copy.m_argument = argument;
        copy.m_hasArgument = true;
        return copy;
    }

    QString text() const
    {
        const QString translated = QCoreApplication::translate(m_context, m_source);
        return m_hasArgument ? translated.arg(m_argument) : translated;
    }

private:
    const char* m_source;
    const char* m_context;
    QString m_argument;
    bool m_hasArgument = false;
};

} // namespace mavo::app
