/*
 * Checks, with Qt Test, the rules that settle how a camera is recorded: which output profile and
 * quality apply, which slot is shown, when a stored profile is reset, and which choices are
 * locked. The table tests pair a function ending in _data, which fills named rows, with the test
 * of the same base name, which Qt runs once per row and which reads its columns by name. The last
 * three tests build an info map in layers, starting from defaults and then adding a camera entry
 * or player diagnostics. Each test makes its own inputs, so the tests share no state and can run
 * alone.
 */
#include "manager/recording/RecordingPaths.h"
#include "manager/recording/RecordingProfileRules.h"
#include "settings/SettingsValues.h"

#include <QTest>

using namespace mavo::app;

// Lets the enum travel as a QVariant, which addColumn and QFETCH rely on in the profile reset
// table. The macro has to stand at global scope, outside any namespace, hence the fully qualified
// name.
Q_DECLARE_METATYPE(mavo::app::RecordingProfileResetAction)

namespace {

// Builds a camera format map with the pixel format fixed to image/jpeg. That is why the label
// expected in entryLayer ends in MJPEG.
QVariantMap format(int width, int height, int fps)
{
    return {{QStringLiteral("pixelFormat"), QStringLiteral("image/jpeg")},
            {QStringLiteral("width"), width},
            {QStringLiteral("height"), height},
            {QStringLiteral("fps"), fps}};
}

} // namespace

