/*
 * Drives a CameraRegistry over a real LocalSettingsStore in a temporary settings home, and
 * compares its answers, signals, status text and stored list. Before each slot the rig builds
 * home, store and registry in that order, and afterwards it takes them down in reverse. Some slots
 * call startWith again to begin from a stored list or a clean one. Many refusals give back an
 * empty id or false and leave the reason in statusMessage, which the next call may replace, so it
 * is read straight after the call.
 */
#include "registry/CameraIdentifiers.h"
#include "registry/CameraRegistry.h"
#include "settings/LocalSettingsStore.h"
#include "RegistryFixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>

#include <memory>

using namespace mavo::app;

namespace {

// Builds a wired record as it might lie in the settings. It has no default number, cable serial or
// physical unit id, so a test that loads it sees what the registry adds. Without a serial argument
// the field is present but empty.
QVariantMap wiredRecord(const QString& id, const QString& name, bool userEdited, const QString& key,
                        const QString& serial = QString())
{
    return {{"registeredCameraId", id}, {"type", "wired"},         {"displayName", name},
            {"nameUserEdited", userEdited}, {"stableKey", key}, {"serialNumber", serial}};
}

// The registry's registration signals in order, and how many registrations
// the store held when the list's change was announced.
class RegistrationWatch : public SignalLog
{
public:
    // All connections have this object as their context, so they end when the watch goes out of
    // scope, before cleanup destroys the registry.
    RegistrationWatch(CameraRegistry* registry, LocalSettingsStore* store)
    {
        watch(registry, &CameraRegistry::camerasChanged, "camerasChanged");
        watch(registry, &CameraRegistry::cameraRegistered, "cameraRegistered");
        watch(registry, &CameraRegistry::statusChanged, "statusChanged");
        // Reads the store while the signal is being delivered. A count that already includes the
        // new camera proves that the list was saved before anyone was told about it.
        connect(registry, &CameraRegistry::camerasChanged, this,
                [this, store] { storedAtFirstSignal = int(store->registeredCameras().size()); });
    }
    // Stays -1 if camerasChanged never arrives. Each arrival overwrites it, so tests read it
    // together with the event list, which shows that there was just one.
    int storedAtFirstSignal = -1;
};

} // namespace

// QObject has to stay the first base, as moc requires. The rig adds the home, store and registry
// as protected members that the slots use directly.
class TestCameraRegistry : public QObject, public RegistryRig
{
    Q_OBJECT

    QString registerDefaultWired(const QString& key, const QString& serial, int ordinal = 0,
                                 const QString& typed = QString())
    {
        // Fixes the device name, device id and model so that tests vary only what they are about.
        // The non-empty device id makes the camera online at once. Ordinal 0 asks for no
        // particular default number, and an empty result means the registration was refused.
        return m_registry->registerWired(key, "RKA510 Camera", "cam_0123456789ab", "RKA510", serial, QString(),
                                         ordinal, QString(), typed);
    }

private Q_SLOTS:
    // An empty list makes startWith skip its seeding store, so each slot starts from a home where
    // no camera was ever saved.
    void init() { startWith({}); }
    // Qt Test calls this after a failed slot as well, so the environment is restored before the
    // next one starts.
    void cleanup() { stopRig(); }

    // Follows one successful registration from its raw arguments to the live record and the stored
    // one.
    void registerWiredStoresRecordInOrder()
    {
        RegistrationWatch log(m_registry.get(), m_store.get());

        // Model and serial are given untidy on purpose: rka510 must be stored as RKA510 and the
        // padded serial as 0123. Nobody holds number 3, so the requested number is granted.
        const QString id = m_registry->registerWired("/dev/video0", "RKA510", "cam_0123456789ab", "rka510", " 0123 ",
                                                     QString(), 3);
        QVERIFY(id.startsWith("reg_"));
        // The order is part of the contract: the list changes first, so a listener to
        // cameraRegistered can already look the new id up, and the status text comes last.
        QCOMPARE(log.events, QStringList({"camerasChanged", "cameraRegistered", "statusChanged"}));
        QCOMPARE(log.storedAtFirstSignal, 1);
        QCOMPARE(m_registry->statusMessage(), QStringLiteral("카메라가 등록되었습니다. (RKA510)"));

        const QVariantMap record = m_registry->cameraById(id);
        QCOMPARE(record.value("serialNumber").toString(), QStringLiteral("0123"));
        QCOMPARE(record.value("displayName").toString(), QStringLiteral("유선 카메라 3"));
        QCOMPARE(record.value("wiredDefaultNumber").toInt(), 3);
        QCOMPARE(record.value("nameUserEdited").toBool(), false);
        // The camera counts as online because a device id was passed. A registration with an empty
        // device id starts offline.
        QCOMPARE(record.value("online").toBool(), true);
        QCOMPARE(record.value("cameraModel").toString(), QStringLiteral("RKA510"));
        QVERIFY(record.value("mavoCapable").toBool());
        QVERIFY(record.value("physicalUnitId").toString().startsWith("unit:"));

        // Presence and device id describe the current run only. If they were saved, a camera
        // unplugged between two runs would appear as connected at the next start.
        const QVariantMap stored = m_store->registeredCameras().constFirst().toMap();
        QVERIFY(!stored.contains("online"));
        QVERIFY(!stored.contains("deviceId"));
        QVERIFY(!stored.contains("dummy"));
        QCOMPARE(stored.value("serialNumber").toString(), QStringLiteral("0123"));
    }

