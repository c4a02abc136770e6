// What a slot's tile and a status dot show, over the states a camera passes.
#include "manager/slotpreviews/TileStatusRules.h"

#include <QTest>

using mavo::app::SlotStatusInputs;

// Lets QTest carry the struct in a data column and fetch it back. The macro has to stand at global
// scope, outside the namespace below.
Q_DECLARE_METATYPE(SlotStatusInputs)

namespace {

// Shared by every slot built with the helper, so the default-built inputs in the first row are the
// ones that lack a registration.
const QString kReg = QStringLiteral("reg_0123456789ab");

// Three flags stand in a row and the compiler will not notice a swap: after the row status come
// the deferred error, the pending Wi-Fi connect and the link. An empty row status stands for a
// camera without a row.
SlotStatusInputs slot(bool wireless, const char* rowStatus, bool deferred, bool pending, bool linkOk)
{
    SlotStatusInputs inputs;
    inputs.registeredCameraId = kReg;
    inputs.wireless = wireless;
    inputs.rowStatus = QString::fromLatin1(rowStatus);
    inputs.errorDeferred = deferred;
    inputs.wifiConnectPending = pending;
    inputs.linkOk = linkOk;
    return inputs;
}

} // namespace

class TestTileStatusRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows fix an order of precedence. A missing registration is an error and a streaming row
    // wins over the rest. After that, a reason to wait turns an error or a missing row into
    // connecting, and which reasons count depends on whether the slot is wireless.
    void slotStatus_data()
    {
        QTest::addColumn<SlotStatusInputs>("inputs");
        QTest::addColumn<QString>("want");
        // wireless, row status, deferred, Wi-Fi connect pending, link
        QTest::newRow("no registration") << SlotStatusInputs{} << QStringLiteral("error");
        QTest::newRow("wired streaming")
            << slot(false, "streaming", false, false, true) << QStringLiteral("streaming");
        // All the signs of trouble are set at once here, including a link that is down, and the
        // tile still shows streaming.
        QTest::newRow("streaming beats every deferral")
            << slot(true, "streaming", true, true, false) << QStringLiteral("streaming");
        // This row and the next differ only in the deferred flag, so the flag alone decides
        // between connecting and error.
        QTest::newRow("wired error within its grace")
            << slot(false, "error", true, false, true) << QStringLiteral("connecting");
        QTest::newRow("wired error after its grace")
            << slot(false, "error", false, false, true) << QStringLiteral("error");
        // A pending Wi-Fi connect says nothing about a cable, so it must not hide the error of a
        // wired camera.
        QTest::newRow("wired pending counts only for wireless")
            << slot(false, "error", false, true, true) << QStringLiteral("error");
        QTest::newRow("wired connecting row")
            << slot(false, "connecting", false, false, false) << QStringLiteral("connecting");
        QTest::newRow("wired without row in its grace")
            << slot(false, "", true, false, false) << QStringLiteral("connecting");
        // For a wired slot a link that is up does not excuse a missing row. The same inputs with
        // wireless set give connecting further down.
        QTest::newRow("wired without row, link up")
            << slot(false, "", false, false, true) << QStringLiteral("error");
        QTest::newRow("wired without row after its grace")
            << slot(false, "", false, false, false) << QStringLiteral("error");
        // For a wireless slot the pending connect does what the grace does for a wired one: the
        // error is held back while an attempt is under way.
        QTest::newRow("wireless error while connect pending")
            << slot(true, "error", false, true, false) << QStringLiteral("connecting");
        QTest::newRow("wireless error, nothing pending")
            << slot(true, "error", false, false, true) << QStringLiteral("error");
        // Without a row, either a link that is up or a pending connect is enough for connecting.
        // With neither, the next row expects error.
        QTest::newRow("wireless without row, link up")
            << slot(true, "", false, false, true) << QStringLiteral("connecting");
        QTest::newRow("wireless without row, link down")
            << slot(true, "", false, false, false) << QStringLiteral("error");
        QTest::newRow("wireless without row, connect pending")
            << slot(true, "", false, true, false) << QStringLiteral("connecting");
        // A connecting row is shown as it is, even when the link is down and nothing is pending.
        QTest::newRow("wireless connecting row, link down")
            << slot(true, "connecting", false, false, false) << QStringLiteral("connecting");
    }

    void slotStatus()
    {
        QFETCH(SlotStatusInputs, inputs);
        QFETCH(QString, want);
        QCOMPARE(mavo::app::slotConnectionStatus(inputs), want);
    }

    // The registry decides when it says wireless or wired. Otherwise either of the two slot fields
    // can make the slot wireless, and wired is what remains.
    void slotConnectionType_data()
    {
        QTest::addColumn<QString>("registryType");
        QTest::addColumn<QString>("slotType");
        QTest::addColumn<QString>("slotConnection");
        QTest::addColumn<QString>("want");
        QTest::newRow("registry wireless beats a wired slot")
            << QStringLiteral("wireless") << QStringLiteral("wired") << QStringLiteral("wired")
            << QStringLiteral("wireless");
        QTest::newRow("registry wired beats a wireless slot")
            << QStringLiteral("wired") << QStringLiteral("wireless") << QStringLiteral("wireless")
            << QStringLiteral("wired");
        QTest::newRow("unknown registration, wireless slot type")
            << QString() << QStringLiteral("wireless") << QString() << QStringLiteral("wireless");
        QTest::newRow("unknown registration, wireless connection type")
            << QString() << QString() << QStringLiteral("wireless") << QStringLiteral("wireless");
        // The registry type "usb" is neither of the two known words, so it is passed over like an
        // empty one instead of being read as wired.
        QTest::newRow("untyped registration goes by the slot")
            << QStringLiteral("usb") << QStringLiteral("wireless") << QString() << QStringLiteral("wireless");
        QTest::newRow("empty slot") << QString() << QString() << QString() << QStringLiteral("wired");
    }

    void slotConnectionType()
    {
        QFETCH(QString, registryType);
        QFETCH(QString, slotType);
        QFETCH(QString, slotConnection);
        QFETCH(QString, want);
        QCOMPARE(mavo::app::slotConnectionType(registryType, slotType, slotConnection), want);
    }

    // A dot has its own rules and its own word, online, which the tile does not use. A wireless
    // dot follows the link alone. A wired dot shows streaming and error from the row and goes by
    // the link for other states.
    void statusDot_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("linkOk");
        QTest::addColumn<QString>("want");
        // The row still says streaming, but without a link the wireless dot turns to error. The
        // wired row with the same values below keeps streaming.
        QTest::newRow("wireless streaming, link down")
            << QStringLiteral("wireless") << QStringLiteral("streaming") << false << QStringLiteral("error");
        QTest::newRow("wireless error, link up")
            << QStringLiteral("wireless") << QStringLiteral("error") << true << QStringLiteral("online");
        QTest::newRow("wireless without row, link up")
            << QStringLiteral("wireless") << QStringLiteral("") << true << QStringLiteral("online");
        QTest::newRow("wired streaming, link down")
            << QStringLiteral("wired") << QStringLiteral("streaming") << false << QStringLiteral("streaming");
        QTest::newRow("wired error, link up")
            << QStringLiteral("wired") << QStringLiteral("error") << true << QStringLiteral("error");
        // Connecting is not shown by the dot: the link turns it into online here and into error in
        // the next row.
        QTest::newRow("wired connecting, link up")
            << QStringLiteral("wired") << QStringLiteral("connecting") << true << QStringLiteral("online");
        QTest::newRow("wired connecting, link down")
            << QStringLiteral("wired") << QStringLiteral("connecting") << false << QStringLiteral("error");
        QTest::newRow("wired without row, link up")
            << QStringLiteral("wired") << QStringLiteral("") << true << QStringLiteral("online");
        // An empty type gives the same answer as wired with these values, so only the word
        // wireless selects the link-only rule.
        QTest::newRow("other type follows wired")
            << QStringLiteral("") << QStringLiteral("connecting") << true << QStringLiteral("online");
    }

    void statusDot()
    {
        QFETCH(QString, type);
        QFETCH(QString, status);
        QFETCH(bool, linkOk);
        QFETCH(QString, want);
        QCOMPARE(mavo::app::statusDot(type, status, linkOk), want);
    }
};

// No application object is created, so the rules under test must stay plain functions that need no
// event loop.
QTEST_APPLESS_MAIN(TestTileStatusRules)
#include "tst_tilestatusrules.moc"
