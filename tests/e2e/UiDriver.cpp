// Drives the real program's user interface from a scenario script, as a
// person would: this library is loaded into the unchanged program with
// LD_PRELOAD and starts itself with the application object.
//
//   MAVO_UI_DRIVER_SCRIPT=scenario.js MAVO_UI_DRIVER_RESULT=result.txt
//   xvfb-run -a env LD_PRELOAD=build/tests/libmavo_uidriver.so build/mavo-camera-manager
//
// Once the program's main event loop runs, the script is evaluated in a
// QJSEngine of its own with one global object, `driver`. Items are named by
// objectName, looked up in every Qt Quick window (popups' content under the
// overlay included); "a/b" means an object b inside a, "b[1]" the second
// shown b, "row_*" any name that starts with "row_", "text=Open" an item
// that shows the text "Open". Every call is a step and waits for what it needs; a step that
// cannot be done throws "step N call: reason", which ends the scenario.
//
//   exists(name), isShown(name), count(name)
//   waitForObject(name, ms), waitForShown(name, ms), waitForGone(name, ms)
//   property(name, prop), waitForProperty(name, prop, value, ms)
//   waitFor(function, ms, what)              until the function returns true
//   click(name), doubleClick(name), hover(name)   real mouse events at the
//                                            item's centre, if shown and enabled
//   typeText(name, text)                     click to focus, then key presses
//   key("Ctrl+A"), wheel(name, steps), scrollTo(name)   (the wheel over the
//                                            view that holds it, until it shows)
//   wait(ms)                                 (the event loop keeps running)
//   closeWindow([name])                      the close a window manager sends
//   screenshot(path, [name]), log(text), fail(reason)
//   include(file)                            another script (beside the scenario) into this one
//   env(name), readFile(path), listFiles(folder, [filter])
//
// An item a step holds while it waits (a click waiting for its target to be
// enabled and come to rest) may be destroyed meanwhile: the step looks the
// name up again and goes on with the shown item of that name, or fails
// naming the item that vanished. When the program quits (the last window's
// close, QCoreApplication::exit) a waiting step ends at once and fails, and
// the scenario with it.
//
// The result file gets "PASS" or "FAIL <reason>" when the script ends; on a
// failure a screenshot is written beside it (<result>.png) and the program
// is asked to quit with exit code 3. Children of the program do not inherit
// the library (LD_PRELOAD is cleared once it has started).
#include "UiDriver.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJSEngine>
#include <QKeySequence>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>

namespace {

QElapsedTimer& clock()
{
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer;
}

void say(const QString& text)
{
    std::fprintf(stderr, "ui-driver: +%.1fs %s\n", clock().elapsed() / 1000.0, qPrintable(text));
    std::fflush(stderr);
}

QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

bool itemShown(const QQuickItem* item)
{
    return item && item->isVisible() && item->opacity() > 0.0 && item->window() && item->window()->isVisible();
}

bool objectShown(QObject* object)
{
    if (auto* item = qobject_cast<QQuickItem*>(object))
        return itemShown(item);
    if (auto* window = qobject_cast<QWindow*>(object))
        return window->isVisible();
    // A popup or dialog: shown while it is open.
    const QVariant opened = object->property("opened");
    if (opened.isValid())
        return opened.toBool();
    return object->property("visible").toBool();
}

QQuickItem* asItem(QObject* object)
{
    if (auto* item = qobject_cast<QQuickItem*>(object))
        return item;
    if (auto* window = qobject_cast<QQuickWindow*>(object))
        return window->contentItem();
    // A popup's own item is its content item's parent.
    if (auto* content = qvariant_cast<QQuickItem*>(object->property("contentItem")))
        return content->parentItem() ? content->parentItem() : content;
    return nullptr;
}

// An objectName, a pattern with * (regRow_*), or text=... for an item
// without a name that shows that text (the buttons of Qt's own dialogs).
struct NamePattern
{
    explicit NamePattern(const QString& pattern)
        : name(pattern)
        , byText(pattern.startsWith(QLatin1String("text=")))
        , wildcard(!byText && pattern.contains(QLatin1Char('*')))
        , expression(wildcard ? QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern))
                              : QRegularExpression())
    {
        if (byText)
            name = pattern.mid(5);
    }
    bool matches(const QObject* object) const
    {
        if (byText)
            return object->metaObject()->indexOfProperty("text") >= 0 && object->property("text").toString() == name;
        return wildcard ? expression.match(object->objectName()).hasMatch() : object->objectName() == name;
    }
    QString name;
    bool byText;
    bool wildcard;
    QRegularExpression expression;
};

