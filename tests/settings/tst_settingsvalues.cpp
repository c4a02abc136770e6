/*
 * Checks the value rules of the settings with Qt Test: spelling normalizers, slot numbers,
 * recording layers, RTSP URL cleaning and the move of wireless endpoints into camera
 * registrations. Qt Test runs a slot such as normalizers once for each row that normalizers_data
 * puts in its table. The migration tests build variant maps with small helpers and pass in a
 * registration list and a log. The migration changes both in place, and the tests then compare
 * them with what is expected.
 */
#include "settings/RtspAddressNormalization.h"
#include "settings/SettingsMigrations.h"
#include "settings/SettingsValues.h"

#include <QTest>
#include <QRegularExpression>

using namespace mavo::app;

namespace {

QVariantMap wireless(const char* id, const char* createdAt, const char* url = "rtsp://127.0.0.2/live")
{
    return {{"registeredCameraId", id}, {"type", "wireless"}, {"createdAt", createdAt}, {"rtspUrl", url}};
}

// The fixed time equals that of reg_old in dropsNewerWireless, and the record is still expected to
// stay, so wired cameras must take no part in the contest for the oldest.
QVariantMap wired(const char* id)
{
    return {{"registeredCameraId", id}, {"type", "wired"}, {"createdAt", "2024-01-01T00:00:00Z"}};
}

QVariantMap endpoint(const char* url, const char* createdAt, const char* name = "")
{
    return {{"rtspUrl", url}, {"createdAt", createdAt}, {"displayName", name}};
}

QStringList idsOf(const QVariantList& records)
{
    QStringList ids;
    for (const QVariant& r : records)
        ids << r.toMap().value("registeredCameraId").toString();
    return ids;
}

} // namespace

