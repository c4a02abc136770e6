#pragma once

#include <QString>
#include <QTranslator>

// A catalogue that answers for one translation context only, with the
// context's name in brackets before the source text. Installed above the
// program's catalogue, it shows on screen which context each text was
// looked up in; texts of other contexts fall through to the catalogues
// below it.
class ContextMarkTranslator : public QTranslator
{
    Q_OBJECT

public:
    explicit ContextMarkTranslator(const QString& context, QObject* parent = nullptr);

    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }

private:
    QByteArray m_context;
};
