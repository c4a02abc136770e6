/*
 * Checks LocalSettingsStore from reading through normalising and migrating to writing, against the
 * two forms it keeps: an INI store and a JSON file. A test usually plants its input through
 * SettingsFixture, builds a store, calls load(), and then compares getters, announced signals and
 * stored files. Setters reach the files only once the store is loaded, so load() normally comes
 * first. It announces changes itself, which is why a SignalLog is mostly attached after it.
 * Warnings that a test depends on are registered before the call that logs them.
 */
#include "settings/LocalSettingsStore.h"
#include "SettingsFixture.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTest>

using namespace mavo::app;

namespace {

const QString kLoadFailed = QString::fromUtf8("설정을 불러오지 못해 기본값으로 시작합니다.");

// Builds a registration as it is stored. createdAt matters to the migration, which uses it to
// choose between wireless cameras; an omitted url gives an empty rtspUrl.
QVariantMap camera(const char* id, const char* type, const char* createdAt, const char* url = "")
{
    return {{"registeredCameraId", id}, {"type", type}, {"createdAt", createdAt}, {"rtspUrl", url}};
}

// Builds the two-slot layout list; an empty string means that the slot holds no camera.
QVariantList slotsOf(const char* first, const char* second)
{
    return {QVariantMap{{"slotId", "slot-1"}, {"registeredCameraId", first}},
            QVariantMap{{"slotId", "slot-2"}, {"registeredCameraId", second}}};
}

// The index counts from 0 while slot numbers count from 1, so index 1 is "slot-2". A missing entry
// gives an empty string, just like an empty slot, so tests that care about the number of slots
// check the size as well.
QString cameraInSlot(const LocalSettingsStore& store, int index)
{
    return store.layoutSlots().value(index).toMap().value("registeredCameraId").toString();
}

} // namespace

class TestSettingsStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName("MAVO");
        QCoreApplication::setApplicationName("CameraManager");
    }

    void firstRunWritesBothForms()
    {
        SettingsFixture fx;
        LocalSettingsStore store;
        // Attached before load() on purpose, unlike in most tests: the signals of the first load
        // and their order are what is compared below.
        SignalLog log(&store);
        store.load();
        QCOMPARE(store.statusMessage(), QString());
        QCOMPARE(store.recordingOutputProfile(), QStringLiteral("1080p30"));
        QCOMPARE(store.recordingQualityPreset(), QStringLiteral("standard"));
        QCOMPARE(store.layoutSlots().size(), 2);
        QCOMPARE(log.names, (QStringList{"languageChanged", "recordingBasePathChanged",
                                         "recordingSlotBasePathsChanged", "recordingQualityPresetChanged",
                                         "recordingOutputProfileChanged", "layoutChanged", "selectionChanged",
                                         "camerasChanged", "leftPanelCollapsedChanged",
                                         "lastRegisterPrefsChanged"}));

        QSettings ini(fx.iniPath(), QSettings::IniFormat);
        QCOMPARE(ini.value("settingsVersion").toInt(), 11);
        QCOMPARE(ini.value("recording/slot/1/outputProfile").toString(), QStringLiteral("1080p30"));
        QCOMPARE(ini.value("recording/slot/2/encodingQualityPreset").toString(), QStringLiteral("standard"));

        const QJsonObject json = fx.readJson();
        QCOMPARE(json.value("settingsVersion").toInt(), 11);
        // Whole objects are compared, so a missing slot or an additional one would fail as well as
        // a wrong value.
        QCOMPARE(json.value("recordingSlotOutputProfiles").toObject(),
                 (QJsonObject{{"1", "1080p30"}, {"2", "1080p30"}}));
        QCOMPARE(json.value("recordingSlotEncodingQuality").toObject(),
                 (QJsonObject{{"1", "standard"}, {"2", "standard"}}));
        // Both entries are left out when there is nothing to record; they are not written as empty
        // values.
        QVERIFY(!json.contains("migrationV6WirelessLog"));
        QVERIFY(!json.contains("pendingWifiRejoin"));
    }

    void unreadableJsonIsKeptAside_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("array") << QByteArray("[]");
        QTest::newRow("not json") << QByteArray("this is not json");
        QTest::newRow("truncated") << QByteArray("{\"uiLanguage\": \"en\", \"slots\": [");
        // The length is given because the content starts with a zero byte. Without it the text
        // would end there and the row would test an empty file.
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe{", 4);
    }
    void unreadableJsonIsKeptAside()
    {
        QFETCH(QByteArray, content);
        SettingsFixture fx;
        fx.writeJsonBytes(content);
        LocalSettingsStore store;
        // One unreadable file gives three warnings: the failed read, the move to another name, and
        // the fallback to defaults. Each has to appear, or the test fails.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("settings-json-read-failed"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("settings-json-unreadable action=moved-aside"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("settings-load-failed"));
        store.load();
        QCOMPARE(store.statusMessage(), kLoadFailed);
        QCOMPARE(store.language(), QStringLiteral("ko"));
        // Defaults are written to both forms ...
        QCOMPARE(fx.readJson().value("settingsVersion").toInt(), 11);
        QCOMPARE(fx.current()->value("settingsVersion").toInt(), 11);
        // ... and the unreadable file stays beside them, unchanged.
        const QStringList aside = fx.asideFiles();
        QCOMPARE(aside.size(), 1);
        QFile kept(QFileInfo(fx.jsonPath()).dir().filePath(aside.constFirst()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // The bytes must match the planted ones exactly, so the file has to be moved as it is and
        // not parsed and written again.
        QCOMPARE(kept.readAll(), content);
    }

    // Well-formed JSON with unsuitable values is not a load failure. Each value falls back by
    // itself, so the good ones beside it survive, no status is set and the file is not moved
    // aside.
    void jsonOfWrongTypesLoadsWithDefaults()
    {
        SettingsFixture fx;
        fx.writeJsonBytes(R"({
            "settingsVersion": 1e300,
            "uiLanguage": 5,
            "layoutMode": ["dual"],
            "recordingBasePath": {"x": 1},
            "slots": "slot-1",
            "selectedSlotId": 2,
            "leftPanelCollapsed": "yes",
            "registeredCameras": [7, {"registeredCameraId": "reg_a", "type": "wired"}],
            "recordingCameraOutputProfiles": {"  ": "720p30", " reg_a ": "4k", "reg_b": 9},
            "recordingSlotOutputProfiles": {"1": "720P30", "2": false},
            "cameraFormats": {"reg_a": {"width": 1920}, "reg_b": "x"},
            "pendingWifiRejoin": []
        })");
        LocalSettingsStore store;
        store.load();
        QCOMPARE(store.statusMessage(), QString());
        QCOMPARE(store.language(), QStringLiteral("ko"));
        QCOMPARE(store.layoutMode(), QStringLiteral("single"));
        QCOMPARE(store.recordingBasePath(), QString());
        // The planted selection is the number 2, not a string, so it is not taken as slot 2 and
        // the default "slot-1" stands.
        QCOMPARE(store.selectedSlotId(), QStringLiteral("slot-1"));
        // The string "yes" is not a JSON boolean and doesn't count as true.
        QCOMPARE(store.leftPanelCollapsed(), false);
        // The bare 7 still takes a place in the list, so the readable registration is at index 1.
        QCOMPARE(store.registeredCameras().size(), 2);
        const QVariantMap readable = store.registeredCameras().at(1).toMap();
        QCOMPARE(readable.value("registeredCameraId").toString(), QStringLiteral("reg_a"));
        // The planted registration has no such key; load() adds it.
        QVERIFY(readable.contains("physicalUnitId"));
        // The key " reg_a " is trimmed to "reg_a" and its entry kept, with the unknown "4k" turned
        // into the default "1080p30". The entry of reg_b holds a number and is dropped, so for
        // that camera no preference exists.
        QVERIFY(store.hasRecordingOutputProfileForCamera("reg_a"));
        QCOMPARE(store.recordingOutputProfileForCamera("reg_a"), QStringLiteral("1080p30"));
        QVERIFY(!store.hasRecordingOutputProfileForCamera("reg_b"));
        // Profile names are compared without regard to case: "720P30" becomes "720p30". Slot 2
        // holds false and gets the default.
        QCOMPARE(store.recordingOutputProfileForSlot(1), QStringLiteral("720p30"));
        QCOMPARE(store.recordingOutputProfileForSlot(2), QStringLiteral("1080p30"));
        QCOMPARE(store.cameraFormatFor("reg_a").value("width").toInt(), 1920);
        QVERIFY(store.cameraFormatFor("reg_b").isEmpty());
        QVERIFY(store.pendingWifiRejoin().isEmpty());
        // A version above the current one is read like the current one.
        QVERIFY(store.migrationV6WirelessLog().isEmpty());
        QVERIFY(fx.asideFiles().isEmpty());
    }

    void garbageIniNeverCrashes()
    {
        SettingsFixture fx;
        // Opening a file for writing doesn't create missing folders.
        QDir().mkpath(QFileInfo(fx.iniPath()).absolutePath());
        QFile ini(fx.iniPath());
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // The lines after the broken ones still count: language=en under [ui] must be read. The
        // settingsVersion line also stands under [ui], so it is the key ui/settingsVersion and not
        // the top-level version.
        ini.write("[[[\n=\xff\xfe garbage\n[ui]\nlanguage=en\nsettingsVersion=zz\n\\\\\\\n[layout]\nslots=@Variant(\x01\x02)\n");
        ini.close();
        LocalSettingsStore store;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("settings-read-problem target=qsettings status=format-error"));
        store.load();
        QCOMPARE(store.language(), QStringLiteral("en"));
        // The unusable layout value is replaced by the normal two slots.
        QCOMPARE(store.layoutSlots().size(), 2);
        // What could be read is stored again in a clean form, so later changes last.
        store.setLeftPanelCollapsed(true);
        // A second store reads from disk while the first is still alive, so the setter must have
        // written its change at once and not on destruction.
        LocalSettingsStore again;
        again.load();
        QCOMPARE(again.leftPanelCollapsed(), true);
        QCOMPARE(again.language(), QStringLiteral("en"));
        QCOMPARE(store.recordingOutputProfile(), QStringLiteral("1080p30"));
        QCOMPARE(fx.readJson().value("settingsVersion").toInt(), 11);
    }

    // With a current JSON file and no INI store, load() only reads. It must neither create the INI
    // file nor touch a byte of the JSON.
    void validJsonAloneIsReadWithoutWriting()
    {
        SettingsFixture fx;
        // The content needs no completion: the version is 11, both slots have a profile and a
        // quality, and the camera in slot 1 has its own preferences.
        fx.writeJson(QJsonObject{
            {"settingsVersion", 11},
            {"uiLanguage", "ja"},
            {"layoutMode", "dual"},
            {"slots", QJsonArray{QJsonObject{{"slotId", "slot-1"}, {"registeredCameraId", "reg_a"}},
                                 QJsonObject{{"slotId", "slot-2"}, {"registeredCameraId", ""}}}},
            {"recordingSlotOutputProfiles", QJsonObject{{"1", "720p30"}, {"2", "1080p30"}}},
            {"recordingSlotEncodingQuality", QJsonObject{{"1", "standard"}, {"2", "lossless"}}},
            {"recordingCameraOutputProfiles", QJsonObject{{"reg_a", "720p30"}}},
            {"recordingCameraEncodingQuality", QJsonObject{{"reg_a", "standard"}}},
            {"encodingQualityPreset", "standard"},
            {"recordingOutputProfile", "720p30"},
            {"pendingWifiRejoin", QJsonObject{{"targetSsid", "NOLT_1"}, {"registeredCameraId", ""}}},
        });
        // The lambda closes the file before the store loads, and the bytes it returns are the
        // reference for the comparison at the end.
        const QByteArray before = [&] {
            QFile f(fx.jsonPath());
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        LocalSettingsStore store;
        store.load();
        QCOMPARE(store.language(), QStringLiteral("ja"));
        QCOMPARE(store.layoutMode(), QStringLiteral("dual"));
        QCOMPARE(cameraInSlot(store, 0), QStringLiteral("reg_a"));
        // The slot's own value wins over the global preset, which is "standard" here.
        QCOMPARE(store.recordingEncodingQualityForSlot(2), QStringLiteral("lossless"));
        // The JSON reader keeps a rejoin without camera; the INI reader drops it.
        QVERIFY(store.hasPendingWifiRejoin());
        QVERIFY(!QFile::exists(fx.iniPath()));
        QFile after(fx.jsonPath());
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), before);
    }

    // The same settings in either stored form give the same store.
    void bothFormsReadAlike_data()
    {
        QTest::addColumn<bool>("asJson");
        QTest::addColumn<int>("version");
        QTest::newRow("ini") << false << 11;
        QTest::newRow("json") << true << 11;
        // Version 5 lies below 6, the limit under which wireless endpoints are turned into
        // registrations.
        QTest::newRow("ini before the wireless migration") << false << 5;
        QTest::newRow("json before the wireless migration") << true << 5;
    }
    // The same values are planted under the key names of one form, then a single list of
    // expectations is checked for both. A new setting therefore needs a line in each branch. Some
    // values carry blanks or capitals, so both readers must normalise them alike.
    void bothFormsReadAlike()
    {
        QFETCH(bool, asJson);
        QFETCH(int, version);
        SettingsFixture fx;
        const QVariantMap wired{{"registeredCameraId", "reg_a"}, {"type", "wired"}, {"createdAt", "2024"}};
        const QVariantList endpoints{QVariantMap{{"rtspUrl", "rtsp://127.0.0.1:1/live"}, {"createdAt", "2022"}}};
        const QVariantMap rejoin{{"targetSsid", "NOLT_A"}, {"registeredCameraId", "reg_a"}};
        if (asJson) {
            fx.writeJson(QJsonObject{
                {"settingsVersion", version},
                {"uiLanguage", "en"},
                {"layoutMode", "dual"},
                {"recordingBasePath", " /srv/rec "},
                {"recordingSlotBasePaths", QJsonObject{{"1", " /srv/one "}, {"2", "  "}}},
                {"recordingSlotOutputProfiles", QJsonObject{{"1", "720P30"}}},
                {"recordingSlotEncodingQuality", QJsonObject{{"2", "LOSSLESS"}}},
                {"recordingCameraOutputProfiles", QJsonObject{{" reg_a ", "540p30"}}},
                {"recordingCameraEncodingQuality", QJsonObject{{"reg_a", "lossless"}}},
                {"recordingQualityPreset", "lossless"},
                {"recordingOutputProfile", "720p30"},
                {"selectedSlotId", "slot-2"},
                {"selectedRegisteredCameraId", "reg_a"},
                {"devicePanelExpanded", false},
                {"lastRegisterConnectionType", "wireless"},
                {"lastRegisterCameraModel", "RL9+"},
                {"slots", QJsonArray::fromVariantList(slotsOf("", "reg_a"))},
                {"registeredCameras", QJsonArray{QJsonObject::fromVariantMap(wired)}},
                {"wirelessEndpoints", QJsonArray::fromVariantList(endpoints)},
                {"cameraFormats", QJsonObject{{"reg_a", QJsonObject{{"width", 1920}}}}},
                {"previewOutputs", QJsonObject{{"reg_a", QJsonObject{{"resolutionPreset", "fit720"}}}}},
                {"wiredImageSettings", QJsonObject{{"reg_a", QJsonObject{{"sense", 3}}}}},
                {"pendingWifiRejoin", QJsonObject::fromVariantMap(rejoin)},
            });
        } else {
            auto ini = fx.current();
            ini->setValue("settingsVersion", version);
            ini->setValue("ui/language", "en");
            ini->setValue("layout/mode", "dual");
            ini->setValue("recording/basePath", " /srv/rec ");
            ini->setValue("recording/slot/1/basePath", " /srv/one ");
            ini->setValue("recording/slot/2/basePath", "  ");
            ini->setValue("recording/slot/1/outputProfile", "720P30");
            ini->setValue("recording/slot/2/encodingQualityPreset", "LOSSLESS");
            ini->setValue("recording/cameraOutputProfiles", QVariantMap{{" reg_a ", "540p30"}});
            ini->setValue("recording/cameraEncodingQuality", QVariantMap{{"reg_a", "lossless"}});
            ini->setValue("recording/qualityPreset", "lossless");
            ini->setValue("recording/outputProfile", "720p30");
            ini->setValue("selection/slotId", "slot-2");
            ini->setValue("selection/registeredCameraId", "reg_a");
            ini->setValue("ui/devicePanelExpanded", false);
            ini->setValue("ui/lastRegisterConnectionType", "wireless");
            ini->setValue("ui/lastRegisterCameraModel", "RL9+");
            ini->setValue("layout/slots", slotsOf("", "reg_a"));
            ini->setValue("cameras/registered", QVariantList{wired});
            ini->setValue("cameras/wirelessEndpoints", endpoints);
            ini->setValue("cameras/formats", QVariantMap{{"reg_a", QVariantMap{{"width", 1920}}}});
            ini->setValue("cameras/previewOutputs", QVariantMap{{"reg_a", QVariantMap{{"resolutionPreset", "fit720"}}}});
            ini->setValue("cameras/wiredImageSettings", QVariantMap{{"reg_a", QVariantMap{{"sense", 3}}}});
            ini->setValue("wifi/pendingRejoin", rejoin);
        }
        // Decides the expectations below that differ between versions: the number of cameras, the
        // migration log and the wired image settings.
        const bool migrates = version < 6;
        if (migrates)
            QTest::ignoreMessage(QtInfoMsg, QRegularExpression("promoted wireless endpoint rtsp://127.0.0.1:1/live"));
        LocalSettingsStore store;
        store.load();

        QCOMPARE(store.statusMessage(), QString());
        QCOMPARE(store.language(), QStringLiteral("en"));
        QCOMPARE(store.layoutMode(), QStringLiteral("dual"));
        QCOMPARE(store.recordingBasePath(), QStringLiteral("/srv/rec"));
        QCOMPARE(store.recordingSlotBasePath(1), QStringLiteral("/srv/one"));
        // The stored value consists of blanks only and counts as no folder.
        QCOMPARE(store.recordingSlotBasePath(2), QString());
        QCOMPARE(store.recordingOutputProfileForSlot(1), QStringLiteral("720p30"));
        // Slot 2 has no profile of its own and takes the global "720p30". In the same way slot 1
        // below takes the global quality "lossless".
        QCOMPARE(store.recordingOutputProfileForSlot(2), QStringLiteral("720p30"));
        QCOMPARE(store.recordingEncodingQualityForSlot(1), QStringLiteral("lossless"));
        QCOMPARE(store.recordingEncodingQualityForSlot(2), QStringLiteral("lossless"));
        QCOMPARE(store.recordingOutputProfileForCamera("reg_a"), QStringLiteral("540p30"));
        QCOMPARE(store.recordingEncodingQualityForCamera("reg_a"), QStringLiteral("lossless"));
        QCOMPARE(store.selectedSlotId(), QStringLiteral("slot-2"));
        QCOMPARE(store.selectedRegisteredCameraId(), QStringLiteral("reg_a"));
        // The stored key says the opposite of the property: devicePanelExpanded=false means that
        // the left panel is collapsed.
        QCOMPARE(store.leftPanelCollapsed(), true);
        QCOMPARE(store.lastRegisterConnectionType(), QStringLiteral("wireless"));
        QCOMPARE(store.lastRegisterCameraModel(), QStringLiteral("RL9+"));
        QCOMPARE(cameraInSlot(store, 0), QString());
        QCOMPARE(cameraInSlot(store, 1), QStringLiteral("reg_a"));
        // With version 5 the endpoint joins the wired camera as a second registration. It is added
        // behind the existing one, so index 0 is still reg_a.
        QCOMPARE(store.registeredCameras().size(), migrates ? 2 : 1);
        QCOMPARE(store.registeredCameras().at(0).toMap().value("registeredCameraId").toString(),
                 QStringLiteral("reg_a"));
        QVERIFY(store.registeredCameras().at(0).toMap().contains("physicalUnitId"));
        QCOMPARE(store.migrationV6WirelessLog(),
                 migrates ? QStringList{"promoted wireless endpoint rtsp://127.0.0.1:1/live to registration"}
                          : QStringList());
        QCOMPARE(store.cameraFormatFor("reg_a").value("width").toInt(), 1920);
        QCOMPARE(store.previewOutputFor("reg_a").value("resolutionPreset").toString(), QStringLiteral("fit720"));
        // Loading version 5 drops the wired image settings, and the absent "sense" then reads as
        // 0. Version 11 keeps the planted 3.
        QCOMPARE(store.wiredImageSettingsFor("reg_a").value("sense").toInt(), migrates ? 0 : 3);
        QCOMPARE(store.pendingWifiRejoin(), rejoin);
    }

    void jsonThatCannotBeOpenedIsKeptAside()
    {
        SettingsFixture fx;
        // A folder where the file belongs opens for nobody, root included.
        QVERIFY(QDir().mkpath(fx.jsonPath()));
        LocalSettingsStore store;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^settings-json-read-failed path=.*settings\\.json "
                                                              "error=file to open is a directory$"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("settings-json-unreadable action=moved-aside"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("settings-load-failed action=defaults"));
        store.load();
        QCOMPARE(store.statusMessage(), kLoadFailed);
        QCOMPARE(store.language(), QStringLiteral("ko"));
        QCOMPARE(fx.readJson().value("settingsVersion").toInt(), 11);
        // What was moved aside is a folder, so the listing has to ask for folders instead of
        // files.
        const QStringList aside = QFileInfo(fx.jsonPath()).dir().entryList({"settings.json.corrupt-*"}, QDir::Dirs);
        QCOMPARE(aside.size(), 1);
    }

    void versionFiveMigratesWirelessRegistrations()
    {
        SettingsFixture fx;
        {
            auto ini = fx.current();
            ini->setValue("settingsVersion", 5);
            // The newer camera is listed first on purpose. The one to keep must be found by
            // createdAt, so 2023 wins over 2024 whatever the order of the list.
            ini->setValue("cameras/registered",
                          QVariantList{camera("reg_new", "wireless", "2024-06-01T00:00:00Z", "rtsp://cam/live"),
                                       camera("reg_old", "wireless", "2023-01-01T00:00:00Z", "rtsp://old/live")});
            ini->setValue("cameras/wirelessEndpoints",
                          QVariantList{QVariantMap{{"rtspUrl", "rtsp://e/live"}, {"createdAt", "2022"}}});
            ini->setValue("cameras/wiredImageSettings", QVariantMap{{"reg_old", QVariantMap{{"flip", 1}}}});
        }
        LocalSettingsStore store;
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("dropped extra wireless registration reg_new"));
        // The second message concerns the endpoint. As a wireless registration already exists, the
        // endpoint is not promoted, and the list ends with one camera instead of two.
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("single wireless policy"));
        store.load();
        QCOMPARE(store.registeredCameras().size(), 1);
        QCOMPARE(store.registeredCameras().at(0).toMap().value("registeredCameraId").toString(),
                 QStringLiteral("reg_old"));
        QCOMPARE(store.migrationV6WirelessLog().value(0),
                 QStringLiteral("dropped extra wireless registration reg_new (rtsp://cam/live)"));
        // Even the camera that is kept loses its wired image settings when version 5 data is
        // loaded.
        QVERIFY(store.wiredImageSettingsFor("reg_old").isEmpty());

        // Both stored forms are rewritten by the same load(): the version rises to 11 and the
        // endpoints disappear, while the JSON also keeps the migration log.
        auto ini = fx.current();
        QCOMPARE(ini->value("settingsVersion").toInt(), 11);
        QVERIFY(!ini->contains("cameras/wirelessEndpoints"));
        const QJsonObject json = fx.readJson();
        QCOMPARE(json.value("settingsVersion").toInt(), 11);
        QCOMPARE(json.value("migrationV6WirelessLog").toArray().at(0).toString(),
                 QStringLiteral("dropped extra wireless registration reg_new (rtsp://cam/live)"));
        QVERIFY(!json.contains("wirelessEndpoints"));
        QCOMPARE(json.value("registeredCameras").toArray().size(), 1);
    }

    // Version 9 is past the wireless migration but below the current version. Endpoints are
    // removed without being promoted, and the wired image settings are dropped here too.
    void newerVersionKeepsEndpointsOutOfMigration()
    {
        SettingsFixture fx;
        {
            auto ini = fx.current();
            ini->setValue("settingsVersion", 9);
            ini->setValue("cameras/wirelessEndpoints",
                          QVariantList{QVariantMap{{"rtspUrl", "rtsp://e/live"}, {"createdAt", "2022"}}});
            ini->setValue("cameras/wiredImageSettings", QVariantMap{{"reg_a", QVariantMap{{"flip", 1}}}});
        }
        LocalSettingsStore store;
        store.load();
        QVERIFY(store.registeredCameras().isEmpty());
        QVERIFY(store.migrationV6WirelessLog().isEmpty());
        QVERIFY(store.wiredImageSettingsFor("reg_a").isEmpty());
        QVERIFY(!fx.current()->contains("cameras/wirelessEndpoints"));
    }

    // Settings found only in the older store move to the current one. The older store is emptied,
    // and the values are brought to the current version and key names on the way.
    void olderSettingsAreImported()
    {
        SettingsFixture fx;
        {
            auto old = fx.legacy();
            old->setValue("settingsVersion", 8);
            old->setValue("ui/language", "en");
            old->setValue("recording/basePath", "/srv/rec");
            old->setValue("ui/devicePanelExpanded", false);
        }
        LocalSettingsStore store;
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("settings-import source="));
        store.load();
        QCOMPARE(store.language(), QStringLiteral("en"));
        QCOMPARE(store.recordingBasePath(), QStringLiteral("/srv/rec"));
        QCOMPARE(store.leftPanelCollapsed(), true);
        QVERIFY(fx.legacy()->allKeys().isEmpty());
        auto ini = fx.current();
        QCOMPARE(ini->value("settingsVersion").toInt(), 11);
        // The old key is replaced by one with the opposite sense: expanded=false is written as
        // collapsed=true, and the old name is not carried along.
        QCOMPARE(ini->value("ui/leftPanelCollapsed").toBool(), true);
        QVERIFY(!ini->contains("ui/devicePanelExpanded"));
        QCOMPARE(fx.readJson().value("uiLanguage").toString(), QStringLiteral("en"));
    }

    // Nothing is merged: the current store's "ja" stands against the older "en". The older store
    // is emptied all the same, so it can't come back in a later load.
    void olderSettingsIgnoredWhenCurrentExists()
    {
        SettingsFixture fx;
        fx.current()->setValue("ui/language", "ja");
        fx.legacy()->setValue("ui/language", "en");
        LocalSettingsStore store;
        store.load();
        QCOMPARE(store.language(), QStringLiteral("ja"));
        QVERIFY(fx.legacy()->allKeys().isEmpty());
    }

    void olderSettingsKeptWhenImportFails()
    {
        SettingsFixture fx;
        fx.legacy()->setValue("ui/language", "en");
        // A folder where the current store's file belongs: nothing can be written there.
        QVERIFY(QDir().mkpath(fx.iniPath()));
        LocalSettingsStore store;
        // The blocked path is met three times: by the import, by the read that follows and by the
        // final write. Each logs its own warning.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("settings-import-failed"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("settings-read-problem target=qsettings status=access-error"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("settings-write-failed target=qsettings"));
        store.load();
        // The older store may be emptied only after its values have arrived in the current one.
        // Here they haven't, so the language must still be there.
        QCOMPARE(fx.legacy()->value("ui/language").toString(), QStringLiteral("en"));
    }

    void fallbacksOfOlderKeys()
    {
        SettingsFixture fx;
        {
            auto ini = fx.current();
            // The version is the current one, so the fallbacks checked here depend on missing keys
            // and not on a migration.
            ini->setValue("settingsVersion", 11);
            ini->setValue("recording/qualityPreset", "lossless");
            ini->setValue("recording/outputProfile", "720p30");
            ini->setValue("recording/basePath", "   ");
            ini->setValue("wifi/pendingRejoin", QVariantMap{{"targetSsid", "NOLT_A"}, {"registeredCameraId", " "}});
        }
        LocalSettingsStore store;
        store.load();
        // No per-slot preferences stored: both slots take the global ones.
        QCOMPARE(store.recordingEncodingQualityForSlot(1), QStringLiteral("lossless"));
        QCOMPARE(store.recordingEncodingQualityForSlot(2), QStringLiteral("lossless"));
        QCOMPARE(store.recordingOutputProfileForSlot(2), QStringLiteral("720p30"));
        QCOMPARE(store.recordingBasePath(), QString());
        QVERIFY(!store.hasPendingWifiRejoin());
        auto ini = fx.current();
        QCOMPARE(ini->value("recording/slot/2/outputProfile").toString(), QStringLiteral("720p30"));
        // The value was planted as recording/qualityPreset and is written back as
        // recording/encodingQualityPreset.
        QCOMPARE(ini->value("recording/encodingQualityPreset").toString(), QStringLiteral("lossless"));
        // Values that came to nothing are removed from the store: the folder of blanks, and the
        // rejoin whose camera id is blank.
        QVERIFY(!ini->contains("recording/basePath"));
        QVERIFY(!ini->contains("wifi/pendingRejoin"));
    }

    // Each row gives the stored slots and selection, then the camera expected in each slot and the
    // selection after loading.
    void storedSlotsAreNormalized_data()
    {
        QTest::addColumn<QVariantList>("slots");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("selectedAfter");
        QTest::newRow("only slot 2")
            << QVariantList{QVariantMap{{"slotId", "slot-2"}, {"registeredCameraId", "reg_b"}}} << "slot-2"
            << "" << "reg_b" << "slot-2";
        // A camera may stand in one slot only. The first keeps reg_a and the second is emptied.
        // "slot-3" has a number outside 1 and 2, so the selection goes back to slot 1.
        QTest::newRow("same camera twice") << slotsOf("reg_a", "reg_a") << "slot-3" << "reg_a" << ""
                                           << "slot-1";
        // Both entries name slot 1, so the later reg_b replaces reg_a, and slot 2, missing from
        // the list, is added empty.
        QTest::newRow("later duplicate wins")
            << QVariantList{QVariantMap{{"slotId", "slot-1"}, {"registeredCameraId", "reg_a"}},
                            QVariantMap{{"slotId", "slot-1"}, {"registeredCameraId", "reg_b"}}}
            << "" << "reg_b" << "" << "slot-1";
        // Only a selection with a number can be out of range; "slot-x" has none and is left as
        // stored.
        QTest::newRow("selection without number stays") << slotsOf("", "") << "slot-x" << "" << "" << "slot-x";
    }
    void storedSlotsAreNormalized()
    {
        QFETCH(QVariantList, slots);
        QFETCH(QString, selected);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, selectedAfter);
        SettingsFixture fx;
        {
            auto ini = fx.current();
            ini->setValue("settingsVersion", 11);
            ini->setValue("layout/mode", "single");
            ini->setValue("layout/slots", slots);
            ini->setValue("selection/slotId", selected);
        }
        LocalSettingsStore store;
        store.load();
        QCOMPARE(store.layoutMode(), QStringLiteral("single"));
        QCOMPARE(store.layoutSlots().size(), 2);
        QCOMPARE(cameraInSlot(store, 0), first);
        QCOMPARE(cameraInSlot(store, 1), second);
        QCOMPARE(store.selectedSlotId(), selectedAfter);
        const QJsonArray written = fx.readJson().value("slots").toArray();
        QCOMPARE(written.size(), 2);
        // keys() returns the names sorted, so the expected list is alphabetical. It also shows
        // that a slot is written with these two entries and no others.
        QCOMPARE(written.at(1).toObject().keys(), (QStringList{"registeredCameraId", "slotId"}));
    }

    // On load, a camera standing in a slot takes over the slot's preferences where it has none.
    // reg_b gets both values from slot 2. reg_a keeps its own "original" profile and takes only
    // the quality "lossless" from slot 1.
    void slotPreferencesReachCameras()
    {
        SettingsFixture fx;
        {
            auto ini = fx.current();
            ini->setValue("settingsVersion", 11);
            ini->setValue("layout/slots", slotsOf("reg_a", "reg_b"));
            ini->setValue("recording/slot/1/outputProfile", "540p30");
            ini->setValue("recording/slot/1/encodingQualityPreset", "lossless");
            ini->setValue("recording/slot/2/outputProfile", "720p30");
            ini->setValue("recording/slot/2/encodingQualityPreset", "high_performance");
            ini->setValue("recording/cameraOutputProfiles", QVariantMap{{"reg_a", "original"}});
        }
        LocalSettingsStore store;
        store.load();
        QCOMPARE(store.recordingOutputProfileForCamera("reg_b"), QStringLiteral("720p30"));
        QCOMPARE(store.recordingEncodingQualityForCamera("reg_b"), QStringLiteral("high_performance"));
        QCOMPARE(store.recordingOutputProfileForCamera("reg_a"), QStringLiteral("original"));
        QCOMPARE(store.recordingEncodingQualityForCamera("reg_a"), QStringLiteral("lossless"));
        // The derived preferences are also written back, so they no longer depend on which slot
        // the camera stands in.
        const QVariantMap written = fx.current()->value("recording/cameraEncodingQuality").toMap();
        QCOMPARE(written.value("reg_b").toString(), QStringLiteral("high_performance"));
    }

    // Changing a slot announces recordingSlotPrefsChanged. The general profile property mirrors
    // the selected slot, so its signal comes only when that slot changes, and it comes first. Slot
    // 3 doesn't exist and announces nothing.
    void selectedSlotDecidesSignals_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QStringList>("signals");
        QTest::newRow("selected slot") << 2 << QStringList{"recordingOutputProfileChanged", "recordingSlotPrefsChanged"};
        QTest::newRow("other slot") << 1 << QStringList{"recordingSlotPrefsChanged"};
        QTest::newRow("no such slot") << 3 << QStringList{};
    }
    void selectedSlotDecidesSignals()
    {
        QFETCH(int, slot);
        QFETCH(QStringList, signals);
        SettingsFixture fx;
        LocalSettingsStore store;
        store.load();
        // Selected before the log is attached, because the selection would announce itself.
        store.setSelectedSlotId("slot-2");
        SignalLog log(&store);
        store.setRecordingOutputProfileForSlot(slot, "720p30");
        QCOMPARE(log.take(), signals);
        if (slot == 1 || slot == 2) {
            QCOMPARE(fx.current()->value(QStringLiteral("recording/slot/%1/outputProfile").arg(slot)).toString(),
                     QStringLiteral("720p30"));
            // The general getter follows slot 2, which is selected. A change to slot 1 leaves it
            // at the default "1080p30".
            QCOMPARE(store.recordingOutputProfile(), slot == 2 ? QStringLiteral("720p30") : QStringLiteral("1080p30"));
        }
        // The same value again changes nothing.
        store.setRecordingOutputProfileForSlot(slot, "720P30");
        QVERIFY(log.take().isEmpty());
    }

    void qualityOfSelectedSlot()
    {
        SettingsFixture fx;
        LocalSettingsStore store;
        store.load();
        SignalLog log(&store);
        // The general setter acts on the selected slot, which is slot 1 after a first load, and
        // the slot's getter below shows the value.
        store.setRecordingQualityPreset("LOSSLESS");
        QCOMPARE(log.take(), (QStringList{"recordingQualityPresetChanged", "recordingSlotPrefsChanged"}));
        QCOMPARE(store.recordingEncodingQualityForSlot(1), QStringLiteral("lossless"));
        // "auto" is accepted as another name and stored as "original".
        store.setRecordingOutputProfileForSlot(1, "auto");
        QCOMPARE(store.recordingOutputProfileForSlot(1), QStringLiteral("original"));
        log.take();
        // An unknown name becomes the default "1080p30". The comparison is made after that step,
        // so nothing is written as a change or announced.
        store.setRecordingOutputProfileForSlot(2, "no-such-profile");
        QVERIFY(log.take().isEmpty()); // slot 2 already holds the default
    }

    // Selecting a slot announces the general profile only if it differs between the slots. At
    // first both hold "1080p30" and just the selection is announced; once slot 2 has "720p30", the
    // same step announces the profile too.
    void switchingSlotsAnnouncesDifferences()
    {
        SettingsFixture fx;
        LocalSettingsStore store;
        store.load();
        SignalLog log(&store);
        store.setSelectedSlotId("slot-2");
        QCOMPARE(log.take(), QStringList{"selectionChanged"});
        store.setSelectedSlotId("slot-1");
        store.setRecordingOutputProfileForSlot(2, "720p30");
        // Drops the signals of going back to slot 1 and of changing slot 2, so the next comparison
        // sees the switch alone.
        log.take();
        store.setSelectedSlotId("slot-2");
        QCOMPARE(log.take(), (QStringList{"selectionChanged", "recordingOutputProfileChanged"}));
        QCOMPARE(store.recordingOutputProfile(), QStringLiteral("720p30"));
    }

    void selectionOutOfRange()
    {
        SettingsFixture fx;
        LocalSettingsStore store;
        SignalLog log(&store);
        // The store is not loaded yet, so the id is kept as given. The slot number already falls
        // back to 1, which keeps the per-slot getters within 1 and 2.
        store.setSelectedSlotId("slot-7");
        QCOMPARE(store.selectedSlotId(), QStringLiteral("slot-7"));
        QCOMPARE(store.selectedSlotNumber(), 1);
        QCOMPARE(log.take(), QStringList{"selectionChanged"});
        // Setting a layout normalises the selection as well. The correction is announced before
        // the layout, so the two signals come in this order.
        store.setLayout("dual", slotsOf("reg_a", ""));
        QCOMPARE(store.selectedSlotId(), QStringLiteral("slot-1"));
        QCOMPARE(log.take(), (QStringList{"selectionChanged", "layoutChanged"}));

        store.load();
        store.setSelectedSlotId("slot-7");
        // The write-through puts the selection back on slot 1 without a further signal.
        QCOMPARE(store.selectedSlotId(), QStringLiteral("slot-1"));
        QCOMPARE(fx.current()->value("selection/slotId").toString(), QStringLiteral("slot-1"));
    }

    void layoutModeKeepsSelection()
    {
        SettingsFixture fx;
        LocalSettingsStore store;
        store.load();
        store.setSelectedSlotId("slot-2");
        SignalLog log(&store);
        // " 2x2 " is trimmed and read as another name for "dual". The next call names the mode
        // already in force and stays silent.
        store.setLayoutMode(" 2x2 ");
        QCOMPARE(store.layoutMode(), QStringLiteral("dual"));
        QCOMPARE(log.take(), QStringList{"layoutChanged"});
        store.setLayoutMode("dual");
        QVERIFY(log.take().isEmpty());
        // Changing the mode must not move the selection back to slot 1.
        QCOMPARE(store.selectedSlotId(), QStringLiteral("slot-2"));
        QCOMPARE(fx.current()->value("layout/mode").toString(), QStringLiteral("dual"));
    }

    void perCameraPreferences()
    {
        SettingsFixture fx;
        LocalSettingsStore store;
        store.load();
        SignalLog log(&store);
        // Asking for an unknown camera gives the default and doesn't fail;
        // hasRecordingOutputProfileForCamera tells a stored entry from such a default.
        QCOMPARE(store.recordingOutputProfileForCamera("reg_x"), QStringLiteral("1080p30"));
        QCOMPARE(store.recordingEncodingQualityForCamera("reg_x"), QStringLiteral("standard"));
        // The id is trimmed before it becomes a key, so "  reg_a " and "reg_a" are one entry. For
        // a camera, recordingSlotPrefsChanged comes first, the reverse of the order for the
        // selected slot.
        store.setRecordingOutputProfileForCamera("  reg_a ", "720p30");
        QCOMPARE(log.take(), (QStringList{"recordingSlotPrefsChanged", "recordingOutputProfileChanged"}));
        QVERIFY(store.hasRecordingOutputProfileForCamera("reg_a"));
        store.setRecordingOutputProfileForCamera("reg_a", "720P30");
        QVERIFY(log.take().isEmpty());
        // Setting the default explicitly still creates the entry.
        store.setRecordingOutputProfileForCamera("reg_b", "1080p30");
        QVERIFY(store.hasRecordingOutputProfileForCamera("reg_b"));
        log.take();
        store.setRecordingEncodingQualityForCamera("reg_a", "lossless");
        QCOMPARE(log.take(), (QStringList{"recordingSlotPrefsChanged", "recordingQualityPresetChanged"}));
        // A blank id names no camera and is ignored, so no entry with an empty key appears.
        store.setRecordingOutputProfileForCamera("  ", "720p30");
        QVERIFY(log.take().isEmpty());
        QCOMPARE(fx.readJson().value("recordingCameraOutputProfiles").toObject().value("reg_a").toString(),
                 QStringLiteral("720p30"));
        QCOMPARE(fx.current()->value("recording/cameraEncodingQuality").toMap().value("reg_a").toString(),
                 QStringLiteral("lossless"));
    }

    // The camera's own preference, else its slot's, else the global one; a
    // registered camera's quality never comes from its slot.
    void preferencesForACamera()
    {
        SettingsFixture fx;
        LocalSettingsStore store;
        store.load();
        // Slot 1 is selected here, so these two calls set the global values, which are read back
        // below with slot index 0. Slot 2 gets different ones, so each expected result points to
        // one layer.
        store.setRecordingOutputProfile("540p30");
        store.setRecordingQualityPreset("high_performance");
        store.setRecordingOutputProfileForSlot(2, "720p30");
        store.setRecordingEncodingQualityForSlot(2, "lossless");
        store.setRecordingOutputProfileForCamera("reg_a", "360p30");
        store.setRecordingEncodingQualityForCamera("reg_a", "high_performance");

        // reg_a has its own entries, and they win over slot 2's "720p30" and "lossless".
        QCOMPARE(store.recordingOutputProfileFor("reg_a", 2), QStringLiteral("360p30"));
        QCOMPARE(store.recordingEncodingQualityFor("reg_a", 2), QStringLiteral("high_performance"));
        QCOMPARE(store.recordingOutputProfileFor("reg_b", 2), QStringLiteral("720p30"));
        // reg_b is registered but has no quality of its own. It gets the default "standard",
        // although slot 2 says "lossless" and the global value is "high_performance". Its profile,
        // checked just before, does come from the slot.
        QCOMPARE(store.recordingEncodingQualityFor("reg_b", 2), QStringLiteral("standard"));
        // Index 0 means no slot, so the lookup goes from the camera straight to the global
        // profile.
        QCOMPARE(store.recordingOutputProfileFor("reg_b", 0), QStringLiteral("540p30"));
        QCOMPARE(store.recordingEncodingQualityFor("reg_b", 0), QStringLiteral("standard"));
        // An empty id skips the camera layer. Profile and quality then both come from slot 2, or
        // from the global values when the index is 0.
        QCOMPARE(store.recordingOutputProfileFor("", 2), QStringLiteral("720p30"));
        QCOMPARE(store.recordingEncodingQualityFor("", 2), QStringLiteral("lossless"));
        QCOMPARE(store.recordingOutputProfileFor("", 0), QStringLiteral("540p30"));
        QCOMPARE(store.recordingEncodingQualityFor("", 0), QStringLiteral("high_performance"));
    }

    // A registration id of spaces is no registration: the reader answers
    // what a camera without one records with, its slot's values.
    void blankRegistrationReadsTheSlot()
    {
        SettingsFixture fx;
        LocalSettingsStore store;
        store.load();
        store.setRecordingOutputProfileForSlot(2, "720p30");
        store.setRecordingEncodingQualityForSlot(2, "lossless");
        QCOMPARE(store.recordingOutputProfileFor("  ", 2), QStringLiteral("720p30"));
        QCOMPARE(store.recordingEncodingQualityFor("  ", 2), QStringLiteral("lossless"));
        // With blanks around it " reg_a " still names a registered camera. It has no quality of
        // its own, so the default comes back and not the slot's "lossless".
        QCOMPARE(store.recordingEncodingQualityFor(" reg_a ", 2), QStringLiteral("standard"));
    }

    // A choice made in a camera's settings lands where that camera reads it
    // back from, and announces itself as that layer's own setter does.
    void choicesForACameraReachItsLayer_data()
    {
        QTest::addColumn<QString>("selectedSlot");
        QTest::addColumn<QString>("registeredCameraId");
        QTest::addColumn<int>("slotIndex");
        QTest::addColumn<int>("heldBySlot"); // 0: held by the camera
        QTest::addColumn<QStringList>("profileSignals");
        QTest::addColumn<QStringList>("qualitySignals");
        // A registration takes the choice even though the camera stands in slot 2, so both slots
        // keep their defaults. The signals come in the order of the per-camera setters.
        QTest::newRow("registered camera") << "slot-2" << "reg_a" << 2 << 0
            << QStringList{"recordingSlotPrefsChanged", "recordingOutputProfileChanged"}
            << QStringList{"recordingSlotPrefsChanged", "recordingQualityPresetChanged"};
        QTest::newRow("camera in the selected slot") << "slot-2" << "" << 2 << 2
            << QStringList{"recordingOutputProfileChanged", "recordingSlotPrefsChanged"}
            << QStringList{"recordingQualityPresetChanged", "recordingSlotPrefsChanged"};
        // Slot 2 is changed while slot 1 is selected. The general properties show slot 1, so only
        // the slot signal is announced.
        QTest::newRow("camera in the other slot") << "slot-1" << "" << 2 << 2
            << QStringList{"recordingSlotPrefsChanged"} << QStringList{"recordingSlotPrefsChanged"};
        // Without a registration or a slot the choice goes to the selected slot, here slot 2,
        // which also serves as the global value when it is read back with index 0.
        QTest::newRow("camera in no slot") << "slot-2" << "" << 0 << 2
            << QStringList{"recordingOutputProfileChanged", "recordingSlotPrefsChanged"}
            << QStringList{"recordingQualityPresetChanged", "recordingSlotPrefsChanged"};
    }
    void choicesForACameraReachItsLayer()
    {
        QFETCH(QString, selectedSlot);
        QFETCH(QString, registeredCameraId);
        QFETCH(int, slotIndex);
        QFETCH(int, heldBySlot);
        QFETCH(QStringList, profileSignals);
        QFETCH(QStringList, qualitySignals);
        SettingsFixture fx;
        LocalSettingsStore store;
        store.load();
        store.setSelectedSlotId(selectedSlot);
        SignalLog log(&store);

        // Capitals are used on purpose: the values read back must be the normal forms "720p30" and
        // "lossless". Those same forms, set again at the end, then count as no change.
        store.setRecordingOutputProfileFor(registeredCameraId, slotIndex, "720P30");
        QCOMPARE(log.take(), profileSignals);
        store.setRecordingEncodingQualityFor(registeredCameraId, slotIndex, "Lossless");
        QCOMPARE(log.take(), qualitySignals);
        QCOMPARE(store.recordingOutputProfileFor(registeredCameraId, slotIndex), QStringLiteral("720p30"));
        QCOMPARE(store.recordingEncodingQualityFor(registeredCameraId, slotIndex), QStringLiteral("lossless"));

        // reg_a is checked in each row, also where the id is empty, so a choice meant for a slot
        // can't end up with a camera unnoticed.
        QCOMPARE(store.hasRecordingOutputProfileForCamera("reg_a"), heldBySlot == 0);
        QCOMPARE(store.hasRecordingEncodingQualityForCamera("reg_a"), heldBySlot == 0);
        // Both slots are checked: the holder must have the new values and the other one its
        // defaults. When the camera holds the choice, heldBySlot is 0 and neither slot matches.
        for (const int slot : {1, 2}) {
            const bool held = slot == heldBySlot;
            QCOMPARE(store.recordingOutputProfileForSlot(slot),
                     held ? QStringLiteral("720p30") : QStringLiteral("1080p30"));
            QCOMPARE(store.recordingEncodingQualityForSlot(slot),
                     held ? QStringLiteral("lossless") : QStringLiteral("standard"));
        }
        // The same choice again changes nothing.
        store.setRecordingOutputProfileFor(registeredCameraId, slotIndex, "720p30");
        store.setRecordingEncodingQualityFor(registeredCameraId, slotIndex, "lossless");
        QVERIFY(log.take().isEmpty());
    }

    void foldersAndSimpleProperties()
    {
        SettingsFixture fx;
        LocalSettingsStore store;
        store.load();
        SignalLog log(&store);
        store.setRecordingBasePath("  /srv/rec  ");
        QCOMPARE(store.recordingBasePath(), QStringLiteral("/srv/rec"));
        // The first call was trimmed to this same path, so the second is no change and one signal
        // is expected for both.
        store.setRecordingBasePath("/srv/rec");
        QCOMPARE(log.take(), QStringList{"recordingBasePathChanged"});
        QCOMPARE(fx.current()->value("recording/basePath").toString(), QStringLiteral("/srv/rec"));
        // The camera manager's clean folder is kept exactly, a trailing blank included.
        store.setRecordingBasePathAsIs("/srv/rec ");
        QCOMPARE(store.recordingBasePath(), QStringLiteral("/srv/rec "));
        QCOMPARE(log.take(), QStringList{"recordingBasePathChanged"});
        QCOMPARE(fx.current()->value("recording/basePath").toString(), QStringLiteral("/srv/rec "));
        store.setRecordingBasePathAsIs("/srv/rec ");
        QVERIFY(log.take().isEmpty());
        // Going from "/srv/rec " to "/srv/rec" is a real change, because the exact setter had kept
        // the blank.
        store.setRecordingBasePath("/srv/rec");
        QCOMPARE(log.take(), QStringList{"recordingBasePathChanged"});

        // Slots are numbered 1 and 2; a call for slot 3 is ignored without a signal.
        store.setRecordingSlotBasePath(3, "/x");
        QVERIFY(log.take().isEmpty());
        store.setRecordingSlotBasePath(2, " /srv/two ");
        QCOMPARE(store.recordingSlotBasePath(2), QStringLiteral("/srv/two"));
        QCOMPARE(fx.current()->value("recording/slot/2/basePath").toString(), QStringLiteral("/srv/two"));
        // A folder of blanks clears the slot's setting: the change is announced and the key is
        // removed from the store, not written empty.
        store.setRecordingSlotBasePath(2, "   ");
        QCOMPARE(log.take(), (QStringList{"recordingSlotBasePathsChanged", "recordingSlotBasePathsChanged"}));
        QVERIFY(!fx.current()->contains("recording/slot/2/basePath"));

        store.setLeftPanelCollapsed(true);
        // Both values are normalised before the comparison: " Wireless" becomes "wireless" and
        // "rka510" becomes "RKA510". The second call therefore changes nothing, and one signal is
        // expected.
        store.setLastRegisterPrefs(" Wireless", "rka510");
        store.setLastRegisterPrefs("wireless", "RKA510");
        store.setSelectedRegisteredCameraId("reg_a");
        QCOMPARE(log.take(), (QStringList{"leftPanelCollapsedChanged", "lastRegisterPrefsChanged", "selectionChanged"}));
        const QJsonObject json = fx.readJson();
        QCOMPARE(json.value("leftPanelCollapsed").toBool(), true);
        QCOMPARE(json.value("lastRegisterCameraModel").toString(), QStringLiteral("RKA510"));
        QCOMPARE(json.value("selectedRegisteredCameraId").toString(), QStringLiteral("reg_a"));
    }

    // Until the store is loaded, setters change and announce values in memory only. Writing
    // earlier would put defaults over stored settings that haven't been read.
    void beforeLoadNothingIsWritten()
    {
        SettingsFixture fx;
        LocalSettingsStore store;
        SignalLog log(&store);
        store.setLastRegisterPrefs("wireless", "rl9");
        QCOMPARE(store.lastRegisterConnectionType(), QStringLiteral("wireless"));
        // The model name is completed as well as put in capitals: "rl9" becomes "RL9+".
        QCOMPARE(store.lastRegisterCameraModel(), QStringLiteral("RL9+"));
        QCOMPARE(log.take(), QStringList{"lastRegisterPrefsChanged"});
        store.setLanguage("ja");
        QVERIFY(!QFile::exists(fx.iniPath()));
        QVERIFY(!QFile::exists(fx.jsonPath()));
        // An explicit save() writes both forms and makes the store count as loaded, so it must not
        // be called before load() where stored settings are to be kept.
        store.save();
        QVERIFY(store.isLoaded());
        QCOMPARE(fx.current()->value("ui/lastRegisterCameraModel").toString(), QStringLiteral("RL9+"));
        QCOMPARE(fx.readJson().value("uiLanguage").toString(), QStringLiteral("ja"));
    }

    void registrationsAlwaysAnnounced()
    {
        SettingsFixture fx;
        LocalSettingsStore store;
        store.load();
        SignalLog log(&store);
        const QVariantList list{QVariantMap{{"registeredCameraId", "reg_a"}, {"type", "wired"}}};
        store.setRegisteredCameras(list);
        // The list isn't compared with the old one: setting the same registrations again announces
        // camerasChanged a second time, unlike the setters for single values.
        store.setRegisteredCameras(list);
        QCOMPARE(log.take(), (QStringList{"camerasChanged", "camerasChanged"}));
        QCOMPARE(store.registeredCameras().at(0).toMap().value("physicalUnitId").toString(), QString(""));
        const QVariantList stored = fx.current()->value("cameras/registered").toList();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.at(0).toMap().value("registeredCameraId").toString(), QStringLiteral("reg_a"));
    }

    void perCameraRecords()
    {
        SettingsFixture fx;
        LocalSettingsStore store;
        store.load();
        SignalLog log(&store);
        // Only the resolution is given; the missing fpsPreset is filled in with "source_fps", as
        // the comparison below shows.
        store.setPreviewOutputFor("reg_a", {{"resolutionPreset", "fit720"}});
        // An empty id is ignored, so nothing can be read back for it.
        store.setPreviewOutputFor("", {{"resolutionPreset", "fit720"}});
        QCOMPARE(store.previewOutputFor("reg_a"),
                 (QVariantMap{{"resolutionPreset", "fit720"}, {"fpsPreset", "source_fps"}}));
        QVERIFY(store.previewOutputFor("").isEmpty());
        store.setCameraFormatFor("reg_a", {{"width", 1280}, {"verified", true}});
        store.setWiredImageSettingsFor("reg_a", {{"flip", true}, {"sense", 3}});
        QCOMPARE(store.wiredImageSettingsFor("reg_a").value("sense").toInt(), 3);
        QCOMPARE(fx.readJson().value("cameraFormats").toObject().value("reg_a").toObject().value("width").toInt(), 1280);
        // The entry is removed from the store and from the JSON; no empty record stays behind
        // under reg_a.
        store.clearWiredImageSettingsFor("reg_a");
        QVERIFY(store.wiredImageSettingsFor("reg_a").isEmpty());
        QVERIFY(fx.readJson().value("wiredImageSettings").toObject().isEmpty());
        // None of the setters for per-camera records announces anything, so code that shows such a
        // record has to read it again itself.
        QVERIFY(log.take().isEmpty());

        // The records survive a fresh load.
        LocalSettingsStore again;
        again.load();
        QCOMPARE(again.cameraFormatFor("reg_a").value("width").toInt(), 1280);
        QCOMPARE(again.previewOutputFor("reg_a").value("fpsPreset").toString(), QStringLiteral("source_fps"));
    }

    void pendingRejoin()
    {
        SettingsFixture fx;
        {
            auto ini = fx.current();
            ini->setValue("settingsVersion", 11);
            ini->setValue("wifi/pendingRejoin", QVariantMap{{"targetSsid", "NOLT_A"}, {"registeredCameraId", "reg_a"}});
        }
        LocalSettingsStore store;
        store.load();
        QVERIFY(store.hasPendingWifiRejoin());
        SignalLog log(&store);
        // A rejoin belongs to one camera, so clearing it for another leaves it in place and stays
        // silent.
        store.clearPendingWifiRejoinForCamera("reg_b");
        QVERIFY(log.take().isEmpty());
        QVERIFY(store.hasPendingWifiRejoin());
        // The id is trimmed before it is compared, so " reg_a " matches the stored "reg_a".
        store.clearPendingWifiRejoinForCamera(" reg_a ");
        QCOMPARE(log.take(), QStringList{"pendingWifiRejoinChanged"});
        QVERIFY(!store.hasPendingWifiRejoin());
        QVERIFY(!fx.current()->contains("wifi/pendingRejoin"));
        // Nothing is pending any more, and clearing again must not announce a change.
        store.clearPendingWifiRejoin();
        QVERIFY(log.take().isEmpty());
    }

    void failedJsonWriteIsLogged()
    {
        SettingsFixture fx;
        // An ordinary file is put where a parent folder would be needed. No folder can be created
        // below a file, so the JSON can't be written, whatever rights the test runs with.
        const QString blocker = QDir(fx.env.root()).filePath("not-a-folder");
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // Must be set before the store loads, so that it looks for its JSON below the blocked
        // path. The INI store lies elsewhere and stays writable.
        fx.env.set("XDG_CONFIG_HOME", blocker + "/config");
        LocalSettingsStore store;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("settings-write-failed target=json"));
        store.load();
        // A failed JSON write is only logged. The status message stays empty, because loading
        // itself succeeded.
        QCOMPARE(store.statusMessage(), QString());
        // The settings store still holds everything.
        QCOMPARE(fx.current()->value("settingsVersion").toInt(), 11);
    }
};

// A plain QCoreApplication is enough for these tests, so they run without a display.
QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
