#include "shell/DigitOnlyImeGuard.h"

#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTest>

using mavo::app::DigitOnlyImeGuard;

namespace {

// Stands in for a text field: records the input-method events that reach it.
class Field : public QObject
{
public:
    QStringList commits;
    int inputMethodEvents = 0;
    int keyEvents = 0;

    // An input-method event is consumed here and its commit text recorded even when empty, so a
    // blocked event that still arrived would show in both the list and the count.
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::InputMethod) {
            ++inputMethodEvents;
            commits << static_cast<QInputMethodEvent*>(e)->commitString();
            return true;
        }
        if (e->type() == QEvent::KeyPress)
            ++keyEvents;
        return QObject::event(e);
    }
};

bool sendCommit(Field& field, const QString& commit, const QString& preedit = {})
{
    QInputMethodEvent event(preedit, {});
    // Start 0 and length 0 replace no existing text, so the commit is a plain insertion.
    event.setCommitString(commit, 0, 0);
    return QCoreApplication::sendEvent(&field, &event);
}

} // namespace

class TestImeGuard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void filterRules_data()
    {
        QTest::addColumn<bool>("ssid");
        QTest::addColumn<QString>("preedit");
        QTest::addColumn<QString>("commit");
        // As the rows show, 0 lets the event through unchanged and leaves the filtered text empty,
        // 1 blocks it whole, and 2 passes on only the filtered text.
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("filtered");
        QTest::newRow("composition") << false << QString::fromUtf8("ㅎ") << "" << 1 << "";
        // A non-empty preedit decides first: "abc" alone would be fine for an SSID, yet the
        // outcome is 1.
        QTest::newRow("composition with commit") << true << "a" << "abc" << 1 << "";
        QTest::newRow("nothing") << false << "" << "" << 0 << "";
        QTest::newRow("digits") << false << "" << "0123456789" << 0 << "";
        QTest::newRow("AB-12 digits") << false << "" << "AB-12" << 2 << "12";
        QTest::newRow("AB-12 ssid") << true << "" << "AB-12" << 0 << "";
        QTest::newRow("AB 12 ssid") << true << "" << "AB 12" << 2 << "AB12";
        QTest::newRow("underscore ssid") << true << "" << "NOLT_cam-1" << 0 << "";
        QTest::newRow("full-width digits") << false << "" << QString::fromUtf8("１２３") << 1 << "";
        QTest::newRow("full-width letters ssid") << true << "" << QString::fromUtf8("ＡＢ") << 1 << "";
        QTest::newRow("hangul ssid") << true << "" << QString::fromUtf8("한글a") << 2 << "a";
        // When no character survives, the outcome is 1, not 2 with an empty text.
        QTest::newRow("blank digits") << false << "" << " " << 1 << "";
    }

    void filterRules()
    {
        QFETCH(bool, ssid);
        QFETCH(QString, preedit);
        QFETCH(QString, commit);
        QFETCH(int, outcome);
        QFETCH(QString, filtered);
        QString out;
        QCOMPARE(DigitOnlyImeGuard::filterCommitText(preedit, commit,
                                                     ssid ? &DigitOnlyImeGuard::isSsidCharacter
                                                          : &DigitOnlyImeGuard::isDigitCharacter,
                                                     &out),
                 outcome);
        QCOMPARE(out, filtered);
    }

    void digitFieldGetsOnlyDigits()
    {
        DigitOnlyImeGuard guard;
        Field field;
        guard.install(&field);
        QCOMPARE(field.property("_mavoRestrictedIme").toBool(), true);
        QCOMPARE(field.property("_mavoRestrictedImeMode").toString(), QString("digits"));

        sendCommit(field, "AB-12");
        QCOMPARE(field.commits, QStringList{"12"});
        // A composition never reaches the field.
        sendCommit(field, "", QString::fromUtf8("하"));
        // Full-width digits from a Japanese input method are blocked.
        sendCommit(field, QString::fromUtf8("１２"));
        // Still 1 after three sends: the composition and the full-width commit were stopped, not
        // delivered with empty text.
        QCOMPARE(field.inputMethodEvents, 1);
        sendCommit(field, "345");
        QCOMPARE(field.commits, (QStringList{"12", "345"}));
    }

    void ssidFieldKeepsNetworkNameCharacters()
    {
        DigitOnlyImeGuard guard;
        Field field;
        guard.installWifiSsid(&field);
        sendCommit(field, "AB-12");
        sendCommit(field, "AB 12");
        QCOMPARE(field.commits, (QStringList{"AB-12", "AB12"}));
    }

    void firstModeStays()
    {
        DigitOnlyImeGuard guard;
        Field field;
        // The later SSID install must not loosen the field: in SSID mode AB-12 would arrive whole,
        // in digits mode only 12 does.
        guard.install(&field);
        guard.installWifiSsid(&field);
        QCOMPARE(field.property("_mavoRestrictedImeMode").toString(), QString("digits"));
        sendCommit(field, "AB-12");
        QCOMPARE(field.commits, QStringList{"12"});
    }

    void contentItemIsGuardedToo()
    {
        DigitOnlyImeGuard guard;
        QObject control;
        Field content;
        // The guard is handed the control alone and has to reach the object that receives the text
        // through this property.
        control.setProperty("contentItem", QVariant::fromValue<QObject*>(&content));
        guard.installWifiSsid(&control);
        QCOMPARE(content.property("_mavoRestrictedImeMode").toString(), QString("ssid"));
        sendCommit(content, "a b");
        QCOMPARE(content.commits, QStringList{"ab"});
        guard.install(nullptr);
    }

    void keyPressesPassUntouched()
    {
        DigitOnlyImeGuard guard;
        Field field;
        guard.install(&field);
        // A letter in a digits field still arrives as a key press, because the guard restricts
        // input-method text, not keys.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
        QCoreApplication::sendEvent(&field, &press);
        QCOMPARE(field.keyEvents, 1);
    }
};

QTEST_MAIN(TestImeGuard)
#include "tst_imeguard.moc"