void collect(QObject* object, const NamePattern& name, QSet<QObject*>& seen, QList<QObject*>& found)
{
    if (!object || seen.contains(object))
        return;
    seen.insert(object);
    if (name.matches(object))
        found << object;
    if (auto* window = qobject_cast<QQuickWindow*>(object))
        collect(window->contentItem(), name, seen, found);
    if (auto* item = qobject_cast<QQuickItem*>(object)) {
        const QList<QQuickItem*> children = item->childItems();
        for (QQuickItem* child : children)
            collect(child, name, seen, found);
    }
    const QObjectList children = object->children();
    for (QObject* child : children)
        collect(child, name, seen, found);
    // A closed popup's content is not in any item tree.
    if (!qobject_cast<QQuickItem*>(object) && object->metaObject()->indexOfProperty("contentItem") >= 0)
        collect(qvariant_cast<QQuickItem*>(object->property("contentItem")), name, seen, found);
}

QList<QObject*> matches(const QList<QObject*>& roots, const QString& text)
{
    const NamePattern name(text);
    QSet<QObject*> seen;
    QList<QObject*> found;
    for (QObject* root : roots) {
        const QObjectList children = root->children();
        if (auto* item = qobject_cast<QQuickItem*>(root)) {
            for (QQuickItem* child : item->childItems())
                collect(child, name, seen, found);
        } else if (auto* window = qobject_cast<QQuickWindow*>(root)) {
            collect(window->contentItem(), name, seen, found);
        }
        for (QObject* child : children)
            collect(child, name, seen, found);
        if (!qobject_cast<QQuickItem*>(root) && root->metaObject()->indexOfProperty("contentItem") >= 0)
            collect(qvariant_cast<QQuickItem*>(root->property("contentItem")), name, seen, found);
    }
    return found;
}

QList<QObject*> windows()
{
    QList<QObject*> roots;
    const QWindowList all = QGuiApplication::allWindows();
    for (QWindow* window : all) {
        if (qobject_cast<QQuickWindow*>(window))
            roots << window;
    }
    return roots;
}

// "a/b[1]": the second shown b inside a (the first shown one without an index).
QObject* lookUp(const QString& path, bool wantShown)
{
    QList<QObject*> scope = windows();
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    static const QRegularExpression indexed(QStringLiteral("^(.*)\\[(\\d+)\\]$"));
    QObject* current = nullptr;
    for (int i = 0; i < parts.size(); ++i) {
        QString name = parts.at(i);
        int index = 0;
        const QRegularExpressionMatch m = indexed.match(name);
        if (m.hasMatch()) {
            name = m.captured(1);
            index = m.captured(2).toInt();
        }
        const QList<QObject*> all = matches(scope, name);
        QList<QObject*> shown;
        for (QObject* o : all) {
            if (objectShown(o))
                shown << o;
        }
        const bool last = i == parts.size() - 1;
        const QList<QObject*>& pick = (!shown.isEmpty() || (last && wantShown)) ? shown : all;
        if (index >= pick.size())
            return nullptr;
        current = pick.at(index);
        scope = {current};
    }
    return current;
}

