#include "settings/LocalSettingsStore.h"
#include "shell/EarlierInstanceWait.h"
#include "shell/SingleInstanceGuard.h"
#include "LogCapture.h"
#include "TestEnvironment.h"

#include <QElapsedTimer>
#include <QFont>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <functional>
#include <memory>

Q_IMPORT_QML_PLUGIN(MAVOCameraManagerPlugin)
Q_IMPORT_QML_PLUGIN(MAVOStylePlugin)

using namespace mavo::app;

namespace {

QQuickWindow* waitWindow()
{
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible() && window->objectName() == QLatin1String("earlierInstanceWait"))
            return qobject_cast<QQuickWindow*>(window);
    }
    return nullptr;
}

// Runs `act` once the wait's window has drawn a frame, while the wait blocks
// in its own event loop; without a window after 20 s it runs with none.
void whenShown(std::function<void(QQuickWindow*)> act)
{
    auto* poll = new QTimer;
    auto* elapsed = new QElapsedTimer;
    elapsed->start();
    QObject::connect(poll, &QTimer::timeout, poll, [=] {
        QQuickWindow* window = waitWindow();
        if (!window && elapsed->elapsed() < 20000)
            return;
        poll->stop();
        poll->deleteLater();
        delete elapsed;
        if (window)
            window->grabWindow();
        act(window);
    });
    poll->start(20);
}

// Ends the wait whatever the checks before it found, so that a failed check
// cannot leave the test blocked in the wait's event loop.
struct Finally
{
    std::function<void()> action;
    ~Finally() { action(); }
};

QString textOf(QQuickWindow* window, const char* name)
{
    QQuickItem* item = window ? window->findChild<QQuickItem*>(QLatin1String(name)) : nullptr;
    return item ? item->property("text").toString() : QString();
}

} // namespace

// The window of a start that waits for the instance closed before it, with
// the real guard and the real catalogues and fonts.
class TestEarlierInstanceWait : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<SingleInstanceGuard> m_ending;
    std::unique_ptr<SingleInstanceGuard> m_waiting;

