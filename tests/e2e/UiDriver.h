#pragma once

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QJSEngine;
class QQuickItem;
class QQuickWindow;

// The `driver` object a scenario script sees. Every call is one step; a step
// that cannot be done throws, which ends the scenario with that step and its
// reason (see UiDriver.cpp for how the library is used).
class UiDriver : public QObject
{
    Q_OBJECT
public:
    explicit UiDriver(QJSEngine* engine, QObject* parent = nullptr);

    // Looking and waiting.
    Q_INVOKABLE bool exists(const QString& name);
    Q_INVOKABLE bool isShown(const QString& name);
    Q_INVOKABLE void waitForObject(const QString& name, int timeoutMs = 10000);
    Q_INVOKABLE void waitForShown(const QString& name, int timeoutMs = 10000);
    Q_INVOKABLE void waitForGone(const QString& name, int timeoutMs = 10000);
    Q_INVOKABLE QJSValue property(const QString& name, const QString& property);
    Q_INVOKABLE void waitForProperty(const QString& name, const QString& property, const QJSValue& value,
                                     int timeoutMs = 10000);
    Q_INVOKABLE void waitFor(const QJSValue& condition, int timeoutMs = 10000, const QString& what = QString());
    Q_INVOKABLE int count(const QString& name);

    // What a person does.
    Q_INVOKABLE void click(const QString& name);
    Q_INVOKABLE void doubleClick(const QString& name);
    Q_INVOKABLE void hover(const QString& name);
    Q_INVOKABLE void typeText(const QString& name, const QString& text);
    Q_INVOKABLE void key(const QString& keys);
    Q_INVOKABLE void wheel(const QString& name, int steps);
    Q_INVOKABLE void scrollTo(const QString& name);
    Q_INVOKABLE void wait(int ms);
    Q_INVOKABLE void closeWindow(const QString& name = QString());

    // Evidence and the scenario's own needs.
    Q_INVOKABLE void screenshot(const QString& path, const QString& name = QString());
    Q_INVOKABLE void include(const QString& path);
    Q_INVOKABLE void log(const QString& text);
    Q_INVOKABLE void fail(const QString& reason);
    Q_INVOKABLE QString env(const QString& name) const;
    Q_INVOKABLE QString readFile(const QString& path) const;
    Q_INVOKABLE QStringList listFiles(const QString& folder, const QString& nameFilter = QStringLiteral("*")) const;

    int steps() const { return m_step; }
    QString lastStep() const { return m_stepText; }

private:
    void beginStep(const QString& text);
    bool throwFailure(const QString& reason);
    QQuickItem* findItem(const QString& name, bool wantShown) const;
    QQuickItem* needShownItem(const QString& name, int timeoutMs);
    // Runs the event loop until the condition holds (true), the time is up or
    // the program quits (false; later waits then end at once).
    bool waitUntil(const std::function<bool()>& condition, int timeoutMs);
    void pause(int ms);
    // An item held across a wait may be destroyed meanwhile (a view making
    // its delegates anew): the shown item of that name then takes its place;
    // false when there is none.
    bool holdOn(QPointer<QQuickItem>& item, const QString& name) const;
    static QString vanished(const QString& name);
    bool clickable(QQuickItem* item, QString* why) const;
    QPointer<QQuickItem> clickTarget(const QString& name, QPoint* centre);
    void press(QQuickWindow* window, const QPoint& at);
    QQuickWindow* mainWindow() const;
    // The window of a shown item, else the main window; throws when there is none.
    QQuickWindow* windowOf(const QString& name);

    QJSEngine* m_engine;
    int m_step = 0;
    QString m_stepText;
    bool m_programQuit = false;
};