// Whether a press on the item stops there: a mouse area, a control, or a
// tap or drag handler (a hover handler lets it through).
bool takesPresses(const QQuickItem* item)
{
    if (item->acceptedMouseButtons() != Qt::NoButton)
        return true;
    const QObjectList children = item->children();
    return std::any_of(children.cbegin(), children.cend(), [](const QObject* child) {
        return child->inherits("QQuickPointerHandler") && !child->inherits("QQuickHoverHandler")
               && child->property("enabled").toBool();
    });
}

// The item a press at the scene point meets first: the deepest shown item
// under it, the last painted first (children by z, later siblings on top).
QQuickItem* topItemAt(QQuickItem* item, const QPointF& scenePoint)
{
    if (!item->isVisible() || item->opacity() <= 0.0)
        return nullptr;
    QList<QQuickItem*> children = item->childItems();
    std::stable_sort(children.begin(), children.end(),
                     [](const QQuickItem* a, const QQuickItem* b) { return a->z() < b->z(); });
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        if (QQuickItem* hit = topItemAt(*it, scenePoint))
            return hit;
    }
    const QPointF local = item->mapFromScene(scenePoint);
    const bool inside = local.x() >= 0 && local.y() >= 0 && local.x() < item->width() && local.y() < item->height();
    return inside && takesPresses(item) ? item : nullptr;
}

QString describe(const QQuickItem* item)
{
    QStringList names;
    for (; item; item = item->parentItem()) {
        if (!item->objectName().isEmpty())
            names.prepend(item->objectName());
    }
    return names.join(QLatin1Char('/'));
}

bool sameValue(const QJSValue& actual, const QJSValue& expected)
{
    if (actual.strictlyEquals(expected) || actual.equals(expected))
        return true;
    if (actual.isObject() && !actual.isQObject() && expected.isObject())
        return false;
    return actual.toString() == expected.toString();
}

void writeResult(const QString& text)
{
    const QString path = qEnvironmentVariable("MAVO_UI_DRIVER_RESULT");
    if (path.isEmpty())
        return;
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(text.toUtf8() + '\n');
        file.commit();
    }
}

void runScenario()
{
    const QString scriptPath = qEnvironmentVariable("MAVO_UI_DRIVER_SCRIPT");
    QFile script(scriptPath);
    if (!script.open(QIODevice::ReadOnly)) {
        writeResult(QStringLiteral("FAIL the scenario %1 cannot be read").arg(scriptPath));
        QCoreApplication::exit(3);
        return;
    }
    const QString source = QString::fromUtf8(script.readAll());
    say(QStringLiteral("scenario %1 starts").arg(scriptPath));

    auto* engine = new QJSEngine(qApp);
    engine->installExtensions(QJSEngine::ConsoleExtension);
    auto* driver = new UiDriver(engine, engine);
    engine->globalObject().setProperty(QStringLiteral("driver"), engine->newQObject(driver));
    QStringList trace;
    const QJSValue result = engine->evaluate(source, scriptPath, 1, &trace);
    if (result.isError() || !trace.isEmpty()) {
        QString reason = result.isError() ? result.property(QStringLiteral("message")).toString() : result.toString();
        const int line = result.property(QStringLiteral("lineNumber")).toInt();
        if (line > 0)
            reason += QStringLiteral(" (%1:%2)").arg(QFileInfo(scriptPath).fileName()).arg(line);
        say(QStringLiteral("FAIL %1").arg(reason));
        const QString resultPath = qEnvironmentVariable("MAVO_UI_DRIVER_RESULT");
        if (!resultPath.isEmpty()) {
            for (QObject* root : windows()) {
                auto* window = static_cast<QQuickWindow*>(root);
                if (window->isVisible()) {
                    window->grabWindow().save(resultPath + QStringLiteral(".png"));
                    break;
                }
            }
        }
        writeResult(QStringLiteral("FAIL ") + reason);
        QCoreApplication::exit(3);
        return;
    }
    say(QStringLiteral("PASS after %1 steps").arg(driver->steps()));
    writeResult(QStringLiteral("PASS"));
}

