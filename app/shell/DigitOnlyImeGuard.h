#pragma once

#include <QObject>
#include <QString>

namespace mavo::app {

// Keeps an input method's composed text out of fields that take only digits
// (serial numbers) or network-name characters (A-Z a-z 0-9 - _): validators
// see typed keys but never a composition, so the guard filters the committed
// text and cancels any composition.
class DigitOnlyImeGuard : public QObject
{
    Q_OBJECT

public:
    explicit DigitOnlyImeGuard(QObject* parent = nullptr);

    Q_INVOKABLE void install(QObject* item);
    Q_INVOKABLE void installWifiSsid(QObject* item);

    bool eventFilter(QObject* watched, QEvent* event) override;

    enum FilterOutcome { Unchanged = 0, Block = 1, Filtered = 2 };
    using AllowedCharacter = bool (*)(QChar);
    static bool isDigitCharacter(QChar c);
    static bool isSsidCharacter(QChar c);
    // 0: leave the event alone, 1: block it, 2: use `filtered` as its commit text.
    static int filterCommitText(const QString& preedit, const QString& commit, AllowedCharacter allowed,
                                QString* filtered);

private:
    void restrictItemInput(QObject* item, const QString& mode);

    bool m_busy = false;
};

} // namespace mavo::app