class TestSettingsValues : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The kind column picks the function to call, which lets four normalizers share one table.
    // Each has a fallback for input it does not know: ko, single, RKA310 and wired.
    void normalizers_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("EN with region") << "language" << " EN-us" << "en";
        QTest::newRow("ja") << "language" << "ja_JP" << "ja";
        QTest::newRow("French") << "language" << "fr" << "ko";
        QTest::newRow("empty language") << "language" << "" << "ko";
        QTest::newRow("2x2") << "layout" << " 2X2 " << "dual";
        QTest::newRow("4") << "layout" << "4" << "dual";
        QTest::newRow("quad") << "layout" << "Quad" << "dual";
        QTest::newRow("1x2") << "layout" << "1x2" << "dual";
        QTest::newRow("other layout") << "layout" << "triple" << "single";
        QTest::newRow("rl9") << "model" << "rl9" << "RL9+";
        QTest::newRow("RL9+") << "model" << " rl9+ " << "RL9+";
        QTest::newRow("RKA510") << "model" << "rka510" << "RKA510";
        QTest::newRow("unlisted model") << "model" << "X100" << "RKA310";
        QTest::newRow("empty model") << "model" << "" << "RKA310";
        QTest::newRow("wireless") << "connection" << " WireLess" << "wireless";
        QTest::newRow("other connection") << "connection" << "bluetooth" << "wired";
    }
    void normalizers()
    {
        QFETCH(QString, kind);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QString got;
        // The last branch does not look at kind, so a new kind needs its own branch above it, or
        // its rows would run through normalizeConnectionType.
        if (kind == "language")
            got = normalizeLanguage(input);
        else if (kind == "layout")
            got = normalizeLayoutMode(input);
        else if (kind == "model")
            got = normalizeLastRegisterModel(input);
        else
            got = normalizeConnectionType(input);
        QCOMPARE(got, expected);
    }

    void slotLists()
    {
        QCOMPARE(slotListForLayoutMode("dual").size(), 2);
        QCOMPARE(slotListForLayoutMode("anything").size(), 1);
        QCOMPARE(slotListForLayoutMode("2x2").at(1).toMap().value("slotId").toString(), QStringLiteral("slot-2"));
        QCOMPARE(layoutModeIntFor("DUAL"), 2);
        QCOMPARE(layoutModeIntFor(""), 1);
        const SlotRecord record = makeSlotRecord("slot-1", QString());
        // Both keys must be there even though the camera id passed in is a null string. The next
        // check could not show that alone, since a missing key also reads as an empty string.
        QCOMPARE(record.keys(), (QStringList{"registeredCameraId", "slotId"}));
        QCOMPARE(record.value("registeredCameraId").toString(), QString(""));
    }

    // An id that is not empty picks the camera layer whatever the slot; without one, a slot above
    // 0 picks the slot layer and the rest is global.
    void recordingPrefsLayer_data()
    {
        QTest::addColumn<QString>("registeredCameraId");
        QTest::addColumn<int>("slotIndex");
        QTest::addColumn<int>("layer");
        const int camera = int(RecordingPrefsLayer::Camera);
        const int slot = int(RecordingPrefsLayer::Slot);
        const int global = int(RecordingPrefsLayer::Global);
        QTest::newRow("registered, in a slot") << "reg_a" << 2 << camera;
        QTest::newRow("registered, in no slot") << "reg_a" << 0 << camera;
        // Trimming is the camera layer's own: an id of spaces reaches it and
        // is refused there, never falling through to a slot.
        QTest::newRow("blank id") << "  " << 1 << camera;
        QTest::newRow("slot 1") << "" << 1 << slot;
        QTest::newRow("slot 2") << "" << 2 << slot;
        // Slot 3 still counts as a slot here, while shownSlotNumberOfId turns "slot-3" into 0.
        QTest::newRow("a slot the layout lacks") << "" << 3 << slot;
        QTest::newRow("no slot") << "" << 0 << global;
        QTest::newRow("negative slot") << "" << -1 << global;
    }
    void recordingPrefsLayer()
    {
        QFETCH(QString, registeredCameraId);
        QFETCH(int, slotIndex);
        QFETCH(int, layer);
        QCOMPARE(int(recordingPrefsLayerFor(registeredCameraId, slotIndex)), layer);
    }

    // A slot id reads as the number written after its first five
    // characters everywhere; only 1 and 2 name a slot of the layout.
    void slotNumbers_data()
    {
        QTest::addColumn<QString>("slotId");
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("shown");
        QTest::newRow("slot-1") << "slot-1" << 1 << 1;
        QTest::newRow("slot-2") << "slot-2" << 2 << 2;
        QTest::newRow("a stored slot the layout lacks") << "slot-7" << 7 << 0;
        QTest::newRow("slot-3") << "slot-3" << 3 << 0;
        QTest::newRow("slot-0") << "slot-0" << 0 << 0;
        QTest::newRow("leading zero") << "slot-02" << 2 << 2;
        QTest::newRow("other prefix") << "grid-2" << 2 << 2;
        QTest::newRow("no number") << "slot-x" << 0 << 0;
        QTest::newRow("no hyphen") << "slot1" << 0 << 0;
        // What follows the first five characters is "2-1", which is not a number as a whole, so
        // the result is 0 and not 2.
        QTest::newRow("number after a later hyphen") << "slot-2-1" << 0 << 0;
        QTest::newRow("zoom target") << "zoom" << 0 << 0;
        QTest::newRow("empty") << "" << 0 << 0;
    }
    void slotNumbers()
    {
        QFETCH(QString, slotId);
        QFETCH(int, number);
        QFETCH(int, shown);
        QCOMPARE(slotNumberOfId(slotId), number);
        QCOMPARE(shownSlotNumberOfId(slotId), shown);
        // Uses the number from the table, so isSlotNumber is checked apart from the parsing: 2
        // must pass, 0 and 7 must not.
        QCOMPARE(isSlotNumber(number), shown != 0);
    }

    // A shown camera follows its own slot, slot 1 when it sits in none of
    // the layout's, and never the selected slot (0).
    void effectiveSlots_data()
    {
        QTest::addColumn<int>("slotIndex");
        QTest::addColumn<int>("effective");
        QTest::newRow("no slot") << 0 << 1;
        QTest::newRow("slot 1") << 1 << 1;
        QTest::newRow("slot 2") << 2 << 2;
        // Unlike shownSlotNumberOfId, which answers 0 for slot 3, this falls back to slot 1.
        QTest::newRow("a slot the layout lacks") << 3 << 1;
        QTest::newRow("negative") << -1 << 1;
    }
    void effectiveSlots()
    {
        QFETCH(int, slotIndex);
        QFETCH(int, effective);
        QCOMPARE(effectiveRecordingSlot(slotIndex), effective);
    }

    void rtspUrl_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("upper-case scheme and host, fragment")
            << " RTSP://CAMERA.Local:554/live#x" << "rtsp://camera.local:554/live";
        QTest::newRow("dot segments") << "rtsp://cam/a/../live/./" << "rtsp://cam/live/";
        // A refused URL comes back as an empty string: another scheme, a missing host and
        // unparsable text all end this way.
        QTest::newRow("other scheme") << "http://cam/live" << "";
        QTest::newRow("no host") << "rtsp:///live" << "";
        QTest::newRow("garbage") << "::::" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("segment starting with a dot") << "rtsp://cam/a/.x/live" << "rtsp://cam/a/.x/live";
        QTest::newRow("segment of three dots") << "rtsp://cam/a/.../b/../live" << "rtsp://cam/a/.../live";
        QTest::newRow("empty segments stay") << "rtsp://cam//live" << "rtsp://cam//live";
        QTest::newRow("three leading slashes") << "rtsp://cam///live/." << "rtsp://cam///live/";
        QTest::newRow("trailing dot-dot") << "rtsp://cam/live/a/.." << "rtsp://cam/live/";
        QTest::newRow("above the root") << "rtsp://cam/../../live" << "rtsp://cam/live";
        // The encoded dots count as ".." and remove a, so decoding has to come before the segments
        // are resolved.
        QTest::newRow("encoded dots") << "rtsp://cam/a/%2E%2E/live" << "rtsp://cam/live";
        // %2F stays encoded, which makes "a%2F.." one segment. If it were decoded first, the ".."
        // would stand alone and remove a.
        QTest::newRow("encoded slash is no separator") << "rtsp://cam/a%2F../live" << "rtsp://cam/a%2F../live";
        QTest::newRow("user, port and query kept") << "rtsp://u:p@Cam:554/a/./b?x=1#f" << "rtsp://u:p@cam:554/a/b?x=1";
        // The normal form holds a plain space, so the second check in rtspUrl also shows that such
        // a space is accepted as input and left as it is.
        QTest::newRow("space in the path") << "rtsp://cam/my%20cam/./live" << "rtsp://cam/my cam/live";
    }
    void rtspUrl()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(normalizeEndpointRtspUrl(input), expected);
        // A stored normal form is normalised again on every load.
        QCOMPARE(normalizeEndpointRtspUrl(expected), expected);
    }

    // Tests paths without a URL around them, so relative and empty paths can be covered too. A
    // path that starts with a slash must keep it, and a final dot segment must leave a trailing
    // slash.
    void dotSegments_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("resolved");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("root") << "/" << "/";
        QTest::newRow("dot at the root") << "/." << "/";
        QTest::newRow("dot-dot at the root") << "/.." << "/";
        QTest::newRow("dot inside") << "/a/./b" << "/a/b";
        QTest::newRow("dot-dot inside") << "/a/b/../c" << "/a/c";
        QTest::newRow("trailing dot") << "/a/b/." << "/a/b/";
        QTest::newRow("trailing dot-dot") << "/a/b/.." << "/a/";
        QTest::newRow("dot-dot over an empty segment") << "/a//../b" << "/a/b";
        QTest::newRow("dot-prefixed segments") << "/.a/..b/...c" << "/.a/..b/...c";
        QTest::newRow("double slash") << "//live" << "//live";
        // The first ".." removes a, the second finds nothing left and is dropped, and no leading
        // slash is added, so b/c remains.
        QTest::newRow("relative") << "a/../../b/./c" << "b/c";
    }
    void dotSegments()
    {
        QFETCH(QString, path);
        QFETCH(QString, resolved);
        QCOMPARE(removeDotSegments(path), resolved);
        QCOMPARE(removeDotSegments(resolved), resolved);
    }

    void physicalUnitKeys()
    {
        QVariantList list{QVariantMap{{"registeredCameraId", "a"}},
                          QVariantMap{{"registeredCameraId", "b"}, {"physicalUnitId", ""}},
                          QVariantMap{{"registeredCameraId", "c"}, {"physicalUnitId", "pu_1"}}};
        ensurePhysicalUnitIdKeys(list);
        // The key itself has to be looked for: value gives an empty string for a missing key as
        // well, so the next check would pass without any change to the record.
        QVERIFY(list.at(0).toMap().contains("physicalUnitId"));
        QCOMPARE(list.at(0).toMap().value("physicalUnitId").toString(), QString(""));
        QCOMPARE(list.at(1).toMap().value("physicalUnitId").toString(), QString(""));
        QCOMPARE(list.at(2).toMap().value("physicalUnitId").toString(), QStringLiteral("pu_1"));
    }

    void dropsNewerWireless()
    {
        QVariantList regs{wireless("reg_new", "2024-05-01T00:00:00Z", "rtsp://a/live"), wired("reg_w"),
                          wireless("reg_old", "2024-01-01T00:00:00Z", "rtsp://b/live")};
        QStringList log;
        // Version 5 still migrates, while version6DoesNothing shows that 6 does not. The older
        // reg_old stays although it is last in the list, and the survivors keep their order.
        migrateWirelessEndpoints(5, regs, {}, log);
        QCOMPARE(idsOf(regs), (QStringList{"reg_w", "reg_old"}));
        QCOMPARE(log, QStringList{"dropped extra wireless registration reg_new (rtsp://a/live)"});
    }

    void equalTimesKeepFront()
    {
        QVariantList regs{wireless("reg_a", "2024-01-01T00:00:00Z"), wireless("reg_b", "2024-01-01T00:00:00Z"),
                          wireless("reg_c", "")};
        QStringList log;
        migrateWirelessEndpoints(0, regs, {}, log);
        // A missing time sorts first, so it is the oldest and stays.
        QCOMPARE(idsOf(regs), QStringList{"reg_c"});
        // The log is expected to name reg_b before reg_a, so equal times are dropped from the back
        // of the list.
        QCOMPARE(log.size(), 2);
        QVERIFY(log.at(0).contains("reg_b"));
        QVERIFY(log.at(1).contains("reg_a"));

        // With no record lacking a time, the tie itself decides: the one nearer the front stays. A
        // sort that reorders equal times would break this.
        QVariantList pair{wireless("reg_a", "2024-01-01T00:00:00Z"), wireless("reg_b", "2024-01-01T00:00:00Z")};
        log.clear();
        migrateWirelessEndpoints(5, pair, {}, log);
        QCOMPARE(idsOf(pair), QStringList{"reg_a"});
    }

    void promotesOldestValidEndpoint()
    {
        QVariantList regs{wired("reg_w")};
        QStringList log;
        // The ftp endpoint is the oldest but is set aside as invalid before ages count. Of the two
        // left, February beats March, and the March one is the single additional endpoint in the
        // log.
        const QVariantList endpoints{endpoint("RTSP://CAM-B/live#f", "2024-02-01T00:00:00Z", " Garden "),
                                     endpoint("ftp://bad", "2024-01-01T00:00:00Z"),
                                     endpoint("rtsp://cam-c/live", "2024-03-01T00:00:00Z")};
        migrateWirelessEndpoints(5, regs, endpoints, log);
        QCOMPARE(log, (QStringList{"ignored invalid wireless endpoint ftp://bad",
                                   "promoted wireless endpoint RTSP://CAM-B/live#f to registration",
                                   "ignored 1 additional wireless endpoints"}));
        QCOMPARE(regs.size(), 2);
        const QVariantMap added = regs.at(1).toMap();
        QCOMPARE(added.value("type").toString(), QStringLiteral("wireless"));
        QCOMPARE(added.value("rtspUrl").toString(), QStringLiteral("rtsp://cam-b/live"));
        QCOMPARE(added.value("stableKey").toString(), QStringLiteral("wireless:rtsp://cam-b/live"));
        QCOMPARE(added.value("displayName").toString(), QStringLiteral("Garden"));
        // The endpoint's own time is carried over, so the promoted camera keeps its age; updatedAt
        // below is checked only for its form.
        QCOMPARE(added.value("createdAt").toString(), QStringLiteral("2024-02-01T00:00:00Z"));
        QVERIFY(QRegularExpression("^reg_[0-9a-f]{8}$").match(added.value("registeredCameraId").toString()).hasMatch());
        QVERIFY(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$")
                    .match(added.value("updatedAt").toString())
                    .hasMatch());
        QCOMPARE(added.value("mavoCapable").toBool(), true);
        QCOMPARE(added.value("nameUserEdited").toBool(), false);
        QVERIFY(added.contains("physicalUnitId"));
    }

    void existingWirelessIgnoresEndpoints()
    {
        // One wireless camera is already registered, so neither endpoint is promoted and each gets
        // its own log line, in list order.
        QVariantList regs{wireless("reg_a", "2024-01-01T00:00:00Z")};
        QStringList log;
        migrateWirelessEndpoints(5, regs,
                                 {endpoint("rtsp://x/live", "2024-01-02T00:00:00Z"),
                                  endpoint("rtsp://y/live", "2024-01-03T00:00:00Z")},
                                 log);
        QCOMPARE(idsOf(regs), QStringList{"reg_a"});
        QCOMPARE(log, (QStringList{"ignored wireless endpoint rtsp://x/live (single wireless policy)",
                                   "ignored wireless endpoint rtsp://y/live (single wireless policy)"}));
    }

    void version6DoesNothing()
    {
        // Two wireless records and an endpoint would give an earlier version work to do, so an
        // unchanged list and an empty log show that the version alone stops the migration.
        QVariantList regs{wireless("reg_a", "1"), wireless("reg_b", "2")};
        QStringList log;
        migrateWirelessEndpoints(6, regs, {endpoint("rtsp://x/live", "")}, log);
        QCOMPARE(regs.size(), 2);
        QVERIFY(log.isEmpty());
    }

    void endpointWithBlankUrlUsesCameraAddress()
    {
        const QVariantMap r = registrationFromEndpoint("  ", "", "");
        // Only the two ends of the URL are compared, so the test holds whatever host and port
        // stand between them.
        QVERIFY(r.value("rtspUrl").toString().startsWith("rtsp://"));
        QVERIFY(r.value("rtspUrl").toString().endsWith("/live"));
        QVERIFY(!r.value("createdAt").toString().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSettingsValues)
#include "tst_settingsvalues.moc"