void startDriver()
{
    if (qEnvironmentVariableIsEmpty("MAVO_UI_DRIVER_SCRIPT") || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    qunsetenv("LD_PRELOAD");
    clock();
    // A deferred delete is carried out only by a running event loop, so the
    // scenario starts with the main loop, after the program's start-up pumps.
    auto* sentinel = new QObject;
    QObject::connect(sentinel, &QObject::destroyed, [] { QTimer::singleShot(0, qApp, &runScenario); });
    sentinel->deleteLater();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startDriver)

UiDriver::UiDriver(QJSEngine* engine, QObject* parent)
    : QObject(parent)
    , m_engine(engine)
{
}

void UiDriver::beginStep(const QString& text)
{
    ++m_step;
    m_stepText = text;
    say(QStringLiteral("step %1 %2").arg(m_step).arg(text));
}

bool UiDriver::throwFailure(const QString& reason)
{
    const QString why = m_programQuit ? QStringLiteral("the program quit while the step waited") : reason;
    m_engine->throwError(QStringLiteral("step %1 %2: %3").arg(m_step).arg(m_stepText, why));
    return false;
}

bool UiDriver::waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!m_programQuit && !condition()) {
        if (waited.elapsed() >= timeoutMs)
            return false;
        // A loop that starts drops a quit the program has posted (as the
        // last window's close does), which would keep the program running
        // without a window: it is taken first, as the main loop would.
        QCoreApplication::sendPostedEvents(qApp, QEvent::Quit);
        // Only this pause's own timer ends the loop, unless the program
        // quits: QCoreApplication::exit ends every running loop, and every
        // loop started after it returns at once without running an event,
        // so waiting on would only spin and hold the closing program open.
        bool paused = false;
        QEventLoop loop;
        QTimer::singleShot(25, &loop, [&] {
            paused = true;
            loop.quit();
        });
        loop.exec();
        if (!paused) {
            m_programQuit = true;
            say(QStringLiteral("the program quits; the scenario ends at step %1").arg(m_step));
        }
    }
    return !m_programQuit;
}

QQuickItem* UiDriver::findItem(const QString& name, bool wantShown) const
{
    QObject* object = lookUp(name, wantShown);
    return object ? asItem(object) : nullptr;
}

QQuickItem* UiDriver::needShownItem(const QString& name, int timeoutMs)
{
    QQuickItem* item = nullptr;
    if (!waitUntil([&] { return (item = findItem(name, true)) != nullptr && itemShown(item); }, timeoutMs)) {
        throwFailure(lookUp(name, false) ? QStringLiteral("%1 is not shown within %2 ms").arg(quoted(name)).arg(timeoutMs)
                                         : QStringLiteral("no item named %1 within %2 ms").arg(quoted(name)).arg(timeoutMs));
        return nullptr;
    }
    return item;
}

bool UiDriver::clickable(QQuickItem* item, QString* why) const
{
    if (!itemShown(item)) {
        *why = QStringLiteral("not shown");
        return false;
    }
    if (!item->isEnabled()) {
        *why = QStringLiteral("not enabled");
        return false;
    }
    if (item->width() <= 0 || item->height() <= 0) {
        *why = QStringLiteral("has no size");
        return false;
    }
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    const QRectF inside(0, 0, item->window()->width(), item->window()->height());
    if (!inside.contains(centre)) {
        *why = QStringLiteral("its centre (%1, %2) is outside the window").arg(centre.x()).arg(centre.y());
        return false;
    }
    return true;
}

QQuickWindow* UiDriver::mainWindow() const
{
    for (QObject* root : windows()) {
        auto* window = static_cast<QQuickWindow*>(root);
        if (window->isVisible() && !window->transientParent())
            return window;
    }
    return nullptr;
}