// Qt Test finds the tests through the meta-object, so a new test has to be declared under private
// Q_SLOTS to run at all.
class TestRecordingProfileRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // With a registered camera that has stored nothing, the two settings fall back differently:
    // the profile comes from the slot (720p30), while the quality becomes "standard" and not the
    // slot's "lossless".
    void profileAndQuality_data()
    {
        QTest::addColumn<bool>("hasStore");
        QTest::addColumn<QString>("registeredId");
        // The dash marks a field the test leaves at its default, which keeps "nothing stored"
        // apart from storing some text.
        QTest::addColumn<QString>("cameraProfile"); // "-" for none stored
        QTest::addColumn<QString>("cameraQuality");
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("quality");
        // The slots hold "720p30" and "lossless" in every row.
        QTest::newRow("registered, nothing stored") << true << "reg_1" << "-" << "-" << "720p30" << "standard";
        QTest::newRow("registered, own choices") << true << "reg_1" << "480p30" << "high_performance" << "480p30"
                                                 << "high_performance";
        // An empty registered id means the camera is not registered, and then both settings come
        // from the slot.
        QTest::newRow("unregistered takes the slot's") << true << "" << "-" << "-" << "720p30" << "lossless";
        // The id decides, not the presence of camera values: with an empty id the stored 480p30
        // and high_performance are passed over for the slot's pair.
        QTest::newRow("unregistered ignores stray camera values") << true << "" << "480p30" << "high_performance"
                                                                  << "720p30" << "lossless";
        // Without a store neither the camera's nor the slot's values count, and the result is the
        // fixed pair 1080p30 and standard.
        QTest::newRow("no store") << false << "reg_1" << "480p30" << "high_performance" << "1080p30" << "standard";
        QTest::newRow("no store, unregistered") << false << "" << "-" << "-" << "1080p30" << "standard";
    }
    void profileAndQuality()
    {
        QFETCH(bool, hasStore);
        QFETCH(QString, registeredId);
        QFETCH(QString, cameraProfile);
        QFETCH(QString, cameraQuality);
        QFETCH(QString, profile);
        QFETCH(QString, quality);
        RecordingPrefsSnapshot prefs;
        prefs.hasStore = hasStore;
        prefs.registeredCameraId = registeredId;
        if (cameraProfile != QLatin1String("-"))
            prefs.cameraOutputProfile = cameraProfile;
        if (cameraQuality != QLatin1String("-"))
            prefs.cameraQuality = cameraQuality;
        prefs.slotOutputProfile = QStringLiteral("720p30");
        prefs.slotQuality = QStringLiteral("lossless");
        QCOMPARE(resolveRecordingOutputProfile(prefs), profile);
        QCOMPARE(resolveRecordingQualityPreset(prefs), quality);
    }

    // The number after the hyphen decides and the prefix does not matter, so "grid-2" gives 2.
    // Zero means no shown slot: it is the result for a number outside the two slots, such as 3,
    // and for text with no hyphen or no number.
    void slotNumbers_data()
    {
        QTest::addColumn<QString>("slotId");
        QTest::addColumn<int>("number");
        QTest::newRow("slot-1") << "slot-1" << 1;
        QTest::newRow("slot-2") << "slot-2" << 2;
        QTest::newRow("other prefix") << "grid-2" << 2;
        QTest::newRow("three") << "slot-3" << 0;
        QTest::newRow("no hyphen") << "slot1" << 0;
        QTest::newRow("no number") << "slot-x" << 0;
        QTest::newRow("empty") << "" << 0;
    }
    void slotNumbers()
    {
        QFETCH(QString, slotId);
        QFETCH(int, number);
        QCOMPARE(shownSlotNumberOfId(slotId), number);
        // These two checks do not depend on the row. Recording needs a real slot, so the "no slot"
        // value 0 becomes slot 1, while 2 stays as it is.
        QCOMPARE(effectiveRecordingSlot(0), 1);
        QCOMPARE(effectiveRecordingSlot(2), 2);
    }

    // An empty result means that no profile can be named yet. The profile text joins the frame
    // height and rate, so 1920 by 1080 at 15 becomes "1080p15".
    void preferredProfiles_data()
    {
        QTest::addColumn<QVariantMap>("current");
        QTest::addColumn<bool>("wireless");
        QTest::addColumn<QString>("profile");
        QTest::newRow("wired, unknown format") << QVariantMap() << false << "";
        // A wireless camera has a default to fall back on when its format is unknown; a wired one
        // yields an empty result.
        QTest::newRow("wireless, unknown format") << QVariantMap() << true << "1080p30";
        QTest::newRow("1080p30") << format(1920, 1080, 30) << false << "1080p30";
        QTest::newRow("1080p at 15") << format(1920, 1080, 15) << false << "1080p15";
        // A known format wins over the wireless default, so this is 720p30 and not 1080p30.
        QTest::newRow("720p") << format(1280, 720, 30) << true << "720p30";
        // A rate of zero counts as an unknown format even though the size is valid.
        QTest::newRow("zero rate") << format(1280, 720, 0) << false << "";
    }
    void preferredProfiles()
    {
        QFETCH(QVariantMap, current);
        QFETCH(bool, wireless);
        QFETCH(QString, profile);
        QCOMPARE(preferredRecordingOutputProfile(current, wireless), profile);
    }

    // The rows follow the decision from its guards to its outcomes. Only StoreProfile comes with a
    // profile name; the other actions expect an empty one.
    void profileResets_data()
    {
        QTest::addColumn<bool>("hasStore");
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("registeredId");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("wireless");
        QTest::addColumn<QString>("preferred");
        QTest::addColumn<bool>("storeHasProfile");
        QTest::addColumn<RecordingProfileResetAction>("action");
        QTest::addColumn<QString>("profile");
        using A = RecordingProfileResetAction;
        // This row and the next two each break one precondition: a store, a slot of 1 or 2, and an
        // id that is more than blanks. Everything else in them would allow a reset, so None can
        // only come from the broken one.
        QTest::newRow("no store") << false << 1 << "reg_1" << true << false << "720p30" << false << A::None << "";
        QTest::newRow("slot 3") << true << 3 << "reg_1" << true << false << "720p30" << false << A::None << "";
        QTest::newRow("blank id") << true << 1 << "  " << true << false << "720p30" << false << A::None << "";
        // A profile already in the store is left alone, and a reset still waiting for this camera
        // is dropped so that it cannot overwrite the choice later.
        QTest::newRow("user's choice kept") << true << 2 << "reg_1" << true << false << "720p30" << true
                                            << A::DropPending << "";
        // The camera is active but its preferred profile is still empty, so the reset is queued
        // until there is something to store.
        QTest::newRow("wired, format unknown") << true << 1 << "reg_1" << true << false << "" << false
                                               << A::QueuePending << "";
        QTest::newRow("wired, format known") << true << 1 << "reg_1" << true << false << "1080p30" << false
                                             << A::StoreProfile << "1080p30";
        // Wireless needs neither an active entry nor a preferred profile: 1080p30 is stored at
        // once.
        QTest::newRow("wireless, not active") << true << 2 << "reg_w" << false << true << "" << false
                                              << A::StoreProfile << "1080p30";
        // A wired camera needs an active entry as well as a preferred profile. Here 720p30 is
        // given but the entry is missing, so the reset waits.
        QTest::newRow("wired, not active") << true << 2 << "reg_1" << false << false << "720p30" << false
                                           << A::QueuePending << "";
    }
    void profileResets()
    {
        QFETCH(bool, hasStore);
        QFETCH(int, slot);
        QFETCH(QString, registeredId);
        QFETCH(bool, active);
        QFETCH(bool, wireless);
        QFETCH(QString, preferred);
        QFETCH(bool, storeHasProfile);
        QFETCH(RecordingProfileResetAction, action);
        QFETCH(QString, profile);
        RecordingProfileResetInputs inputs;
        inputs.hasStore = hasStore;
        inputs.slotIndex = slot;
        inputs.registeredCameraId = registeredId;
        inputs.hasActiveEntry = active;
        inputs.registeredAsWireless = wireless;
        inputs.preferredProfile = preferred;
        inputs.storeHasProfile = storeHasProfile;
        const RecordingProfileReset reset = planRecordingProfileReset(inputs);
        QCOMPARE(reset.action, action);
        QCOMPARE(reset.profile, profile);
    }

    // Stream copy applies when a wireless camera keeps its original profile. Quality can be
    // selected unless the stream is copied or a wireless camera lacks the codecs to re-encode.
    void choiceLocks_data()
    {
        QTest::addColumn<bool>("wireless");
        QTest::addColumn<QString>("profile");
        QTest::addColumn<bool>("reencodeAvailable");
        QTest::addColumn<bool>("streamCopy");
        QTest::addColumn<bool>("qualityNeedsCodecs");
        QTest::addColumn<bool>("profileNeedsCodecs");
        QTest::addColumn<bool>("qualitySelectable");
        QTest::newRow("wired") << false << "1080p30" << true << false << false << false << true;
        // A wired camera encodes its raw frames: the decoder is not its need.
        QTest::newRow("wired, no codecs") << false << "720p30" << false << false << false << false << true;
        QTest::newRow("wired, original") << false << "original" << true << false << false << false << true;
        QTest::newRow("wireless, fixed profile") << true << "720p30" << true << false << false << false << true;
        // The codecs are there, yet quality stays locked, because a copied stream is not encoded
        // again and a preset would have no effect.
        QTest::newRow("wireless, original") << true << "original" << true << true << false << false << false;
        QTest::newRow("wireless, an older name of original") << true << "auto" << true
                                                             << true << false << false << false;
        // A fixed profile on a wireless camera means re-encoding, so without codecs both the
        // profile and the quality are reported as needing them.
        QTest::newRow("wireless, fixed profile, no codecs") << true << "720p30" << false
                                                            << false << true << true << false;
        // The original profile works without codecs, so only the quality is reported as needing
        // them.
        QTest::newRow("wireless, original, no codecs") << true << "original" << false
                                                       << true << true << false << false;
    }
    void choiceLocks()
    {
        QFETCH(bool, wireless);
        QFETCH(QString, profile);
        QFETCH(bool, reencodeAvailable);
        QFETCH(bool, streamCopy);
        QFETCH(bool, qualityNeedsCodecs);
        QFETCH(bool, profileNeedsCodecs);
        QFETCH(bool, qualitySelectable);
        const RecordingChoiceLocks locks = recordingChoiceLocks(wireless, profile, reencodeAvailable);
        QCOMPARE(locks.streamCopy, streamCopy);
        QCOMPARE(locks.qualityNeedsMissingCodecs, qualityNeedsCodecs);
        QCOMPARE(locks.outputProfileNeedsMissingCodecs, profileNeedsCodecs);
        QCOMPARE(locks.qualitySelectable, qualitySelectable);
        // The map must carry the same four flags under these key names. A missing key would read
        // as false, so the rows that expect true are what pin each name.
        const QVariantMap map = recordingChoiceLocksMap(locks);
        QCOMPARE(map.value("streamCopy").toBool(), streamCopy);
        QCOMPARE(map.value("qualityNeedsMissingCodecs").toBool(), qualityNeedsCodecs);
        QCOMPARE(map.value("outputProfileNeedsMissingCodecs").toBool(), profileNeedsCodecs);
        QCOMPARE(map.value("qualitySelectable").toBool(), qualitySelectable);
    }

    // Slot and base path are not set here, so the expected slot 1 and the global base path come
    // from the defaults themselves.
    void defaultLayerOnly()
    {
        RecordingInfoDefaults defaults;
        defaults.cameraId = QStringLiteral("cam_x");
        defaults.qualityPreset = QStringLiteral("standard");
        defaults.outputProfile = QStringLiteral("1080p30");
        const QVariantMap info = recordingInfoDefaultLayer(defaults);
        QCOMPARE(info.value(QStringLiteral("cameraId")).toString(), QStringLiteral("cam_x"));
        QCOMPARE(info.value(QStringLiteral("recordingStatus")).toString(), QStringLiteral("idle"));
        QCOMPARE(info.value(QStringLiteral("slotIndex")).toInt(), 1);
        // The em dash is the placeholder for a size or rate that is not known yet.
        QCOMPARE(info.value(QStringLiteral("resolution")).toString(), QStringLiteral("\u2014"));
        QCOMPARE(info.value(QStringLiteral("fps")).toString(), QStringLiteral("\u2014"));
        QCOMPARE(info.value(QStringLiteral("usesGlobalBasePath")).toBool(), true);
        QCOMPARE(info.value(QStringLiteral("basePath")).toString(), defaultRecordingBasePath());
        QCOMPARE(info.value(QStringLiteral("encodingQualityPreset")).toString(), QStringLiteral("standard"));
        // The key must exist but hold no value. Both checks are needed, since reading an absent
        // key also gives an invalid QVariant.
        QVERIFY(info.contains(QStringLiteral("appliedBitrateKbps")));
        QVERIFY(!info.value(QStringLiteral("appliedBitrateKbps")).isValid());
        // Keys that the default layer must leave out. The second argument of QVERIFY2 makes a
        // failure name the offending key.
        for (const char* absent : {"name", "status", "cameraModel", "formatLabel", "plannedOutputWidth",
                                   "requestedOutputProfile", "recordingStreamCopy"})
            QVERIFY2(!info.contains(QLatin1String(absent)), absent);
    }

    // Runs three passes over one entry that is changed between them. The info map is rebuilt from
    // the defaults each time, so a key written in one pass cannot hide its absence in the next.
    void entryLayer()
    {
        RecordingInfoDefaults defaults;
        defaults.cameraId = QStringLiteral("cam_1");
        defaults.slotIndex = 2;
        defaults.basePath = QStringLiteral("/srv/rec");
        QVariantMap entry{{QStringLiteral("id"), QStringLiteral("cam_1")},
                          {QStringLiteral("type"), QStringLiteral("wired")},
                          {QStringLiteral("name"), QStringLiteral("Bench")},
                          {QStringLiteral("status"), QStringLiteral("streaming")},
                          {QStringLiteral("recording"), true},
                          {QStringLiteral("recordingPending"), true},
                          {QStringLiteral("recordingStatus"), QStringLiteral("recording")},
                          {QStringLiteral("cameraModel"), QStringLiteral(" rka510 ")}};

        QVariantMap info = recordingInfoDefaultLayer(defaults);
        applyRecordingInfoEntryLayer(info, entry, format(1280, 720, 30), true);
        QCOMPARE(info.value(QStringLiteral("slotIndex")).toInt(), 2);
        QCOMPARE(info.value(QStringLiteral("basePath")).toString(), QStringLiteral("/srv/rec"));
        QCOMPARE(info.value(QStringLiteral("name")).toString(), QStringLiteral("Bench"));
        QCOMPARE(info.value(QStringLiteral("status")).toString(), QStringLiteral("streaming"));
        QCOMPARE(info.value(QStringLiteral("recording")).toBool(), true);
        QCOMPARE(info.value(QStringLiteral("recordingPending")).toBool(), true);
        // The model name is trimmed and put in upper case.
        QCOMPARE(info.value(QStringLiteral("cameraModel")).toString(), QStringLiteral("RKA510"));
        QCOMPARE(info.value(QStringLiteral("resolution")).toString(), QString::fromUtf8("1280×720"));
        QCOMPARE(info.value(QStringLiteral("fps")).toString(), QStringLiteral("30"));
        QCOMPARE(info.value(QStringLiteral("pixelFormat")).toString(), QStringLiteral("image/jpeg"));
        QCOMPARE(info.value(QStringLiteral("formatLabel")).toString(), QString::fromUtf8("1280×720 @ 30fps (MJPEG)"));
        QCOMPARE(info.value(QStringLiteral("hasSelectableFormats")).toBool(), true);

        // Second pass: an empty format. The resolution becomes the Korean text for "profile
        // default", no format label is written, and formats are not selectable although the last
        // argument is still true.
        entry.insert(QStringLiteral("cameraModel"), QStringLiteral("RL9"));
        info = recordingInfoDefaultLayer(defaults);
        applyRecordingInfoEntryLayer(info, entry, QVariantMap(), true);
        QCOMPARE(info.value(QStringLiteral("resolution")).toString(), QString::fromUtf8("프로필 기본"));
        QCOMPARE(info.value(QStringLiteral("fps")).toString(), QStringLiteral("30"));
        QCOMPARE(info.value(QStringLiteral("hasSelectableFormats")).toBool(), false);
        QVERIFY(!info.contains(QStringLiteral("formatLabel")));

        // Third pass: wireless. The 640 by 480 format at 15 fps is ignored in favour of 1920 by
        // 1080 at 30, and the model is left out although the entry still holds one.
        entry.insert(QStringLiteral("type"), QStringLiteral("wireless"));
        info = recordingInfoDefaultLayer(defaults);
        applyRecordingInfoEntryLayer(info, entry, format(640, 480, 15), true);
        QCOMPARE(info.value(QStringLiteral("type")).toString(), QStringLiteral("wireless"));
        QCOMPARE(info.value(QStringLiteral("resolution")).toString(), QString::fromUtf8("1920×1080"));
        QCOMPARE(info.value(QStringLiteral("fps")).toString(), QStringLiteral("30"));
        QCOMPARE(info.value(QStringLiteral("hasSelectableFormats")).toBool(), false);
        QVERIFY(!info.contains(QStringLiteral("cameraModel")));
    }

    // Applies the player layer straight onto the defaults, first for an idle player and then for a
    // recording one.
    void playerLayer()
    {
        RecordingInfoDefaults defaults;
        defaults.cameraId = QStringLiteral("cam_1");
        defaults.qualityPreset = QStringLiteral("lossless");
        defaults.outputProfile = QStringLiteral("720p30");
        RecordingPlayerDiagnostics player;
        player.status = QStringLiteral("idle");
        player.requestedQualityPreset = QStringLiteral("standard");
        player.appliedQualityPreset = QStringLiteral("standard");
        player.previewSkippedFrames = 7;

        // A streaming player that has not recorded keeps the camera's own preset.
        QVariantMap info = recordingInfoDefaultLayer(defaults);
        applyRecordingInfoPlayerLayer(info, player, QVariantMap());
        QCOMPARE(info.value(QStringLiteral("encodingQualityPreset")).toString(), QStringLiteral("lossless"));
        QCOMPARE(info.value(QStringLiteral("preset")).toString(), QStringLiteral("lossless"));
        // No start time is set on the idle player, and that is reported as 0.
        QCOMPARE(info.value(QStringLiteral("recordingStartedAtMs")).toLongLong(), 0);
        QCOMPARE(info.value(QStringLiteral("previewSkippedFrames")).toULongLong(), quint64(7));
        // The pending flag comes from the entry map passed as the last argument. It is empty here,
        // so the flag is false; the second pass sets it there and gets true.
        QCOMPARE(info.value(QStringLiteral("recordingPending")).toBool(), false);
        QCOMPARE(info.value(QStringLiteral("recordingOutputProfile")).toString(), QStringLiteral("720p30"));
        QVERIFY(info.contains(QStringLiteral("plannedOutputWidth")));

        // Once recording, the player's values take over. Requested and applied presets differ on
        // purpose: encodingQualityPreset has to show the applied high_performance, while
        // requestedPreset keeps lossless.
        player.recording = true;
        player.status = QStringLiteral("recording");
        player.requestedQualityPreset = QStringLiteral("lossless");
        player.appliedQualityPreset = QStringLiteral("high_performance");
        player.appliedOutputProfile = QStringLiteral("720p30");
        player.plannedOutputWidth = 1280;
        player.appliedBitrateKbps = 4000;
        // The value ends in 123 milliseconds so that rounding to whole seconds on the way through
        // the map would fail the check below.
        player.startedAt = QDateTime::fromMSecsSinceEpoch(1766365200123);
        info = recordingInfoDefaultLayer(defaults);
        applyRecordingInfoPlayerLayer(info, player, QVariantMap{{QStringLiteral("recordingPending"), true}});
        QCOMPARE(info.value(QStringLiteral("recording")).toBool(), true);
        QCOMPARE(info.value(QStringLiteral("recordingStatus")).toString(), QStringLiteral("recording"));
        QCOMPARE(info.value(QStringLiteral("recordingPending")).toBool(), true);
        QCOMPARE(info.value(QStringLiteral("requestedPreset")).toString(), QStringLiteral("lossless"));
        QCOMPARE(info.value(QStringLiteral("encodingQualityPreset")).toString(), QStringLiteral("high_performance"));
        QCOMPARE(info.value(QStringLiteral("appliedOutputProfile")).toString(), QStringLiteral("720p30"));
        QCOMPARE(info.value(QStringLiteral("plannedOutputWidth")).toInt(), 1280);
        QCOMPARE(info.value(QStringLiteral("appliedBitrateKbps")).toInt(), 4000);
        QCOMPARE(info.value(QStringLiteral("recordingStartedAtMs")).toLongLong(), 1766365200123LL);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include after it is
// required because a class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestRecordingProfileRules)
#include "tst_recordingprofilerules.moc"
