#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <initializer_list>

// Texts the camera manager produces: status texts kept by their Korean source
// (so they can be rendered again after a language change) and log lines
// written the way Qt's debug stream spaces its items.
namespace mavo::app {

inline constexpr char kCameraManagerContext[] = "mavo::app::CameraManager";

// "%1".."%9" replaced by the arguments in one pass, so that an argument that
// itself contains "%2" (a camera name, an error text) stays as it is.
inline QString fillPlaceholders(const QString& text, const QStringList& arguments)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('%') && i + 1 < text.size() && text.at(i + 1) >= QLatin1Char('1')
            && text.at(i + 1) <= QLatin1Char('9')) {
            const int index = text.at(i + 1).unicode() - '1';
            if (index < arguments.size()) {
                result += arguments.at(index);
                ++i;
                continue;
            }
        }
        result += c;
    }
    return result;
}

// A status text by its untranslated source in kCameraManagerContext and the
// arguments of its numbered placeholders. A null source means "no text".
struct ManagerStatusText
{
    const char* source = nullptr;
    QStringList arguments;

    bool isEmpty() const { return source == nullptr; }
    QString sourceText() const { return source ? QString::fromUtf8(source) : QString(); }
    // The source translated into the current language, its arguments filled in.
    QString text() const
    {
        if (!source)
            return {};
        return fillPlaceholders(QCoreApplication::translate(kCameraManagerContext, source), arguments);
    }
};

inline bool operator==(const ManagerStatusText& a, const ManagerStatusText& b)
{
    return a.sourceText() == b.sourceText() && a.arguments == b.arguments;
}

// The pieces of a log line, each followed by one blank except the last, as
// `qInfo().noquote() << a << b << ...` prints them; an empty piece still
// takes its blank, so "key=" followed by an empty value reads "key= ".
inline QString logPieces(std::initializer_list<QString> pieces)
{
    QString line;
    bool first = true;
    for (const QString& piece : pieces) {
        if (!first)
            line += QLatin1Char(' ');
        line += piece;
        first = false;
    }
    return line;
}

} // namespace mavo::app