QQuickWindow* UiDriver::windowOf(const QString& name)
{
    QQuickWindow* window = mainWindow();
    if (!name.isEmpty()) {
        QQuickItem* item = needShownItem(name, 10000);
        window = item ? item->window() : nullptr;
    } else if (!window) {
        throwFailure(QStringLiteral("no window"));
    }
    return window;
}

bool UiDriver::exists(const QString& name)
{
    return lookUp(name, false) != nullptr;
}

bool UiDriver::isShown(const QString& name)
{
    QObject* object = lookUp(name, true);
    return object && objectShown(object);
}

int UiDriver::count(const QString& name)
{
    const QString leaf = name.section(QLatin1Char('/'), -1);
    const QString parent = name.section(QLatin1Char('/'), 0, -2);
    QList<QObject*> scope = windows();
    if (!parent.isEmpty()) {
        QObject* p = lookUp(parent, false);
        if (!p)
            return 0;
        scope = {p};
    }
    int shown = 0;
    for (QObject* o : matches(scope, leaf)) {
        if (objectShown(o))
            ++shown;
    }
    return shown;
}

void UiDriver::waitForObject(const QString& name, int timeoutMs)
{
    beginStep(QStringLiteral("waitForObject(%1)").arg(quoted(name)));
    if (!waitUntil([&] { return lookUp(name, false) != nullptr; }, timeoutMs))
        throwFailure(QStringLiteral("no object named %1 within %2 ms").arg(quoted(name)).arg(timeoutMs));
}

void UiDriver::waitForShown(const QString& name, int timeoutMs)
{
    beginStep(QStringLiteral("waitForShown(%1)").arg(quoted(name)));
    if (!waitUntil([&] { return isShown(name); }, timeoutMs))
        throwFailure(exists(name) ? QStringLiteral("not shown within %1 ms").arg(timeoutMs)
                                  : QStringLiteral("no object named %1 within %2 ms").arg(quoted(name)).arg(timeoutMs));
}

void UiDriver::waitForGone(const QString& name, int timeoutMs)
{
    beginStep(QStringLiteral("waitForGone(%1)").arg(quoted(name)));
    if (!waitUntil([&] { return !isShown(name); }, timeoutMs))
        throwFailure(QStringLiteral("still shown after %1 ms").arg(timeoutMs));
}

QJSValue UiDriver::property(const QString& name, const QString& property)
{
    QObject* object = lookUp(name, false);
    if (!object) {
        beginStep(QStringLiteral("property(%1, %2)").arg(quoted(name), quoted(property)));
        throwFailure(QStringLiteral("no object named %1").arg(quoted(name)));
        return {};
    }
    QVariant value;
    for (const QString& part : property.split(QLatin1Char('.'))) {
        if (!object) {
            beginStep(QStringLiteral("property(%1, %2)").arg(quoted(name), quoted(property)));
            throwFailure(QStringLiteral("%1 does not lead to an object").arg(part));
            return {};
        }
        if (object->metaObject()->indexOfProperty(part.toUtf8().constData()) < 0
            && !object->dynamicPropertyNames().contains(part.toUtf8())) {
            beginStep(QStringLiteral("property(%1, %2)").arg(quoted(name), quoted(property)));
            throwFailure(QStringLiteral("%1 has no property %2").arg(quoted(name), part));
            return {};
        }
        value = object->property(part.toUtf8().constData());
        object = value.value<QObject*>();
    }
    return m_engine->toScriptValue(value);
}

