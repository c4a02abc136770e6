/*
 * Opens the start-up warning and the compatibility gate as real Qt Quick windows and operates them
 * from inside. Both calls block in an event loop, so a test first arms whenShown(), whose timer
 * ticks in that loop, finds the window by its title and runs the checks. A Finally object then
 * confirms or closes the window, which lets the blocked call return. Title and message come from
 * the same verdict that is passed to the call.
 */
#include "shell/RuntimeSupport.h"
#include "shell/StartupWindows.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <functional>

// Statically linked QML plug-ins are left out of the executable unless something refers to them,
// and these macros do so. They belong at global scope, outside the namespaces below.
Q_IMPORT_QML_PLUGIN(MAVOCameraManagerPlugin)
Q_IMPORT_QML_PLUGIN(MAVOStylePlugin)

using namespace mavo::app;

namespace {

// Builds the verdict through the real support rules, so a change to those rules can change what
// these tests see. Any family other than "ubuntu" gets the Debian name.
RuntimeSupportVerdict verdictFor(const QString& family, const QString& version)
{
    RuntimeEnvironment env;
    env.kind = RuntimeEnvironment::Kind::Linux;
    env.osFamily = family;
    env.osName = family == "ubuntu" ? "Ubuntu" : "Debian GNU/Linux";
    env.osVersion = version;
    env.architecture = "x86_64";
    return evaluateRuntimeSupport(env);
}

// Hidden windows are skipped, so null means "not shown yet" before a window opens and "gone" after
// it has closed.
QQuickWindow* windowTitled(const QString& title)
{
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible() && window->title() == title)
            return qobject_cast<QQuickWindow*>(window);
    }
    return nullptr;
}

// Runs `act` once the window with `title` is shown and has drawn a frame,
// while the code under test blocks in its own event loop.
void whenShown(const QString& title, std::function<void(QQuickWindow*)> act)
{
    // The function returns before the first tick, so timer and clock live on the heap and the
    // lambda copies what it captures. The callback disposes of both.
    auto* poll = new QTimer;
    auto* elapsed = new QElapsedTimer;
    elapsed->start();
    QObject::connect(poll, &QTimer::timeout, poll, [=] {
        QQuickWindow* window = windowTitled(title);
        // After 20 seconds `act` runs with a null window, so the test can fail and still end the
        // blocked loop.
        if (!window && elapsed->elapsed() < 20000)
            return;
        // Stopped before `act` runs, because the checks may process events themselves and a
        // further tick would use the deleted clock.
        poll->stop();
        poll->deleteLater();
        delete elapsed;
        act(window);
    });
    poll->start(20);
}

// Passes a null window on as a null item, so callers can look up items first and check them later.
QQuickItem* child(QQuickWindow* window, const char* name)
{
    return window ? window->findChild<QQuickItem*>(QLatin1String(name)) : nullptr;
}

// Ends the window's wait whatever the checks before it found, so that a
// failed check cannot leave the test blocked in the window's event loop.
struct Finally
{
    std::function<void()> action;
    ~Finally() { action(); }
};

// Without a button the window is closed, and without a window the event loop is ended directly, so
// the blocked call is released in each case. The click is the signal itself, with no mouse event.
// The cast to void gives both branches of the conditional the same type.
void confirmOrClose(QQuickWindow* window, QQuickItem* button, bool byClose)
{
    if (byClose || !button)
        window ? void(window->close()) : QCoreApplication::exit(0);
    else
        QMetaObject::invokeMethod(button, "clicked");
}

// Scene coordinates make items with different parents comparable. The item must not be null.
QRectF sceneRect(QQuickItem* item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

} // namespace

class TestStartupWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The style has to be chosen before the first QML that uses Qt Quick Controls is loaded,
        // so it is set ahead of all tests.
        QQuickStyle::setStyle("MAVOStyle");
        QQuickStyle::setFallbackStyle("Basic");
    }

    void warningContinuesOnButtonAndOnClose_data()
    {
        QTest::addColumn<bool>("byClose");
        QTest::newRow("button") << false;
        QTest::newRow("title-bar close") << true;
    }

    void warningContinuesOnButtonAndOnClose()
    {
        QFETCH(bool, byClose);
        const RuntimeSupportVerdict verdict = verdictFor("ubuntu", "23.10");
        QVERIFY(verdict.showWarning);
        // A failed check inside the lambda returns from the lambda only. This flag tells the outer
        // function that the window did appear.
        bool seen = false;
        whenShown(verdict.title, [&](QQuickWindow* window) {
            QQuickItem* button = child(window, "confirmButton");
            // Declared before the first check, so that it also runs when one of them returns
            // early.
            Finally end{[&] { confirmOrClose(window, button, byClose); }};
            QVERIFY(window);
            seen = true;
            QCOMPARE(window->property("gateMessage").toString(), verdict.message);
            QVERIFY(button);
            QCOMPARE(button->property("text").toString(), QString("Continue"));
        });
        QElapsedTimer timer;
        timer.start();
        runSupportWarning(verdict);
        QVERIFY(seen);
        QVERIFY(timer.elapsed() < 20000);
        // The window may still be on its way out when the call returns, so this waits.
        QTRY_VERIFY(!windowTitled(verdict.title));
    }

    void gateLaysOutItsCardAndEndsWith64_data()
    {
        QTest::addColumn<bool>("byClose");
        QTest::newRow("button") << false;
        QTest::newRow("title-bar close") << true;
    }

    void gateLaysOutItsCardAndEndsWith64()
    {
        QFETCH(bool, byClose);
        const RuntimeSupportVerdict verdict = verdictFor("debian", "12");
        QVERIFY(!verdict.allowed);
        whenShown(verdict.title, [&](QQuickWindow* window) {
            QQuickItem* button = child(window, "confirmButton");
            Finally end{[&] { confirmOrClose(window, button, byClose); }};
            QVERIFY(window);
            // Grabbing renders a frame, which also settles the layouts.
            const QImage shot = window->grabWindow();
            QCOMPARE(window->width(), 520);
            QCOMPARE(window->height(), 420);
            QCOMPARE(window->minimumSize(), QSize(440, 360));
            QCOMPARE(window->color(), QColor("#1f2327"));
            QQuickItem* card = child(window, "gateCard");
            QQuickItem* heading = child(window, "gateHeading");
            QQuickItem* body = child(window, "gateBody");
            QVERIFY(card && heading && body && button);
            QCOMPARE(heading->property("text").toString(), QString("Unsupported runtime environment"));
            QCOMPARE(body->property("text").toString(), verdict.message);
            QCOMPARE(button->property("text").toString(), QString("OK"));

            const QRectF cardRect = sceneRect(card);
            QCOMPARE(cardRect.width(), 440.0);
            // Half of 520 x 420, so the card is centred in the window.
            QCOMPARE(cardRect.center(), QPointF(260, 210));
            QVERIFY(cardRect.height() <= 420 - 48);
            QVERIFY(button->width() >= 120);
            QCOMPARE(button->height(), 40.0);
            const QRectF buttonRect = sceneRect(button);
            // The card spans 40 to 480, so with its 20 px padding the button ends at 460.
            QCOMPARE(buttonRect.right(), cardRect.right() - 20);
            // Half a pixel of tolerance for layouts that land on fractional positions.
            QVERIFY(buttonRect.bottom() <= cardRect.bottom() - 20 + 0.5);
            QVERIFY(sceneRect(heading).top() >= cardRect.top() + 20 - 0.5);
            // The body stays inside the card, above the button.
            QVERIFY(sceneRect(child(window, "gateBodyScroll")).bottom() < buttonRect.top());

            // Pictures are saved only on request. The row name becomes part of the file name, such
            // as compatibility-gate-title-bar_close.png.
            if (!qEnvironmentVariableIsEmpty("MAVO_SCREENSHOT_DIR"))
                shot.save(qEnvironmentVariable("MAVO_SCREENSHOT_DIR") + "/compatibility-gate-"
                          + QString(QTest::currentDataTag()).replace(' ', '_') + ".png");
            // (4, 4) lies in the margin around the card and shows the window colour. The next
            // point is 8 px inside the card, within its 20 px padding, so no text is hit.
            QCOMPARE(shot.pixelColor(4, 4), QColor("#1f2327"));
            QCOMPARE(shot.pixelColor(int(cardRect.left()) + 8, int(cardRect.center().y())), QColor("#272A2D"));
            QVERIFY2(shot.pixelColor(int(buttonRect.left()) + 20, int(buttonRect.top()) + 5) == QColor("#00B280"),
                     qPrintable(QString("button at %1,%2 %3x%4").arg(buttonRect.x()).arg(buttonRect.y()).arg(buttonRect.width()).arg(buttonRect.height())));

            // A smaller window keeps the card 24 px inside each edge.
            window->resize(460, 380);
            // 460 - 2 * 24 = 412, less than the card's full 440. The new size reaches the items
            // through events, hence the wait.
            QTRY_COMPARE(sceneRect(card).width(), 412.0);
            QVERIFY(sceneRect(card).height() <= 380 - 48);
        });
        auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
        // The checks above run inside this call. The result is 64 whether the button or the title
        // bar ended it.
        QCOMPARE(runCompatibilityGate(*app, verdict), 64);
    }
};

QTEST_MAIN(TestStartupWindows)
#include "tst_startupwindows.moc"
