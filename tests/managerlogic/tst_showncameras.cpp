// The shown cameras: the rows QML reads and what is told when they change.
#include "manager/core/ShownCameras.h"

#include <QSignalSpy>
#include <QTest>

using mavo::app::ShownCamera;
using mavo::app::ShownCameras;

namespace {

// Each text is derived from the id, so "a" gives the name "Cam a" and the registration "reg_a".
// The status starts as connecting, and changesAreToldOnce relies on that when it sets connecting
// again and expects silence.
ShownCamera wired(const QString& id)
{
    return ShownCamera::of(id, QStringLiteral("Cam ") + id, QStringLiteral("wired"), QStringLiteral("connecting"),
                           QStringLiteral("reg_") + id);
}

} // namespace

class TestShownCameras : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Optional fields stay out of the row until they are set, so QML can tell an unknown value
    // from a false, zero or empty one.
    void rowHoldsOnlyWhatIsSet()
    {
        ShownCamera camera = wired(QStringLiteral("a"));
        const QVariantMap base = camera.toVariantMap();
        // QVariantMap keeps its keys sorted, so this list has to be in alphabetical order. A field
        // added to every row must be added here at its sorted place.
        QCOMPARE(base.keys(), QStringList({"id", "name", "recording", "recordingPending", "recordingStatus",
                                           "registeredCameraId", "status", "type"}));
        QCOMPARE(base.value("recordingStatus").toString(), QStringLiteral("idle"));
        // The type is checked as well as the value because a text "false" would count as true in
        // QML.
        QCOMPARE(base.value("recording").typeId(), QMetaType::Bool);

        camera.expectedSsid = QString();
        camera.wifiLinkOk = false;
        camera.recordingStartedAtMs = 0;
        camera.usbVid = QStringLiteral("046D");
        const QVariantMap full = camera.toVariantMap();
        // An empty network name and a false link are values, not absences.
        QVERIFY(full.contains("expectedSsid"));
        QCOMPARE(full.value("wifiLinkOk").typeId(), QMetaType::Bool);
        QCOMPARE(full.value("recordingStartedAtMs").typeId(), QMetaType::LongLong);
        QCOMPARE(full.value("usbVid").toString(), QStringLiteral("046D"));
        QVERIFY(!full.contains("usbPid"));
    }

    void changesAreToldOnce()
    {
        ShownCameras shown;
        QSignalSpy changed(&shown, &ShownCameras::changed);
        QSignalSpy status(&shown, &ShownCameras::statusChanged);
        shown.append(wired(QStringLiteral("a")));
        QCOMPARE(changed.count(), 1);

        // None of these calls changes the row: the status is the same, an empty name is ignored,
        // the id is unknown, and the replacement equals what is there.
        shown.setStatus(QStringLiteral("a"), QStringLiteral("connecting"));
        shown.setName(QStringLiteral("a"), QString());
        shown.setName(QStringLiteral("missing"), QStringLiteral("x"));
        shown.replace(0, shown.at(0));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(status.count(), 0);

        shown.setStatus(QStringLiteral("a"), QStringLiteral("streaming"));
        QCOMPARE(changed.count(), 2);
        QCOMPARE(status.count(), 1);
        // The second argument of statusChanged is the new status.
        QCOMPARE(status.at(0).at(1).toString(), QStringLiteral("streaming"));

        // A status changed along with other fields is told as a status too.
        ShownCamera camera = shown.at(0);
        camera.status = QStringLiteral("error");
        camera.wifiLinkOk = false;
        // Two fields differ from the stored row, yet the replacement gives one changed and one
        // statusChanged.
        shown.replace(0, camera);
        QCOMPARE(changed.count(), 3);
        QCOMPARE(status.count(), 2);
        QCOMPARE(shown.toVariantList().at(0).toMap().value("status").toString(), QStringLiteral("error"));

        shown.remove(QStringLiteral("a"));
        QCOMPARE(changed.count(), 4);
        QVERIFY(shown.isEmpty());
    }

    void selectionIsToldOnChange()
    {
        ShownCameras shown;
        QSignalSpy selected(&shown, &ShownCameras::selectedChanged);
        // No row with this id was appended, so a selection may name a camera that is not in the
        // list.
        shown.select(QStringLiteral("a"));
        shown.select(QStringLiteral("a"));
        QCOMPARE(selected.count(), 1);
        QCOMPARE(shown.selected(), QStringLiteral("a"));
    }

    void displayNameFallsBack()
    {
        ShownCameras shown;
        ShownCamera camera = wired(QStringLiteral("a"));
        // A name of blanks only is treated as no name, so the fallback label is shown just as for
        // an unknown id.
        camera.name = QStringLiteral("  ");
        shown.append(camera);
        QCOMPARE(shown.displayNameOf(QStringLiteral("a")), QStringLiteral("카메라"));
        shown.setName(QStringLiteral("a"), QStringLiteral("Front"));
        QCOMPARE(shown.displayNameOf(QStringLiteral("a")), QStringLiteral("Front"));
        QCOMPARE(shown.displayNameOf(QStringLiteral("missing")), QStringLiteral("카메라"));
    }
};

QTEST_GUILESS_MAIN(TestShownCameras)
#include "tst_showncameras.moc"