void UiDriver::waitForProperty(const QString& name, const QString& property, const QJSValue& value, int timeoutMs)
{
    beginStep(QStringLiteral("waitForProperty(%1, %2, %3)").arg(quoted(name), quoted(property), value.toString()));
    const QString step = m_stepText;
    const int number = m_step;
    QString last = QStringLiteral("(no object)");
    bool missing = false;
    const bool ok = waitUntil(
        [&] {
            QObject* object = lookUp(name, false);
            if (!object)
                return false;
            QVariant v;
            for (const QString& part : property.split(QLatin1Char('.'))) {
                if (!object || object->metaObject()->indexOfProperty(part.toUtf8().constData()) < 0) {
                    missing = true;
                    return true;
                }
                v = object->property(part.toUtf8().constData());
                object = v.value<QObject*>();
            }
            const QJSValue actual = m_engine->toScriptValue(v);
            last = actual.toString();
            return sameValue(actual, value);
        },
        timeoutMs);
    m_step = number;
    m_stepText = step;
    if (missing)
        throwFailure(QStringLiteral("%1 has no property %2").arg(quoted(name), property));
    else if (!ok)
        throwFailure(QStringLiteral("still %1 after %2 ms").arg(last).arg(timeoutMs));
}

void UiDriver::waitFor(const QJSValue& condition, int timeoutMs, const QString& what)
{
    beginStep(QStringLiteral("waitFor(%1)").arg(what.isEmpty() ? QStringLiteral("condition") : what));
    if (!condition.isCallable()) {
        throwFailure(QStringLiteral("the condition is not a function"));
        return;
    }
    const QString step = m_stepText;
    const int number = m_step;
    QString error;
    const bool ok = waitUntil(
        [&] {
            const QJSValue result = QJSValue(condition).call();
            if (result.isError()) {
                error = result.toString();
                return true;
            }
            return result.toBool();
        },
        timeoutMs);
    m_step = number;
    m_stepText = step;
    if (!error.isEmpty())
        throwFailure(QStringLiteral("the condition threw %1").arg(error));
    else if (!ok)
        throwFailure(QStringLiteral("not true within %1 ms").arg(timeoutMs));
}

QPointer<QQuickItem> UiDriver::clickTarget(const QString& name, QPoint* centre)
{
    QPointer<QQuickItem> item = needShownItem(name, 10000);
    if (!item)
        return nullptr;
    QString why;
    // A control that is about to become enabled (a dialog still opening) gets a moment.
    if (!waitUntil([&] { return holdOn(item, name) && clickable(item, &why); }, 3000)) {
        throwFailure(item ? why : vanished(name));
        return nullptr;
    }
    // A hand waits for a moving target (a dialog opening, a panel sliding)
    // to come to rest before it presses.
    const auto here = [&item] { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint(); };
    QPoint last = here();
    int still = 0;
    if (!waitUntil(
            [&] {
                if (!holdOn(item, name))
                    return false;
                const QPoint now = here();
                still = now == last ? still + 1 : 0;
                last = now;
                return still >= 3;
            },
            3000)) {
        throwFailure(item ? QStringLiteral("it does not stop moving") : vanished(name));
        return nullptr;
    }
    *centre = last;
    // What lies on top there, for the reader of a failed scenario.
    QQuickItem* top = topItemAt(item->window()->contentItem(), *centre);
    if (top && top != item && !item->isAncestorOf(top))
        say(QStringLiteral("  the press lands on %1").arg(describe(top)));
    // The pointer arrives a moment before it presses, as a hand moves a
    // mouse: a tap handler takes no press that comes with the pointer's
    // first move into the window.
    QTest::mouseMove(item->window(), *centre);
    // The move ran the event loop.
    if (!item) {
        throwFailure(vanished(name));
        return nullptr;
    }
    return item;
}

bool UiDriver::holdOn(QPointer<QQuickItem>& item, const QString& name) const
{
    if (!item)
        item = findItem(name, true);
    return item;
}

QString UiDriver::vanished(const QString& name)
{
    return QStringLiteral("%1 vanished while the step waited on it").arg(quoted(name));
}

void UiDriver::click(const QString& name)
{
    beginStep(QStringLiteral("click(%1)").arg(quoted(name)));
    QPoint centre;
    if (QPointer<QQuickItem> item = clickTarget(name, &centre))
        press(item->window(), centre);
}