private Q_SLOTS:
    void initTestCase()
    {
        QQuickStyle::setStyle("MAVOStyle");
        QQuickStyle::setFallbackStyle("Basic");
    }

    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        m_env->applyToCurrentProcess();
        m_ending = std::make_unique<SingleInstanceGuard>();
        QVERIFY(m_ending->tryBecomePrimary());
        m_ending->stopAnswering();
        m_waiting = std::make_unique<SingleInstanceGuard>();
        QVERIFY(!m_waiting->tryBecomePrimary());
        QVERIFY(m_waiting->holderUnreachable());
    }

    void cleanup()
    {
        m_waiting.reset();
        m_ending.reset();
        m_env.reset();
    }

    void saysWhyInTheStoredLanguageAndCancels_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("byClose");
        QTest::newRow("ko button") << "ko" << QString::fromUtf8("녹화 파일을 저장하는 중입니다")
                                   << QString::fromUtf8("시작 취소") << "MAVO Sans KR" << false;
        QTest::newRow("en button") << "en" << "Saving recordings"
                                   << "Cancel start" << "MAVO Sans" << false;
        QTest::newRow("ja title-bar close") << "ja" << QString::fromUtf8("録画ファイルを保存しています")
                                            << QString::fromUtf8("起動を取り消す") << "MAVO Sans JP" << true;
    }

    void saysWhyInTheStoredLanguageAndCancels()
    {
        QFETCH(QString, language);
        QFETCH(QString, heading);
        QFETCH(QString, cancel);
        QFETCH(QString, family);
        QFETCH(bool, byClose);
        bool seen = false;
        whenShown([&](QQuickWindow* window) {
            QQuickItem* button =
                window ? window->findChild<QQuickItem*>(QStringLiteral("earlierInstanceWaitCancel")) : nullptr;
            Finally end{[&] {
                if (button && !byClose)
                    QMetaObject::invokeMethod(button, "clicked");
                else if (window)
                    window->close();
                else
                    QCoreApplication::exit(0);
            }};
            QVERIFY(window);
            seen = true;
            QCOMPARE(window->title(), heading);
            QCOMPARE(textOf(window, "earlierInstanceWaitHeading"), heading);
            QVERIFY(!textOf(window, "earlierInstanceWaitBody").isEmpty());
            QCOMPARE(textOf(window, "earlierInstanceWaitCancel"), cancel);
            // The card holds its texts above the button, at the window's
            // smallest size too.
            for (const QSize size : {window->size(), window->minimumSize()}) {
                window->resize(size);
                window->grabWindow();
                QQuickItem* body = window->findChild<QQuickItem*>(QStringLiteral("earlierInstanceWaitBody"));
                QVERIFY(body && button);
                const QRectF bodyRect = body->mapRectToScene(QRectF(0, 0, body->width(), body->height()));
                const QRectF buttonRect = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
                QVERIFY2(bodyRect.top() + body->property("contentHeight").toReal() <= buttonRect.top(),
                         qPrintable(QStringLiteral("%1x%2").arg(size.width()).arg(size.height())));
                QVERIFY(buttonRect.bottom() <= size.height());
            }
            // Drawn with the language's embedded face, loaded for the window.
            QCOMPARE(window->property("font").value<QFont>().family(), family);
        });
        QCOMPARE(waitForEarlierInstance(*m_waiting, language), EarlierInstanceWaitResult::Cancelled);
        QVERIFY(seen);
        QTRY_VERIFY(!waitWindow());
        // The start that was given up took nothing: the ending instance keeps
        // the lock, and the catalogue and the quit rule are as they were.
        QCOMPARE(m_waiting->pollEndingHolder(), SingleInstanceGuard::HolderPoll::Waiting);
        QCOMPARE(QCoreApplication::translate("EarlierInstanceWait", "시작 취소"), QString::fromUtf8("시작 취소"));
        QVERIFY(QGuiApplication::quitOnLastWindowClosed());
    }

    void startsOnceTheEarlierInstanceHasEnded()
    {
        bool seen = false;
        whenShown([&](QQuickWindow* window) {
            seen = window != nullptr;
            // The ending instance is done saving: its guard goes.
            m_ending.reset();
            if (!window)
                QCoreApplication::exit(0);
        });
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(waitForEarlierInstance(*m_waiting, "en"), EarlierInstanceWaitResult::Primary);
        QVERIFY(seen);
        QVERIFY(timer.elapsed() < 20000);
        QTRY_VERIFY(!waitWindow());
        QVERIFY(QGuiApplication::quitOnLastWindowClosed());

        // The one that waited is the primary now: it answers a later start.
        QSignalSpy raised(m_waiting.get(), &SingleInstanceGuard::raiseRequested);
        SingleInstanceGuard later;
        QCOMPARE(later.pollEndingHolder(), SingleInstanceGuard::HolderPoll::Raised);
        QTRY_COMPARE_WITH_TIMEOUT(raised.count(), 1, 5000);
    }

    void aHolderThatAnswersAMomentLaterIsRaisedWithoutAWindow()
    {
        // The holder was only starting: by the wait's first look it listens.
        m_ending.reset();
        SingleInstanceGuard answering;
        QVERIFY(answering.tryBecomePrimary());
        QSignalSpy raised(&answering, &SingleInstanceGuard::raiseRequested);
        LogCapture log;
        QCOMPARE(waitForEarlierInstance(*m_waiting, "ko"), EarlierInstanceWaitResult::Raised);
        QTRY_COMPARE_WITH_TIMEOUT(raised.count(), 1, 5000);
        QCOMPARE(log.count(QRegularExpression("single-instance-secondary waiting ")), 0);
        QCOMPARE(log.count(QRegularExpression("single-instance-secondary wait-ended result= raised waitedMs= \\d+$")),
                 1);
    }

    void theLanguageIsTheOneTheStoreKept()
    {
        // Read while the earlier instance may still run: nothing is loaded or written.
        TestEnvironment env;
        env.applyToCurrentProcessAsProgram();
        QCOMPARE(LocalSettingsStore::storedLanguage(), QString("ko"));
        {
            LocalSettingsStore store;
            store.load();
            store.setLanguage("ja");
            store.save();
        }
        QCOMPARE(LocalSettingsStore::storedLanguage(), QString("ja"));
    }
};

QTEST_MAIN(TestEarlierInstanceWait)
#include "tst_earlierinstancewait.moc"
