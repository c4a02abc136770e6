/*
 * Filters what an input method delivers to a restricted field. Installing marks the item, and its
 * content item if it has one, with dynamic properties and attaches this object as their event
 * filter. When an input-method event arrives, the mode is read back from the watched object, so
 * one guard serves fields of both kinds. The event is then passed on, rewritten in place or
 * swallowed.
 */
#include "shell/DigitOnlyImeGuard.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QVariant>

namespace mavo::app {

namespace {

const char kRestricted[] = "_mavoRestrictedIme";
const char kMode[] = "_mavoRestrictedImeMode";

void markObject(QObject* target, const QString& mode, QObject* filter)
{
    // Marks an object once: a second call would otherwise attach the filter again. The first mode
    // therefore stays, even if a later call names another.
    if (target->property(kRestricted).toBool())
        return;
    target->setProperty(kRestricted, true);
    target->setProperty(kMode, mode);
    target->installEventFilter(filter);
}

} // namespace

DigitOnlyImeGuard::DigitOnlyImeGuard(QObject* parent)
    : QObject(parent)
{
}

void DigitOnlyImeGuard::install(QObject* item)
{
    restrictItemInput(item, QStringLiteral("digits"));
}

void DigitOnlyImeGuard::installWifiSsid(QObject* item)
{
    restrictItemInput(item, QStringLiteral("ssid"));
}

void DigitOnlyImeGuard::restrictItemInput(QObject* item, const QString& mode)
{
    if (!item)
        return;
    markObject(item, mode, this);
    // A Controls TextField receives input through its content item as well.
    if (QObject* content = item->property("contentItem").value<QObject*>())
        markObject(content, mode, this);
}

// Compares with ASCII only; QChar::isDigit would also accept full-width and other scripts' digits.
bool DigitOnlyImeGuard::isDigitCharacter(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool DigitOnlyImeGuard::isSsidCharacter(QChar c)
{
    return isDigitCharacter(c) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
        || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c == QLatin1Char('-') || c == QLatin1Char('_');
}

int DigitOnlyImeGuard::filterCommitText(const QString& preedit, const QString& commit, AllowedCharacter allowed,
                                        QString* filtered)
{
    // An open composition is blocked whatever the event commits. Otherwise, with digits allowed,
    // "12a" gives Filtered with "12", "12" gives Unchanged and "abc" gives Block.
    if (!preedit.isEmpty())
        return Block;
    if (commit.isEmpty())
        return Unchanged;
    QString kept;
    kept.reserve(commit.size());
    for (const QChar c : commit) {
        if (allowed(c))
            kept.append(c);
    }
    if (kept.size() == commit.size())
        return Unchanged;
    if (kept.isEmpty())
        return Block;
    if (filtered)
        *filtered = kept;
    return Filtered;
}

bool DigitOnlyImeGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::InputMethod)
        return QObject::eventFilter(watched, event);
    // Resetting the input method below can send the field another such event before it returns;
    // that nested event is swallowed here instead of starting a second reset.
    if (m_busy)
        return true;
    m_busy = true;
    const bool ssid = watched && watched->property(kMode).toString() == QLatin1String("ssid");
    auto* imEvent = static_cast<QInputMethodEvent*>(event);
    QString filtered;
    const int outcome = filterCommitText(imEvent->preeditString(), imEvent->commitString(),
                                         ssid ? &isSsidCharacter : &isDigitCharacter, &filtered);
    if (outcome == Filtered) {
        // The replacement range is passed again because setCommitString would otherwise set it to
        // zero. Returning false then lets the field receive the shortened text.
        imEvent->setCommitString(filtered, imEvent->replacementStart(), imEvent->replacementLength());
        m_busy = false;
        return false;
    }
    if (outcome == Block) {
        if (QInputMethod* im = QGuiApplication::inputMethod())
            im->reset();
        m_busy = false;
        return true;
    }
    m_busy = false;
    return false;
}

} // namespace mavo::app