void UiDriver::press(QQuickWindow* window, const QPoint& at)
{
    // A finger holds a button down for a moment; the press and the release
    // are apart in time as in the events' time stamps. The press may close
    // the window.
    QPointer<QQuickWindow> target = window;
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, at);
    if (target)
        QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, at);
}

void UiDriver::doubleClick(const QString& name)
{
    beginStep(QStringLiteral("doubleClick(%1)").arg(quoted(name)));
    QPoint centre;
    if (QPointer<QQuickItem> item = clickTarget(name, &centre))
        QTest::mouseDClick(item->window(), Qt::LeftButton, Qt::NoModifier, centre);
}

void UiDriver::hover(const QString& name)
{
    beginStep(QStringLiteral("hover(%1)").arg(quoted(name)));
    QQuickItem* item = needShownItem(name, 10000);
    if (!item)
        return;
    QTest::mouseMove(item->window(), item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

void UiDriver::typeText(const QString& name, const QString& text)
{
    beginStep(QStringLiteral("typeText(%1, %2)").arg(quoted(name), quoted(text)));
    QPoint centre;
    QPointer<QQuickItem> item = clickTarget(name, &centre);
    if (!item)
        return;
    QPointer<QQuickWindow> window = item->window();
    press(window, centre);
    const bool focused = waitUntil(
        [&] {
            if (!holdOn(item, name) || !window)
                return false;
            const QQuickItem* focus = window->activeFocusItem();
            return focus && (focus == item || item->isAncestorOf(focus));
        },
        2000);
    if (!focused) {
        throwFailure(!item ? vanished(name)
                   : !window ? QStringLiteral("its window closed")
                             : QStringLiteral("a click does not give it the keyboard focus"));
        return;
    }
    for (const QChar c : text) {
        // Each key runs the event loop.
        if (!window) {
            throwFailure(QStringLiteral("its window closed"));
            return;
        }
        if (c.unicode() < 0x80) {
            QTest::keyClick(window, c.toLatin1());
        } else {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(window, &press);
            if (window)
                QCoreApplication::sendEvent(window, &release);
        }
    }
}

void UiDriver::key(const QString& keys)
{
    beginStep(QStringLiteral("key(%1)").arg(quoted(keys)));
    const QKeySequence sequence = QKeySequence::fromString(keys, QKeySequence::PortableText);
    QPointer<QQuickWindow> window = mainWindow();
    if (sequence.isEmpty() || !window) {
        throwFailure(sequence.isEmpty() ? QStringLiteral("not a key") : QStringLiteral("no window"));
        return;
    }
    for (int i = 0; i < sequence.count() && window; ++i) {
        const QKeyCombination combination = sequence[i];
        QTest::keyClick(window, combination.key(), combination.keyboardModifiers());
    }
}

void UiDriver::wheel(const QString& name, int steps)
{
    beginStep(QStringLiteral("wheel(%1, %2)").arg(quoted(name)).arg(steps));
    QQuickItem* item = needShownItem(name, 10000);
    if (!item)
        return;
    QPointer<QQuickWindow> window = item->window();
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseMove(window, centre.toPoint());
    // One notch is 120; a positive step turns the wheel away from the user.
    const int direction = steps < 0 ? -1 : 1;
    for (int i = 0; i < qAbs(steps); ++i) {
        if (!window) {
            throwFailure(QStringLiteral("its window closed"));
            return;
        }
        QWheelEvent event(centre, window->mapToGlobal(centre), QPoint(), QPoint(0, 120 * direction), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(window, &event);
        pause(30);
        if (m_programQuit) {
            throwFailure(QString());
            return;
        }
    }
}

void UiDriver::scrollTo(const QString& name)
{
    beginStep(QStringLiteral("scrollTo(%1)").arg(quoted(name)));
    QPointer<QQuickItem> item = needShownItem(name, 10000);
    if (!item)
        return;
    for (int notch = 0; notch < 60; ++notch) {
        // The view may have made the item anew on the last notch.
        if (!holdOn(item, name)) {
            throwFailure(vanished(name));
            return;
        }
        QQuickItem* view = item->parentItem();
        while (view && view->metaObject()->indexOfProperty("contentY") < 0)
            view = view->parentItem();
        if (!view) {
            throwFailure(QStringLiteral("it is not inside anything that scrolls"));
            return;
        }
        QQuickWindow* window = item->window();
        const QPointF wheelAt = view->mapToScene(QPointF(view->width() / 2, view->height() / 2));
        if (notch == 0)
            QTest::mouseMove(window, wheelAt.toPoint());
        if (!holdOn(item, name)) {
            throwFailure(vanished(name));
            return;
        }
        const QRectF windowArea(0, 0, window->width(), window->height());
        const QPointF centre = item->mapToItem(view, QPointF(item->width() / 2, item->height() / 2));
        const QPointF inScene = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        const bool above = centre.y() < 0 || inScene.y() < 0;
        const bool below = centre.y() > view->height() || inScene.y() > windowArea.height();
        if (!above && !below)
            return;
        // A notch away from the user (positive) shows what lies above.
        QWheelEvent event(wheelAt, window->mapToGlobal(wheelAt), QPoint(), QPoint(0, above ? 120 : -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        event.setAccepted(false);
        QCoreApplication::sendEvent(window, &event);
        pause(40);
        if (m_programQuit) {
            throwFailure(QString());
            return;
        }
    }
    throwFailure(QStringLiteral("the wheel does not bring it into view"));
}

void UiDriver::wait(int ms)
{
    beginStep(QStringLiteral("wait(%1)").arg(ms));
    pause(ms);
    if (m_programQuit)
        throwFailure(QString());
}

void UiDriver::pause(int ms)
{
    waitUntil([] { return false; }, ms);
}

void UiDriver::closeWindow(const QString& name)
{
    beginStep(QStringLiteral("closeWindow(%1)").arg(quoted(name)));
    QQuickWindow* window = windowOf(name);
    if (!window)
        return;
    // QWindow::close() goes through the platform window as the window
    // manager's close request does: the close event may still be refused.
    window->close();
}

void UiDriver::screenshot(const QString& path, const QString& name)
{
    beginStep(QStringLiteral("screenshot(%1)").arg(quoted(path)));
    QQuickWindow* window = windowOf(name);
    if (!window)
        return;
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QImage image = window->grabWindow();
    if (image.isNull() || !image.save(path))
        throwFailure(QStringLiteral("the window could not be saved"));
}

void UiDriver::include(const QString& path)
{
    beginStep(QStringLiteral("include(%1)").arg(quoted(path)));
    const QString scenario = qEnvironmentVariable("MAVO_UI_DRIVER_SCRIPT");
    const QString file = QDir(QFileInfo(scenario).absolutePath()).absoluteFilePath(path);
    QFile script(file);
    if (!script.open(QIODevice::ReadOnly)) {
        throwFailure(QStringLiteral("%1 cannot be read").arg(file));
        return;
    }
    const QJSValue result = m_engine->evaluate(QString::fromUtf8(script.readAll()), file);
    if (result.isError())
        throwFailure(QStringLiteral("%1:%2: %3")
                         .arg(QFileInfo(file).fileName())
                         .arg(result.property(QStringLiteral("lineNumber")).toInt())
                         .arg(result.property(QStringLiteral("message")).toString()));
}

void UiDriver::log(const QString& text)
{
    say(text);
}

void UiDriver::fail(const QString& reason)
{
    beginStep(QStringLiteral("fail"));
    throwFailure(reason);
}

QString UiDriver::env(const QString& name) const
{
    return qEnvironmentVariable(name.toUtf8().constData());
}

QString UiDriver::readFile(const QString& path) const
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QStringList UiDriver::listFiles(const QString& folder, const QString& nameFilter) const
{
    QStringList files;
    QDirIterator it(folder, {nameFilter}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}