    // In each row one argument is wrong and the others would be accepted, so the status text shows
    // which rule refused it. The taken rows clash with the camera that the test registers first.
    void registerWiredRefusals_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("typedName");
        QTest::addColumn<QString>("status");
        // This key and the V4L2 placeholder in the last row get the text asking the user to wait
        // and try again, because the device is not identified yet. A blank key gets a different
        // text.
        QTest::newRow("caps fallback") << "Cam|video/x-raw" << "RKA510" << "1" << ""
                                       << "장치 식별이 완료될 때까지 잠시 기다린 뒤 다시 등록하세요.";
        QTest::newRow("blank key") << "  " << "RKA510" << "1" << "" << "장치 식별자가 없어 등록할 수 없습니다.";
        // X1 is not a known model, so it counts the same as no choice and the user is asked to
        // pick one.
        QTest::newRow("no model") << "/dev/video1" << "X1" << "1" << ""
                                  << "카메라 모델(RKA310 / RKA510 / RL9+)을 선택하세요.";
        QTest::newRow("space in serial") << "/dev/video1" << "RKA510" << "12 34" << ""
                                         << "시리얼 번호에는 공백을 넣을 수 없습니다.";
        QTest::newRow("full-width digits") << "/dev/video1" << "RKA510" << QStringLiteral("１２３") << ""
                                           << "시리얼 번호는 숫자만 입력할 수 있습니다.";
        QTest::newRow("11 digits") << "/dev/video1" << "RKA510" << "12345678901" << ""
                                   << "시리얼 번호는 10자 이내로 입력하세요.";
        // The key differs from that of the first camera, so only serial 555 clashes. The next row
        // does the reverse, with a free serial and a taken key.
        QTest::newRow("serial taken") << "/dev/video1" << "RKA510" << "555" << "" << "이미 등록된 시리얼 번호입니다.";
        QTest::newRow("key taken") << "/dev/video9" << "RKA510" << "1" << "" << "이미 등록된 카메라입니다.";
        QTest::newRow("name too long") << "/dev/video1" << "RKA510" << "1" << QString(21, 'n')
                                       << "카메라 이름은 20자 이내로 입력하세요.";
        QTest::newRow("folder character") << "/dev/video1" << "RKA510" << "1" << "a:b"
                                          << "폴더명으로 사용할 수 없는 특수문자가 포함되어 있습니다.";
        QTest::newRow("dot") << "/dev/video1" << "RKA510" << "1" << "."
                             << "폴더명으로 사용할 수 없는 특수문자가 포함되어 있습니다.";
        QTest::newRow("dot dot") << "/dev/video1" << "RKA510" << "1" << ".."
                                 << "폴더명으로 사용할 수 없는 특수문자가 포함되어 있습니다.";
        // Names are compared ignoring case, because folders that differ only in case would collide
        // on some file systems.
        QTest::newRow("name taken in other case") << "/dev/video1" << "RKA510" << "1" << "GARAGE"
                                                  << "이미 사용 중인 카메라 이름입니다.";
        QTest::newRow("placeholder v4l2 device") << "/dev/video1#1a2b (V4L2)" << "RKA510" << "1" << ""
                                                 << "장치 식별이 완료될 때까지 잠시 기다린 뒤 다시 등록하세요.";
    }
    void registerWiredRefusals()
    {
        QFETCH(QString, key);
        QFETCH(QString, model);
        QFETCH(QString, serial);
        QFETCH(QString, typedName);
        QFETCH(QString, status);
        // This camera holds the key, serial and name that the taken rows run into. The snapshot
        // and the spy come after it, so its own changes are not counted.
        QVERIFY(!registerDefaultWired("/dev/video9", "555", 0, "Garage").isEmpty());
        const QVariantList before = m_store->registeredCameras();
        QSignalSpy changed(m_registry.get(), &CameraRegistry::camerasChanged);
        // The placeholder row carries the device's own name after a '#'.
        const QStringList parts = key.split('#');
        // For the placeholder row the split gives key /dev/video1 and device name 1a2b (V4L2).
        // Keys without a number sign have no second part, and value(1) then returns an empty name.
        const QString id = m_registry->registerWired(parts.value(0), parts.value(1), "", model, serial, QString(), 0,
                                                     QString(), typedName);
        QVERIFY(id.isEmpty());
        QCOMPARE(m_registry->statusMessage(), status);
        // A refusal must have no side effects: no signal, no extra camera, and a stored list equal
        // to the snapshot.
        QCOMPARE(changed.count(), 0);
        QCOMPARE(m_registry->count(), 1);
        QCOMPARE(m_store->registeredCameras(), before);
    }

    // Walks through how default numbers are given out, reserved and freed. The cameras a to d take
    // 2, 1, 4 and none.
    void wiredNaming()
    {
        const QString a = registerDefaultWired("/dev/video0", "1", 2);
        QCOMPARE(m_registry->cameraById(a).value("displayName").toString(), QStringLiteral("유선 카메라 2"));
        // Number 2 is taken now: the lowest free one is used.
        const QString b = registerDefaultWired("/dev/video1", "2", 2);
        QCOMPARE(m_registry->cameraById(b).value("wiredDefaultNumber").toInt(), 1);
        // A typed name that has the form of a default name keeps its text but reserves number 4,
        // and it does not count as chosen by the user.
        const QString c = registerDefaultWired("/dev/video2", "3", 0, "Wired camera 4");
        QCOMPARE(m_registry->cameraById(c).value("displayName").toString(), QStringLiteral("Wired camera 4"));
        QCOMPARE(m_registry->cameraById(c).value("wiredDefaultNumber").toInt(), 4);
        QCOMPARE(m_registry->cameraById(c).value("nameUserEdited").toBool(), false);
        // An ordinary typed name belongs to the user, so the record has no default number at all
        // and blocks none.
        const QString d = registerDefaultWired("/dev/video3", "4", 0, "Front door");
        QCOMPARE(m_registry->cameraById(d).value("nameUserEdited").toBool(), true);
        QVERIFY(!m_registry->cameraById(d).contains("wiredDefaultNumber"));
        // With 1, 2 and 4 in use, the lowest gap is 3.
        QCOMPARE(m_registry->nextAvailableWiredDefaultNumber(), 3);
        // Camera a is stored under the Korean name, yet the English one is taken too, because both
        // stand for number 2.
        QVERIFY(m_registry->isDisplayNameTaken("Wired camera 2"));
        QVERIFY(!m_registry->isDisplayNameTaken("WIRED CAMERA 2")); // only the stored text counts ignoring case
        // Leaving out the camera's own id lets it keep its name; the same argument frees its
        // number 2 in the last check.
        QVERIFY(!m_registry->isDisplayNameTaken("Wired camera 2", a));
        QCOMPARE(m_registry->usedWiredDefaultNumbers(QString()), QSet<int>({1, 2, 4}));
        QCOMPARE(m_registry->usedWiredDefaultNumbers(a), QSet<int>({1, 4}));

        // Renaming frees the number for the next registration.
        QVERIFY(m_registry->renameCamera(a, "Garage"));
        QCOMPARE(m_registry->cameraById(a).value("nameUserEdited").toBool(), true);
        const QString e = registerDefaultWired("/dev/video4", "5", 2);
        QCOMPARE(m_registry->cameraById(e).value("wiredDefaultNumber").toInt(), 2);
    }

    // An empty SSID or model is allowed for a wireless camera. The rows show how the key, the name
    // and the edited flag follow from what was given.
    void registerWireless_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("ssid");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("storedModel");
        QTest::addColumn<QString>("stableKey");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("userEdited");
        QTest::newRow("ssid names the camera") << "RL9" << "Camera1234" << "" << "RL9+"
                                               << "wireless:ssid:NOLT_Camera1234#sn:123" << "NOLT_Camera1234" << false;
        // Without a network name the key is built from the default stream address, and the serial
        // does not become part of it.
        QTest::newRow("no ssid, no model") << "" << "" << "" << ""
                                           << "wireless:rtsp://127.0.0.1:1/live" << "무선 카메라" << false;
        // The key keeps the slash because it is only an identity. The name has to work as a
        // folder, so it falls back to the default.
        QTest::newRow("ssid a folder cannot carry") << "RKA510" << "NOLT_a/b" << "" << "RKA510"
                                                    << "wireless:ssid:NOLT_a/b#sn:123" << "무선 카메라" << false;
        QTest::newRow("typed name") << "RKA510" << "NOLT_Cam01" << " Yard " << "RKA510"
                                    << "wireless:ssid:NOLT_Cam01#sn:123" << "Yard" << true;
        // A typed text that looks like a network name is used as the name, but it does not count
        // as chosen by the user.
        QTest::newRow("typed ssid-like name") << "RKA510" << "NOLT_Cam01" << "NOLT_Other" << "RKA510"
                                              << "wireless:ssid:NOLT_Cam01#sn:123" << "NOLT_Other" << false;
    }
    void registerWireless()
    {
        QFETCH(QString, model);
        QFETCH(QString, ssid);
        QFETCH(QString, typed);
        QFETCH(QString, storedModel);
        QFETCH(QString, stableKey);
        QFETCH(QString, name);
        QFETCH(bool, userEdited);
        const QString id = m_registry->registerWireless("123", typed, QString(), QString(), model, ssid);
        QVERIFY2(!id.isEmpty(), qPrintable(m_registry->statusMessage()));
        QCOMPARE(m_registry->statusMessage(), QStringLiteral("무선 카메라가 등록되었습니다."));
        const QVariantMap record = m_registry->cameraById(id);
        QCOMPARE(record.value("stableKey").toString(), stableKey);
        QCOMPARE(record.value("displayName").toString(), name);
        QCOMPARE(record.value("nameUserEdited").toBool(), userEdited);
        QCOMPARE(record.value("cameraModel").toString(), storedModel);
        // No model means no modelSource either: the record stays without the field, and only
        // cameraDisplayInfo fills in unknown.
        QCOMPARE(record.contains("modelSource"), !storedModel.isEmpty());
        QCOMPARE(record.value("rtspUrl").toString(), QStringLiteral("rtsp://127.0.0.1:1/live"));
        if (storedModel.isEmpty())
            QCOMPARE(m_registry->cameraDisplayInfo(id).value("cameraModel").toString(), QStringLiteral("unknown"));
        QCOMPARE(m_registry->previewCameraId(id).size(), 25);

        // The serial is new, so it is the limit of one wireless camera that refuses this call.
        // After the row without an SSID the second camera would also get the same address-based
        // key, so the limit has to be checked before the key.
        QVERIFY(m_registry->registerWireless("456").isEmpty());
        QCOMPARE(m_registry->statusMessage(), QStringLiteral("무선 카메라는 최대 1대까지 등록할 수 있습니다."));
        QCOMPARE(m_registry->wirelessCount(), 1);
    }

    // The refused calls run one after another on the same registry. If one of them had left a
    // camera behind, the next would report the limit of one wireless camera instead of its own
    // reason.
    void registerWirelessRefusals()
    {
        QVERIFY(m_registry->registerWireless("1", "", "", "", "RKA310", "NOLT_Cam01").isEmpty());
        QCOMPARE(m_registry->statusMessage(), QStringLiteral("RKA310은 유선으로만 등록할 수 있습니다."));
        QVERIFY(m_registry->registerWireless("1", "", "http://127.0.0.1/live").isEmpty());
        QCOMPARE(m_registry->statusMessage(), QStringLiteral("올바른 RTSP 주소를 입력하세요."));
        QVERIFY(m_registry->registerWireless("1", QString(21, 'x')).isEmpty());
        QCOMPARE(m_registry->statusMessage(), QStringLiteral("카메라 이름은 20자 이내로 입력하세요."));
        QVERIFY(m_registry->registerWireless("1", "..").isEmpty());
        QCOMPARE(m_registry->statusMessage(), QStringLiteral("폴더명으로 사용할 수 없는 특수문자가 포함되어 있습니다."));
        QCOMPARE(m_registry->count(), 0);
    }

    // What the wizard offers for a wireless camera is what the registry takes.
    void wirelessTakesTheModelsOfferedForIt_data()
    {
        QTest::addColumn<QString>("model");
        // The wired list is used as the source because it also holds RKA310, which wireless does
        // not offer. Taking the wireless list would leave the refusal untested.
        for (const QString& model : cameraModelsFor("wired"))
            QTest::newRow(qPrintable(model)) << model;
    }
    void wirelessTakesTheModelsOfferedForIt()
    {
        QFETCH(QString, model);
        const bool offered = m_registry->cameraModelsFor("wireless").contains(model);
        const QString id = m_registry->registerWireless("1", "", "", "", model, "NOLT_Cam01");
        // Registration must succeed exactly when the model is offered, so the list and the check
        // in registerWireless cannot drift apart.
        QCOMPARE(!id.isEmpty(), offered);
        // RKA310 is the only model that gets here, so its text can be written out. Another
        // wired-only model would need its own expected text.
        if (!offered)
            QCOMPARE(m_registry->statusMessage(), QStringLiteral("RKA310은 유선으로만 등록할 수 있습니다."));
    }

    // The clashes are with wired cameras, which shows that serials and names are unique across
    // both connection types.
    void registerWirelessRefusalsChangeNothing_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("ssid");
        QTest::addColumn<QString>("status");
        QTest::newRow("blank serial") << " " << "" << "NOLT_Cam01" << "시리얼 번호를 입력하세요.";
        QTest::newRow("serial of a wired camera") << "555" << "" << "NOLT_Cam01" << "이미 등록된 시리얼 번호입니다.";
        QTest::newRow("typed name taken") << "1" << "Garage" << "NOLT_Cam01" << "이미 사용 중인 카메라 이름입니다.";
        // Nothing is typed, so the network name would become the display name, and a wired camera
        // already has it.
        QTest::newRow("network name taken") << "1" << "" << "NOLT_Taken" << "이미 사용 중인 카메라 이름입니다.";
    }
    void registerWirelessRefusalsChangeNothing()
    {
        QFETCH(QString, serial);
        QFETCH(QString, typed);
        QFETCH(QString, ssid);
        QFETCH(QString, status);
        // Two wired cameras provide the clashes: one holds serial 555 and the name Garage, the
        // other the name NOLT_Taken. The snapshot and spies follow, so they see only the wireless
        // attempt.
        QVERIFY(!registerDefaultWired("/dev/video9", "555", 0, "Garage").isEmpty());
        QVERIFY(!registerDefaultWired("/dev/video8", "556", 0, "NOLT_Taken").isEmpty());
        const QVariantList before = m_store->registeredCameras();
        QSignalSpy changed(m_registry.get(), &CameraRegistry::camerasChanged);
        QSignalSpy registered(m_registry.get(), &CameraRegistry::cameraRegistered);
        QVERIFY(m_registry->registerWireless(serial, typed, QString(), QString(), "RKA510", ssid).isEmpty());
        QCOMPARE(m_registry->statusMessage(), status);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(registered.count(), 0);
        // The wireless place must remain free, or a corrected second attempt would fail on the
        // limit.
        QCOMPARE(m_registry->wirelessCount(), 0);
        QCOMPARE(m_store->registeredCameras(), before);
    }

    // If the key already belongs to a registration, the caller gets that camera's id instead of an
    // empty one, so it can go on with the existing entry. Nothing is changed and no signal is
    // sent.
    void wirelessKeyHeldElsewhereAnswersTheHolder()
    {
        // The stored record is of type wired but has the address-based key a wireless camera
        // without an SSID would get. It does not count towards the wireless limit, so the call
        // gets as far as the key check.
        startWith({wiredRecord("reg_held", "Held", true, "wireless:rtsp://127.0.0.1:1/live", "9")});
        QSignalSpy changed(m_registry.get(), &CameraRegistry::camerasChanged);
        QCOMPARE(m_registry->registerWireless("1"), QStringLiteral("reg_held"));
        QCOMPARE(m_registry->statusMessage(), QStringLiteral("이미 등록된 카메라입니다."));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(m_registry->count(), 1);
    }

    // Compares the complete set of field names, so a field added to or dropped from a new record
    // fails here until the list is updated on purpose.
    void newRegistrationsCarryEveryField()
    {
        const auto keysOf = [](const QVariantMap& record) {
            QStringList keys = record.keys();
            keys.sort();
            return keys;
        };
        // The device id is empty, so the camera starts offline. The unit id, cable serial and name
        // are padded to show that they are trimmed, and the cable serial is put in lower case as
        // well.
        const QString wired = m_registry->registerWired("/dev/video3", "USB Cam", "", "RL9", "42", " unit:given ", 0,
                                                        " ABC123 ", " Front ");
        QVERIFY2(!wired.isEmpty(), qPrintable(m_registry->statusMessage()));
        const QVariantMap w = m_registry->cameraById(wired);
        // There is no wiredDefaultNumber in the list, because Front is a name the user chose.
        QCOMPARE(keysOf(w), (QStringList{"cameraModel", "createdAt", "deviceId", "displayName", "mavoCapable",
                                         "modelConfidence", "modelSource", "nameUserEdited", "online",
                                         "physicalUnitId", "registeredCameraId", "rtspUrl", "serialNumber",
                                         "stableKey", "type", "updatedAt", "wiredCableSerial"}));
        QCOMPARE(w.value("type").toString(), QStringLiteral("wired"));
        QCOMPARE(w.value("mavoCapable").toBool(), false);
        QCOMPARE(w.value("displayName").toString(), QStringLiteral("Front"));
        QCOMPARE(w.value("nameUserEdited").toBool(), true);
        QCOMPARE(w.value("cameraModel").toString(), QStringLiteral("RL9+"));
        QCOMPARE(w.value("modelConfidence").toString(), QStringLiteral("user-selected"));
        QCOMPARE(w.value("modelSource").toString(), QStringLiteral("user"));
        QCOMPARE(w.value("physicalUnitId").toString(), QStringLiteral("unit:given"));
        QCOMPARE(w.value("wiredCableSerial").toString(), QStringLiteral("abc123"));
        QCOMPARE(w.value("rtspUrl").toString(), QString());
        QCOMPARE(w.value("online").toBool(), false);
        QVERIFY(!w.value("createdAt").toString().isEmpty());
        // One time value has to serve both fields: a new record has not been updated yet, so the
        // two must be equal.
        QCOMPARE(w.value("updatedAt"), w.value("createdAt"));

        // Created after the wired registration, so the log holds only the signals of the wireless
        // one, while the store count of 2 includes both.
        RegistrationWatch log(m_registry.get(), m_store.get());
        const QString wireless = m_registry->registerWireless("43", "", "", "unit:given", "", "NOLT_Cam01");
        QVERIFY2(!wireless.isEmpty(), qPrintable(m_registry->statusMessage()));
        QCOMPARE(log.events, QStringList({"camerasChanged", "cameraRegistered", "statusChanged"}));
        QCOMPARE(log.storedAtFirstSignal, 2);
        const QVariantMap r = m_registry->cameraById(wireless);
        // No model was given, so the three model fields are left out instead of being stored
        // empty. The cable serial belongs to wired records only.
        QCOMPARE(keysOf(r), (QStringList{"createdAt", "deviceId", "displayName", "mavoCapable", "nameUserEdited",
                                         "online", "physicalUnitId", "registeredCameraId", "rtspUrl",
                                         "serialNumber", "stableKey", "type", "updatedAt"}));
        QCOMPARE(r.value("type").toString(), QStringLiteral("wireless"));
        QCOMPARE(r.value("mavoCapable").toBool(), true);
        QCOMPARE(r.value("nameUserEdited").toBool(), false);
        QCOMPARE(r.value("physicalUnitId").toString(), QStringLiteral("unit:given"));
        QCOMPARE(r.value("online").toBool(), false);
        QCOMPARE(r.value("deviceId").toString(), QString());
        QCOMPARE(r.value("updatedAt"), r.value("createdAt"));
        // Both registrations were given the same unit id, which makes them two connections of one
        // camera.
        QVERIFY(m_registry->samePhysicalUnit(wired, wireless));
    }

    void renameRules()
    {
        const QString front = registerDefaultWired("/dev/video0", "1", 0, "Front");
        registerDefaultWired("/dev/video1", "2", 0, "back");
        bool recording = true;
        // The query captures recording by reference, so clearing the variable below is enough to
        // lift the block. It answers true only for the first camera.
        m_registry->setRecordingQuery([&](const QString& id) { return recording && id == front; });
        // Even its own unchanged name is refused, which shows that the recording check comes
        // before the comparison with the current name.
        QVERIFY(!m_registry->renameCamera(front, "Front"));
        QCOMPARE(m_registry->statusMessage(), QStringLiteral("녹화 중에는 카메라 이름을 변경할 수 없습니다."));
        QVERIFY(!m_registry->unregisterCamera(front));
        QCOMPARE(m_registry->statusMessage(), QStringLiteral("녹화 중에는 카메라 등록을 해제할 수 없습니다."));
        recording = false;

        QSignalSpy updated(m_registry.get(), &CameraRegistry::cameraUpdated);
        // A name that differs only in case is accepted but treated as unchanged: the stored text
        // stays Front and no update is sent.
        QVERIFY(m_registry->renameCamera(front, "FRONT"));
        QCOMPARE(m_registry->cameraById(front).value("displayName").toString(), QStringLiteral("Front"));
        QCOMPARE(updated.count(), 0);
        // The other camera is stored as back, so this clash is found only by ignoring case.
        QVERIFY(!m_registry->renameCamera(front, "Back"));
        QCOMPARE(m_registry->statusMessage(), QStringLiteral("이미 사용 중인 카메라 이름입니다."));
        for (const QString& bad : {QStringLiteral("."), QStringLiteral(".."), QStringLiteral("a|b")}) {
            QVERIFY(!m_registry->renameCamera(front, bad));
            QCOMPARE(m_registry->statusMessage(), QStringLiteral("폴더명으로 사용할 수 없는 특수문자가 포함되어 있습니다."));
        }
        QVERIFY(!m_registry->renameCamera(front, "  "));
        QCOMPARE(m_registry->statusMessage(), QStringLiteral("카메라 이름이 비어 있습니다."));
        const QString status = m_registry->statusMessage();
        // The camera id is matched exactly. With a leading space it is unknown, so the call
        // returns false and leaves the earlier status text in place.
        QVERIFY(!m_registry->renameCamera(" " + front, "Side"));
        QCOMPARE(m_registry->statusMessage(), status);
        QVERIFY(m_registry->renameCamera(front, " Side "));
        // Only this call changed a record, so one update is expected over all the attempts since
        // the spy was made.
        QCOMPARE(updated.count(), 1);
        QCOMPARE(m_store->registeredCameras().constFirst().toMap().value("displayName").toString(),
                 QStringLiteral("Side"));
    }

    // Updating a serial follows the rules of registration, but a serial that is too long gets a
    // shorter text of its own.
    void serialUpdates()
    {
        const QString wired = registerDefaultWired("/dev/video0", "1");
        QVERIFY(!m_registry->updateSerialNumber(wired, "12345678901"));
        QCOMPARE(m_registry->statusMessage(), QStringLiteral("시리얼 번호가 너무 깁니다."));
        const QString wireless = m_registry->registerWireless("123", "", "", "", "RKA510", "NOLT_Cam01");
        // Serial 1 belongs to the wired camera: a serial must be unique across both connection
        // types.
        QVERIFY(!m_registry->updateSerialNumber(wireless, "1"));
        QCOMPARE(m_registry->statusMessage(), QStringLiteral("이미 등록된 시리얼 번호입니다."));
        QSignalSpy updated(m_registry.get(), &CameraRegistry::cameraUpdated);
        // The serial is part of the wireless key, so the key has to be rebuilt with it: the ending
        // goes from #sn:123 to #sn:456.
        QVERIFY(m_registry->updateSerialNumber(wireless, " 456 "));
        QCOMPARE(m_registry->cameraById(wireless).value("stableKey").toString(),
                 QStringLiteral("wireless:ssid:NOLT_Cam01#sn:456"));
        QCOMPARE(updated.count(), 1);
        // Setting the value it already has succeeds without a signal, so the count stays at 1.
        QVERIFY(m_registry->updateSerialNumber(wireless, "456"));
        QCOMPARE(updated.count(), 1);
    }

    // A new network name always concerns the key, but the display name only while the user has not
    // chosen one.
    void wirelessIdentityUpdates()
    {
        const QString wireless = m_registry->registerWireless("123", "Yard", "", "", "RKA510", "NOLT_Cam01");
        QVERIFY(m_registry->updateWirelessSsidIdentity(wireless, "NOLT_Cam02"));
        QCOMPARE(m_registry->cameraById(wireless).value("stableKey").toString(),
                 QStringLiteral("wireless:ssid:NOLT_Cam02#sn:123"));
        QCOMPARE(m_registry->cameraById(wireless).value("displayName").toString(), QStringLiteral("Yard"));
        // Yard was typed by the user, so an automatic name may not replace it.
        QVERIFY(!m_registry->setAutoDisplayName(wireless, "NOLT_Cam02"));

        // Only one wireless camera fits in a registry, so the second half starts over with a fresh
        // one.
        startWith({});
        registerDefaultWired("/dev/video0", "1", 0, "NOLT_Cam03");
        const QString auto_ = m_registry->registerWireless("123", "", "", "", "RKA510", "NOLT_Cam01");
        const QVariantList before = m_store->registeredCameras();
        // This camera's name follows its network name, and a wired camera already has NOLT_Cam03.
        // The whole update is refused: changing the key alone would leave the record half updated,
        // which the comparison with the snapshot rules out.
        QVERIFY(!m_registry->updateWirelessSsidIdentity(auto_, "NOLT_Cam03"));
        QCOMPARE(m_registry->statusMessage(), QStringLiteral("이미 사용 중인 카메라 이름입니다."));
        QCOMPARE(m_store->registeredCameras(), before);
        // Without the prefix the text is not accepted as a network name.
        QVERIFY(!m_registry->setAutoDisplayName(auto_, "Cam01"));
        // This name has 27 characters. The limit of 20 applies to typed names, so a network name
        // may be longer.
        QVERIFY(m_registry->setAutoDisplayName(auto_, "NOLT_Very_Long_Network_Name"));
        QCOMPARE(m_registry->cameraById(auto_).value("displayName").toString(),
                 QStringLiteral("NOLT_Very_Long_Network_Name"));
        // A name nobody typed that a folder cannot carry becomes the default name.
        QVERIFY(m_registry->setAutoDisplayName(auto_, "NOLT_a*b"));
        QCOMPARE(m_registry->cameraById(auto_).value("displayName").toString(), QStringLiteral("무선 카메라"));
        const QString wiredAuto = registerDefaultWired("/dev/video1", "2");
        // The exception for long names does not extend to this wired camera, where 21 characters
        // are refused.
        QVERIFY(!m_registry->setAutoDisplayName(wiredAuto, QString(21, 'x')));
    }

    // Removing a unit takes away all its connections in one step. The wireless camera gets the
    // wired one's unit id, and a third camera with a unit of its own has to survive.
    void unregisterUnit()
    {
        const QString a = registerDefaultWired("/dev/video0", "1");
        const QString unit = m_registry->cameraById(a).value("physicalUnitId").toString();
        const QString b = m_registry->registerWireless("2", "", "", unit, "RKA510", "NOLT_Cam01");
        registerDefaultWired("/dev/video1", "3");
        // Reports every camera as recording. unregisterCamera would refuse in that state, but
        // removing the whole unit goes ahead.
        m_registry->setRecordingQuery([](const QString&) { return true; });
        SignalLog log;
        log.watch(m_registry.get(), &CameraRegistry::camerasChanged, "camerasChanged");
        QStringList removed;
        connect(m_registry.get(), &CameraRegistry::cameraUnregistered, this,
                [&](const QString& id) { removed.append(id); });
        QVERIFY(m_registry->unregisterPhysicalUnit(" " + unit + " "));
        // The later registration is removed first. Each camera gets its own signal, but the list
        // is announced as changed only once for both.
        QCOMPARE(removed, QStringList({b, a}));
        QCOMPARE(log.events, QStringList({"camerasChanged"}));
        QCOMPARE(m_registry->count(), 1);
        QCOMPARE(m_store->registeredCameras().size(), 1);
        QCOMPARE(m_registry->statusMessage(), QStringLiteral("카메라 등록이 해제되었습니다."));
        // No camera has the unit id any more, so a second removal reports failure.
        QVERIFY(!m_registry->unregisterPhysicalUnit(unit));
    }

    // Image settings are stored under the registration id. Unless they go with the camera, entries
    // that no registration refers to would pile up in the file.
    void unregisterDropsTheStoredWiredImageSettings()
    {
        const QString gone = registerDefaultWired("/dev/video0", "1");
        const QString kept = registerDefaultWired("/dev/video1", "2");
        const QVariantMap image{{"flip", 1}, {"mirror", 0}, {"focus", 1}, {"shading", 4}, {"sense", 7}};
        m_store->setWiredImageSettingsFor(gone, image);
        m_store->setWiredImageSettingsFor(kept, image);
        // Reads settings.json itself instead of asking the store, to prove that the removal
        // reached the disk. A file that cannot be opened gives a text that matches no id, so it
        // cannot pass for an empty list.
        const auto storedImageIds = [this] {
            QFile file(m_home->settingsJsonPath());
            if (!file.open(QIODevice::ReadOnly))
                return QStringList({"unreadable"});
            const QJsonObject json = QJsonDocument::fromJson(file.readAll()).object();
            return json.value("wiredImageSettings").toObject().keys();
        };
        QStringList both{gone, kept};
        // The ids are random while QJsonObject returns its keys sorted, so the expected list has
        // to be sorted too.
        both.sort();
        QCOMPARE(storedImageIds(), both);

        QVERIFY(m_registry->unregisterCamera(gone));
        QCOMPARE(storedImageIds(), QStringList({kept}));
        QVERIFY(m_store->wiredImageSettingsFor(gone).isEmpty());
        QCOMPARE(m_store->wiredImageSettingsFor(kept), image);
    }

    // Covers the grouping of registrations by unit and the online states. Cameras a and b share a
    // unit, c has its own.
    void physicalUnits()
    {
        const QString a = registerDefaultWired("/dev/video0", "1");
        const QString unit = m_registry->cameraById(a).value("physicalUnitId").toString();
        const QString b = m_registry->registerWireless("2", "", "", unit, "RKA510", "NOLT_Cam01");
        const QString c = registerDefaultWired("/dev/video1", "3");
        QVERIFY(m_registry->samePhysicalUnit(a, b));
        QVERIFY(!m_registry->samePhysicalUnit(a, c));
        // An id equals itself after trimming even if it is unknown, so the ids are compared before
        // any lookup. Two empty ids are still not a match.
        QVERIFY(m_registry->samePhysicalUnit("reg_unknown", " reg_unknown"));
        QVERIFY(!m_registry->samePhysicalUnit("", ""));
        QVERIFY(!m_registry->samePhysicalUnit(a, "reg_unknown"));

        QVariantList rows = m_registry->logicalCameras();
        // Three registrations give two rows, because a and b are merged. The merged row carries
        // the id of a, which was registered first, and is online because a is, although b is
        // offline.
        QCOMPARE(rows.size(), 2);
        QVariantMap first = rows.constFirst().toMap();
        QCOMPARE(first.value("registeredCameraId").toString(), a);
        QVERIFY(first.value("hasWired").toBool() && first.value("hasWireless").toBool());
        QVERIFY(first.value("online").toBool());
        QCOMPARE(first.value("profiles").toList().size(), 2);

        QSignalSpy updated(m_registry.get(), &CameraRegistry::cameraUpdated);
        // The padded unit id is trimmed before it is stored, so the second call finds no
        // difference and succeeds without another signal. From here on all three cameras form one
        // row.
        QVERIFY(m_registry->setPhysicalUnitId(c, " " + unit + " "));
        QVERIFY(m_registry->setPhysicalUnitId(c, unit));
        QCOMPARE(updated.count(), 1);
        QCOMPARE(m_registry->logicalCameras().size(), 1);
        QVERIFY(!m_registry->setPhysicalUnitId("reg_unknown", unit));

        QSignalSpy changed(m_registry.get(), &CameraRegistry::camerasChanged);
        // b is offline already and a is wired, so nothing changes and the list is not announced.
        m_registry->applyWirelessOnlineStates({{b, false}, {a, false}});
        QCOMPARE(changed.count(), 0);
        // Only b changes, which gives one signal for the whole batch.
        m_registry->applyWirelessOnlineStates({{b, true}, {a, false}});
        QCOMPARE(changed.count(), 1);
        QVERIFY(m_registry->isOnline(b));
        QVERIFY(m_registry->isOnline(a)); // wired keeps its own state
    }

    void duplicatesAndPreviewIds()
    {
        const QString a = registerDefaultWired("/dev/video0", "1", 0, "Front");
        // Renaming to its own name must not make the camera count as a duplicate of itself.
        m_registry->renameCamera(a, "Front");
        QVERIFY(!m_registry->cameraDisplayInfo(a).value("nameDuplicated").toBool());
        QVERIFY(m_registry->previewCameraId(a) == QStringLiteral("cam_0123456789ab"));
        // Without a device id there is no preview to name yet, so the preview id is a placeholder
        // made from the registration id. It stays unique per camera. An unknown registration has
        // no preview id at all.
        const QString pending =
            m_registry->registerWired("/dev/video1", "RKA510", "", "RKA510", "2", QString(), 0, QString(), "Side");
        QCOMPARE(m_registry->previewCameraId(pending), "cam_pending_" + pending);
        QCOMPARE(m_registry->previewCameraId("reg_none"), QString());
        QCOMPARE(m_registry->cameraById(pending).value("online").toBool(), false);
    }

    // Seeded cameras live in memory only. The stored files are compared before and after to show
    // that seeding writes nothing.
    void seeding()
    {
        const QByteArray files = m_home->storedFiles();
        // Besides hiding the message, this makes the test fail if it does not arrive.
        QTest::ignoreMessage(QtInfoMsg, "seeded dummy cameras 4");
        QSignalSpy registered(m_registry.get(), &CameraRegistry::cameraRegistered);
        // The argument counts wired cameras, and one wireless camera is added on top: 3 gives 4. A
        // second call finds them all present and adds none.
        QCOMPARE(m_registry->seedDummyCameras(3), 4);
        QCOMPARE(m_registry->seedDummyCameras(3), 0);
        QCOMPARE(registered.count(), 0);
        const QVariantList cameras = m_registry->cameras();
        // The first name uses the full 20 characters of the widest letter. The second and third
        // share one name, which sets nameDuplicated.
        QCOMPARE(cameras.at(0).toMap().value("displayName").toString(), QString(20, 'W'));
        QVERIFY(cameras.at(0).toMap().value("online").toBool());
        QCOMPARE(cameras.at(0).toMap().value("deviceId").toString(), QStringLiteral("dummy-dev-1"));
        QVERIFY(!cameras.at(1).toMap().value("online").toBool());
        QVERIFY(cameras.at(1).toMap().value("nameDuplicated").toBool());
        QCOMPARE(cameras.at(2).toMap().value("displayName").toString(), QStringLiteral("복제이름카메라"));
        QCOMPARE(cameras.at(3).toMap().value("type").toString(), QStringLiteral("wireless"));
        QCOMPARE(m_home->storedFiles(), files);

        // A real change persists the list without the seeded cameras.
        const QString real = registerDefaultWired("/dev/video0", "1");
        // The registry now holds five cameras, but the store receives only the real one.
        QCOMPARE(m_store->registeredCameras().size(), 1);
        QCOMPARE(m_store->registeredCameras().constFirst().toMap().value("registeredCameraId").toString(), real);
        QVERIFY(!QFile::exists(m_home->settingsJsonPath())
                || !QFile(m_home->settingsJsonPath()).open(QIODevice::ReadOnly)
                || !QFile(m_home->settingsJsonPath()).readAll().contains("dummy"));
    }

    // Zero and negative counts seed nothing. A large request is cut to 40 wired cameras, which
    // with the wireless one makes 41.
    void seedingLimits()
    {
        QCOMPARE(m_registry->seedDummyCameras(0), 0);
        QCOMPARE(m_registry->seedDummyCameras(-2), 0);
        QTest::ignoreMessage(QtInfoMsg, "seeded dummy cameras 41");
        QCOMPARE(m_registry->seedDummyCameras(100), 41);
        // The stored camera already has the serial of the second seeded one, and the next line
        // fills the only wireless place. Of the four cameras a request for 3 would add, just the
        // first and third wired ones remain.
        startWith({wiredRecord("reg_a", "Taken", true, "/dev/video0", "9000000002")});
        m_registry->registerWireless("77", "", "", "", "RKA510", "NOLT_Cam01");
        QTest::ignoreMessage(QtInfoMsg, "seeded dummy cameras 2");
        QCOMPARE(m_registry->seedDummyCameras(3), 2);
        // The second camera is skipped and its number is not reused, so the third keeps its own
        // key and model.
        QCOMPARE(m_registry->cameraByStableKey("dummy:wired:3").value("cameraModel").toString(),
                 QStringLiteral("RL9+"));
        QVERIFY(m_registry->cameraByStableKey("dummy:wired:2").isEmpty());
    }

    // Each stored record has a different defect, and loading has to repair it or leave it alone.
    // Seven records go in and six remain, because the last one has no id.
    void loadRepairs()
    {
        // Saved presence and device id are left over from another run and have to be cleared on
        // load.
        QVariantMap online = wiredRecord("reg_1", "Wired camera 2", false, "/dev/video0");
        online.insert("online", true);
        online.insert("deviceId", "cam_x");
        // Has the same number as the first record in another language. The result is number 1 for
        // reg_1, 2 for reg_2 and 3 for reg_3, whose name holds no number.
        const QVariantMap twin = wiredRecord("reg_2", "유선 카메라 2", false, "/dev/video1");
        // The device serial in this key becomes the cable serial, in lower case. The record after
        // it has only zeros there, which identify nothing, so it gets no cable serial.
        const QVariantMap unnumbered = wiredRecord("reg_3", "USB Cam", false, "mf-usb-serial:ABC123");
        const QVariantMap junk = wiredRecord("reg_4", "Mine", true, "mf-usb-serial:0000");
        // The key is from before the serial was part of it and lacks the prefix. Both can be
        // added, because the record holds serial 77.
        QVariantMap wireless{{"registeredCameraId", "reg_5"}, {"type", "wireless"}, {"serialNumber", "77"},
                             {"stableKey", "wireless:ssid:Camera1234"}, {"displayName", "NOLT_Camera1234"}};
        // Without a serial the full key cannot be built, so the stored one is kept as it is.
        QVariantMap noSerial{{"registeredCameraId", "reg_6"}, {"type", "wireless"},
                             {"stableKey", "wireless:ssid:NOLT_Other"}};
        startWith({online, twin, unnumbered, junk, wireless, noSerial, QVariantMap{{"type", "wired"}}});

        QCOMPARE(m_registry->count(), 6);
        const QVariantMap r1 = m_registry->cameraById("reg_1");
        QCOMPARE(r1.value("online").toBool(), false);
        QCOMPARE(r1.value("deviceId").toString(), QString());
        // The later record still holds the name, so the earlier one takes the lowest free number.
        QCOMPARE(r1.value("wiredDefaultNumber").toInt(), 1);
        QCOMPARE(r1.value("displayName").toString(), QStringLiteral("유선 카메라 1"));
        QCOMPARE(m_registry->cameraById("reg_2").value("wiredDefaultNumber").toInt(), 2);
        QCOMPARE(m_registry->cameraById("reg_3").value("wiredDefaultNumber").toInt(), 3);
        QCOMPARE(m_registry->cameraById("reg_3").value("wiredCableSerial").toString(), QStringLiteral("abc123"));
        QVERIFY(!m_registry->cameraById("reg_4").contains("wiredCableSerial"));
        QVERIFY(!m_registry->cameraById("reg_4").contains("wiredDefaultNumber"));
        QCOMPARE(m_registry->cameraById("reg_5").value("stableKey").toString(),
                 QStringLiteral("wireless:ssid:NOLT_Camera1234#sn:77"));
        QCOMPARE(m_registry->cameraById("reg_6").value("stableKey").toString(),
                 QStringLiteral("wireless:ssid:NOLT_Other"));
        // The repaired list is written back, so the next start finds nothing left to repair.
        QCOMPARE(m_store->registeredCameras().size(), 6);
    }

    // Starts a second registry over files that are already in order. A load that rewrote them each
    // time would show up as a difference in the bytes.
    void loadWithoutRepairsWritesNothing()
    {
        registerDefaultWired("/dev/video0", "1");
        m_registry->registerWireless("2", "", "", "", "RKA510", "NOLT_Cam01");
        const QVariantList before = m_registry->cameras();
        // The registry holds a plain pointer to the store, so it has to go first. The home stays,
        // because its files are what the next run reads.
        m_registry.reset();
        m_store.reset();
        const QByteArray files = m_home->storedFiles();
        // Two empty snapshots would also compare equal, so this makes sure that there was
        // something to preserve.
        QVERIFY(!files.isEmpty());

        // A fresh program run over the same files.
        m_store = std::make_unique<LocalSettingsStore>();
        m_store->load();
        m_registry = std::make_unique<CameraRegistry>(m_store.get());
        QSignalSpy changed(m_registry.get(), &CameraRegistry::camerasChanged);
        m_registry->loadFromSettings();
        // The list is announced once even though nothing was repaired, because listeners need the
        // loaded cameras.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(m_home->storedFiles(), files);
        QVariantList after = m_registry->cameras();
        // Only the run-time state starts afresh.
        QVariantMap wiredBefore = before.constFirst().toMap();
        wiredBefore.insert("online", false);
        wiredBefore.insert("deviceId", QString());
        QCOMPARE(after.constFirst().toMap(), wiredBefore);
        // The wireless camera was offline already, so its record comes back without any
        // adjustment.
        QCOMPARE(after.constLast().toMap(), before.constLast().toMap());
    }

    // Default names are stored as text, so a change of language has to rewrite them. The number is
    // kept, and the name Garage, which the user chose, stays.
    void retranslation()
    {
        const QString wired = registerDefaultWired("/dev/video0", "1", 3);
        const QString user = registerDefaultWired("/dev/video1", "2", 0, "Garage");
        const QString wireless = m_registry->registerWireless("3");
        QTranslator english;
        QVERIFY(english.load(QStringLiteral(":/i18n/mavocameramanager_en.qm")));
        QCoreApplication::installTranslator(&english);
        QSignalSpy changed(m_registry.get(), &CameraRegistry::camerasChanged);
        m_registry->retranslateDefaultNames();
        // The names are already rewritten in the records, so the checks below do not need the
        // translator.
        QCoreApplication::removeTranslator(&english);
        // Two records were renamed, but the list is announced only once.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(m_registry->cameraById(wired).value("displayName").toString(), QStringLiteral("Wired camera 3"));
        QCOMPARE(m_registry->cameraById(user).value("displayName").toString(), QStringLiteral("Garage"));
        QCOMPARE(m_registry->cameraById(wireless).value("displayName").toString(), QStringLiteral("Wireless camera"));
        QCOMPARE(m_store->registeredCameras().constFirst().toMap().value("displayName").toString(),
                 QStringLiteral("Wired camera 3"));
        // With the translator gone, the same call turns the English name back into Korean, using
        // the number 3 that stayed with the record.
        m_registry->retranslateDefaultNames();
        QCOMPARE(m_registry->cameraById(wired).value("displayName").toString(), QStringLiteral("유선 카메라 3"));
    }

    // Here retranslateDefaultNames is not called directly: setting the language on the store must
    // be enough to refresh both the status text and the default names.
    void statusFollowsLanguage()
    {
        registerDefaultWired("/dev/video0", "1", 3);
        QTranslator english;
        QVERIFY(english.load(QStringLiteral(":/i18n/mavocameramanager_en.qm")));
        // The translator has to be in place before the language is set, because the texts are
        // produced again in response to that call.
        QCoreApplication::installTranslator(&english);
        m_store->setLanguage("en");
        const QString registered = m_registry->statusMessage();
        const QString wiredName = m_registry->cameras().constFirst().toMap().value("displayName").toString();
        QTest::ignoreMessage(QtWarningMsg, "wireless-register-rejected reason=ssid ssid= Cam1");
        // Cam1 has no prefix and is too short to be given one, so the attempt is refused before
        // any connection is tried.
        QVERIFY(!m_registry->beginRegisterWireless("5", "", "", "RKA510", "Cam1"));
        const QString ssidRefusal = m_registry->statusMessage();
        // The English texts were copied to locals while the translator was installed, so they can
        // be compared after its removal.
        QCoreApplication::removeTranslator(&english);
        QCOMPARE(registered, QStringLiteral("Camera registered. (RKA510)"));
        QCOMPARE(wiredName, QStringLiteral("Wired camera 3"));
        QCOMPARE(ssidRefusal, QStringLiteral("This app can only connect to camera Wi-Fi networks starting with NOLT_."));
        // The refusal was last shown in English. That it now reads in Korean means the registry
        // keeps the message in a form it can translate again, not only as finished text.
        m_store->setLanguage("ko");
        QCOMPARE(m_registry->statusMessage(),
                 QStringLiteral("이 앱에서는 NOLT_로 시작하는 카메라 Wi-Fi만 연결할 수 있습니다."));
    }
};

// The QCoreApplication created here is what the translators and the application name behind the
// settings paths depend on.
QTEST_GUILESS_MAIN(TestCameraRegistry)
#include "tst_cameraregistry.moc"
