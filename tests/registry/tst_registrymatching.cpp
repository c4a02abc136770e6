/*
 * Checks how CameraRegistry ties registrations to live devices: matching a discovery list,
 * claiming by serial number, rebinding, unbinding, listing offline registrations and learning
 * cable serials. A test first calls startWith with the stored records it needs, then works on
 * m_registry and, where persistence matters, compares what m_store holds. Discovery rows come from
 * device() and stored wired registrations from wired(). Many tests read the outcome in several
 * places at once, namely the return value, the status message, the emitted signals and the log
 * lines. Expected log lines must be announced before the call that writes them, because QtTest
 * fails a test whose announced message does not arrive.
 */
#include "registry/CameraRegistry.h"
#include "settings/LocalSettingsStore.h"
#include "RegistryFixture.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace mavo::app;

namespace {

// The USB ids stay blank, so a match in these tests can rest only on the key, the id, the cable
// serial or the name. Without a cable argument the row offers no cable serial.
QVariantMap device(const QString& key, const QString& id, const QString& cable = QString(),
                   const QString& name = QStringLiteral("RKA510"))
{
    return {{"stableKey", key}, {"id", id}, {"name", name}, {"wiredCableSerial", cable},
            {"usbVid", ""},     {"usbPid", ""}, {"discoveryOrdinal", 1}};
}

// The record carries neither a device id nor an online flag, so a registration loaded from it
// starts offline even when its key looks like a live path. Tests that need it online claim or
// rebind it with a device id first.
QVariantMap wired(const QString& id, const QString& key, const QString& serial)
{
    return {{"registeredCameraId", id}, {"type", "wired"}, {"stableKey", key}, {"serialNumber", serial},
            {"displayName", id},        {"nameUserEdited", true}};
}

} // namespace

// QObject has to be the first base class for moc. There is no init(), so a test that forgets
// startWith has no rig of its own to work on.
class TestRegistryMatching : public QObject, public RegistryRig
{
    Q_OBJECT

    QVariantMap camera(const QString& id) const { return m_registry->cameraById(id); }

private Q_SLOTS:
    // QtTest runs this after each test function and each data row, also after a failed check, so
    // the next startWith does not meet a running rig.
    void cleanup() { stopRig(); }

    // Registers one wired camera with a device id, one without, and a wireless one, then feeds
    // discovery lists to matchDiscovered. A key match alone must not bring a wired camera online;
    // that takes a claim or a rebind.
    void matchingNeverBindsAndDropsStaleDevices()
    {
        startWith({});
        const QString a = m_registry->registerWired("/dev/video0", "RKA510", "cam_a", "RKA510", "1");
        const QString b = m_registry->registerWired("/dev/video1", "RKA510", "", "RKA510", "2");
        const QString w = m_registry->registerWireless("3", "", "", "", "RKA510", "NOLT_Cam01");
        // Attached after the three registrations, so the counts below cover matching only.
        QSignalSpy changed(m_registry.get(), &CameraRegistry::camerasChanged);
        // Same device: nothing changes for the wired cameras; the wireless one gets its preview id.
        m_registry->matchDiscovered({device("/dev/video0", "cam_a"), device("/dev/video1", "cam_b")});
        // One signal for the whole list, not one per device or per camera.
        QCOMPARE(changed.count(), 1);
        QVERIFY(camera(a).value("online").toBool());
        // The key /dev/video1 was in the list with a usable id, yet the camera registered without
        // a device id stays offline.
        QVERIFY(!camera(b).value("online").toBool());
        QCOMPARE(camera(w).value("deviceId").toString(), m_registry->previewCameraId(w));
        // The blanks around the id are trimmed before the lookup.
        QCOMPARE(m_registry->cameraForLiveDevice("/dev/video0", " cam_a ").value("registeredCameraId").toString(), a);
        // The key belongs to registration b, but b is not bound to cam_b, so the lookup finds
        // nothing.
        QVERIFY(m_registry->cameraForLiveDevice("/dev/video1", "cam_b").isEmpty());

        // The first device under the key decides; another id takes the camera offline.
        m_registry->matchDiscovered({device("/dev/video0", "cam_other"), device("/dev/video0", "cam_a")});
        QCOMPARE(changed.count(), 2);
        QVERIFY(!camera(a).value("online").toBool());
        // Going offline also clears the stored device id, so a stale id cannot be taken for a live
        // one.
        QCOMPARE(camera(a).value("deviceId").toString(), QString());
        m_registry->matchDiscovered({device("/dev/video0", "cam_a")});
        // The original device is back under its old key and id, but a camera once dropped is not
        // picked up again by matching. Nothing changed, so the signal count stays at 2.
        QVERIFY(!camera(a).value("online").toBool());
        QCOMPARE(changed.count(), 2);
    }

    // A registration id of blanks is trimmed to an empty one and refused. The attempt is still
    // logged first, with the old fields empty because no registration was found.
    void candidateClaimWithBlankId()
    {
        startWith({});
        // The line also shows how the cable serial is normalised: " ABC " is logged as abc,
        // trimmed and in lower case. The serial number itself is logged only as present or not.
        QTest::ignoreMessage(QtInfoMsg,
                             "wired-reconnect-claim-attempt regId= oldStableKey= requestedStableKey=/dev/video0 "
                             "oldDeviceId= requestedDeviceId=cam_a oldOnline=false cableSerial=abc "
                             "inputPresent=true expectedPresent=false serialMatch=false");
        QTest::ignoreMessage(QtWarningMsg, "wired-reconnect-claim-result ok=false reason=empty-reg-id regId=");
        QCOMPARE(m_registry->claimWiredBySerialForCandidate("  ", "1", "/dev/video0", "cam_a", " ABC "), QString());
        QCOMPARE(m_registry->statusMessage(), QStringLiteral("장치를 찾을 수 없습니다"));
    }

    // Each row names the log reason and the status text expected for one refused claim. Both are
    // needed, since "missing" and "wireless" share a status text and differ only in the reason.
    void candidateClaimReasons_data()
    {
        QTest::addColumn<QString>("regId");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("deviceId");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("status");
        QTest::newRow("missing") << "reg_none" << "1" << "/dev/video5" << "cam_n" << "registration-missing"
                                 << "등록된 유선 카메라가 없습니다.";
        // Serial 9 is the one stored for reg_w, so the refusal comes from the type and not from
        // the number.
        QTest::newRow("wireless") << "reg_w" << "9" << "/dev/video5" << "cam_n" << "not-wired"
                                  << "등록된 유선 카메라가 없습니다.";
        // Serial and registration fit, but reg_on was bound to a device beforehand, and a claim
        // does not move an online camera to another one.
        QTest::newRow("already online") << "reg_on" << "2" << "/dev/video5" << "cam_n" << "already-online"
                                        << "이미 등록된 시리얼 번호입니다.";
        QTest::newRow("empty serial") << "reg_off" << " " << "/dev/video5" << "cam_n" << "empty-serial"
                                      << "시리얼 번호를 입력하세요.";
        // A space is not a digit either, so this row also fixes that whitespace is reported ahead
        // of the character set.
        QTest::newRow("space") << "reg_off" << "1 2" << "/dev/video5" << "cam_n" << "serial-whitespace"
                               << "시리얼 번호에는 공백을 넣을 수 없습니다.";
        QTest::newRow("charset") << "reg_off" << "1a" << "/dev/video5" << "cam_n" << "serial-charset"
                                 << "시리얼 번호는 숫자만 입력할 수 있습니다.";
        // Eleven digits against a limit of ten. The number differs from the stored serial 1 as
        // well, so the length must be judged before the comparison to get this reason.
        QTest::newRow("too long") << "reg_off" << "12345678901" << "/dev/video5" << "cam_n" << "serial-too-long"
                                  << "시리얼 번호는 10자 이내로 입력하세요.";
        // A well-formed number that is not the 1 stored for reg_off.
        QTest::newRow("mismatch") << "reg_off" << "7" << "/dev/video5" << "cam_n" << "serial-mismatch"
                                  << "입력한 S/N가 선택한 카메라와 일치하지 않습니다.";
        // The key is trimmed before the test for emptiness, so a single blank counts as no key.
        QTest::newRow("empty key") << "reg_off" << "1" << " " << "cam_n" << "empty-stable-key"
                                   << "장치 식별자가 없어 등록할 수 없습니다.";
        // The serial is right, but a key of this form is not accepted as an identity to store; the
        // status asks the user to wait for identification and try again.
        QTest::newRow("caps key") << "reg_off" << "1" << "Cam|video/x-raw" << "cam_n" << "caps-based-stable-key"
                                  << "장치 식별이 완료될 때까지 잠시 기다린 뒤 다시 등록하세요.";
        // /dev/video2 is held by reg_on, and two registrations may not share a key.
        QTest::newRow("conflict") << "reg_off" << "1" << "/dev/video2" << "cam_n" << "stable-key-conflict"
                                  << "다른 등록 카메라가 이미 이 장치를 사용합니다.";
    }
    // Runs one refused claim per data row and checks that it leaves no trace: empty return value,
    // no camerasChanged and an unchanged store. Only the log and the status message tell what
    // happened.
    void candidateClaimReasons()
    {
        QFETCH(QString, regId);
        QFETCH(QString, serial);
        QFETCH(QString, key);
        QFETCH(QString, deviceId);
        QFETCH(QString, reason);
        QFETCH(QString, status);
        startWith({wired("reg_off", "unbound-wired:reg_off", "1"), wired("reg_on", "/dev/video2", "2"),
                   QVariantMap{{"registeredCameraId", "reg_w"}, {"type", "wireless"}, {"serialNumber", "9"},
                               {"stableKey", "wireless:ssid:NOLT_Cam01#sn:9"}}});
        // reg_on is bound to a live device.
        QVERIFY(m_registry->claimWiredBySerialForCandidate("reg_on", "2", "/dev/video2", "cam_on") == "reg_on");
        // Taken after reg_on was bound, because that claim may itself alter the store. From here
        // on any difference comes from the refused claim.
        const QVariantList stored = m_store->registeredCameras();
        QSignalSpy changed(m_registry.get(), &CameraRegistry::camerasChanged);
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^wired-reconnect-claim-attempt regId=" + regId));
        // Announced for this row alone. The other rows do not log a conflict, and waiting for one
        // there would fail them.
        if (reason == "stable-key-conflict")
            QTest::ignoreMessage(QtWarningMsg,
                                 "wired-reconnect-claim-conflict claimantRegId=reg_off ownerRegId=reg_on "
                                 "ownerDeviceId=cam_on ownerOnline=true ownerStableKey=/dev/video2");
        QTest::ignoreMessage(QtWarningMsg,
                             qPrintable("wired-reconnect-claim-result ok=false reason=" + reason + " regId=" + regId));
        QCOMPARE(m_registry->claimWiredBySerialForCandidate(regId, serial, key, deviceId), QString());
        QCOMPARE(m_registry->statusMessage(), status);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(m_store->registeredCameras(), stored);
    }

    // Claims an offline registration with blanks around each text argument that can take them,
    // then repeats the claim. The first call binds, stores and announces; the second must report
    // success without doing any of it.
    void candidateClaimSucceeds()
    {
        QVariantMap offline = wired("reg_off", "unbound-wired:reg_off", "1");
        // Leftovers of an earlier binding. The claim must remove the two lastWired fields and
        // replace the cable serial, or old evidence would stand beside the new key.
        offline.insert("lastWiredLiveKey", "/dev/video0");
        offline.insert("lastWiredCableSerial", "old");
        offline.insert("wiredCableSerial", "old");
        startWith({offline});
        // One log for three signals, since separate spies could count them but not show their
        // order.
        SignalLog log;
        log.watch(m_registry.get(), &CameraRegistry::camerasChanged, "camerasChanged");
        log.watch(m_registry.get(), &CameraRegistry::cameraUpdated, "cameraUpdated");
        log.watch(m_registry.get(), &CameraRegistry::statusChanged, "statusChanged");
        // The closing anchor matters: it proves that " 1 " was trimmed before it was compared with
        // the stored 1.
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^wired-reconnect-claim-attempt regId=reg_off "
                                                           "oldStableKey=unbound-wired:reg_off .* serialMatch=true$"));
        QTest::ignoreMessage(QtInfoMsg, "wired-reconnect-claim-result ok=true reason=ok regId=reg_off");
        QCOMPARE(m_registry->claimWiredBySerialForCandidate(" reg_off ", " 1 ", " /dev/video3 ", "cam_3", " NEW "),
                 QStringLiteral("reg_off"));
        QCOMPARE(log.events, QStringList({"camerasChanged", "cameraUpdated", "statusChanged"}));
        const QVariantMap record = camera("reg_off");
        QCOMPARE(record.value("stableKey").toString(), QStringLiteral("/dev/video3"));
        QVERIFY(record.value("online").toBool());
        // Stored in normalised form, so " NEW " becomes new and later comparisons need not care
        // about case or blanks.
        QCOMPARE(record.value("wiredCableSerial").toString(), QStringLiteral("new"));
        QVERIFY(!record.contains("lastWiredLiveKey"));
        QVERIFY(!record.contains("lastWiredCableSerial"));
        QCOMPARE(m_registry->statusMessage(), QStringLiteral("카메라가 다시 연결되었습니다."));
        // The key must reach the store as well as the registry's memory, or the binding would be
        // lost at the next start.
        QCOMPARE(m_store->registeredCameras().constFirst().toMap().value("stableKey").toString(),
                 QStringLiteral("/dev/video3"));
        // Claiming again on the same device is "already bound": nothing changes.
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^wired-reconnect-claim-attempt"));
        QTest::ignoreMessage(QtInfoMsg, "wired-reconnect-claim-result ok=true reason=already-bound regId=reg_off");
        QCOMPARE(m_registry->claimWiredBySerialForCandidate("reg_off", "1", "/dev/video3", "cam_3"),
                 QStringLiteral("reg_off"));
        // Still the three events of the first claim.
        QCOMPARE(log.events.size(), 3);
    }

    // Here the caller gives only a serial, and the registry picks the registration. Both records
    // hold serial 5, and the calls below build on each other: refused twice, stored offline,
    // bound, repeated, then refused for another device.
    void claimBySerial()
    {
        startWith({wired("reg_1", "unbound-wired:reg_1", "5"), wired("reg_2", "/dev/video2", "5")});
        QCOMPARE(m_registry->claimWiredBySerial("5", "Cam|video/x-raw", "cam_x"), QString());
        QCOMPARE(m_registry->statusMessage(), QStringLiteral("장치 식별이 완료될 때까지 잠시 기다린 뒤 다시 등록하세요."));
        // The registry settles on reg_1 even though reg_2 has the same serial and already holds
        // the requested key, so the claim ends in a conflict between the two.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^wired-reconnect-claim-conflict claimantRegId=reg_1 "));
        QTest::ignoreMessage(QtWarningMsg, "wired-reconnect-claim-result ok=false reason=stable-key-conflict regId=reg_1");
        QCOMPARE(m_registry->claimWiredBySerial("5", "/dev/video2", "cam_x"), QString());
        // An empty device id stores the key and leaves the registration offline.
        QCOMPARE(m_registry->claimWiredBySerial(" 5 ", "/dev/video7", ""), QStringLiteral("reg_1"));
        QCOMPARE(camera("reg_1").value("stableKey").toString(), QStringLiteral("/dev/video7"));
        QVERIFY(!camera("reg_1").value("online").toBool());
        // The key is already stored from the previous call; adding the device id is what turns the
        // registration online.
        QCOMPARE(m_registry->claimWiredBySerial("5", "/dev/video7", "cam_7"), QStringLiteral("reg_1"));
        QVERIFY(camera("reg_1").value("online").toBool());
        QCOMPARE(m_registry->claimWiredBySerial("5", "/dev/video7", "cam_7"), QStringLiteral("reg_1"));
        // reg_1 is online by now, so its serial counts as taken for any other device, although
        // reg_2 with the same serial is still offline.
        QCOMPARE(m_registry->claimWiredBySerial("5", "/dev/video8", "cam_8"), QString());
        QCOMPARE(m_registry->statusMessage(), QStringLiteral("이미 등록된 시리얼 번호입니다."));
        QCOMPARE(m_registry->claimWiredBySerial("6", "/dev/video8", "cam_8"), QString());
        QCOMPARE(m_registry->statusMessage(), QStringLiteral("등록된 유선 카메라가 없습니다."));
    }

    // Rebinding names the registration directly and needs no serial. The refused calls come first,
    // so both records still hold their loaded keys when the accepted ones run.
    void rebind()
    {
        startWith({wired("reg_1", "/dev/video0", "1"), wired("reg_2", "/dev/video1", "2")});
        QVERIFY(!m_registry->rebindStableKey("reg_x", "/dev/video5"));
        QVERIFY(!m_registry->rebindStableKey("reg_1", " "));
        QCOMPARE(m_registry->statusMessage(), QStringLiteral("새 장치 식별자가 비어 있습니다."));
        // reg_2 is offline, but its stored key still blocks others from taking it.
        QVERIFY(!m_registry->rebindStableKey("reg_1", "/dev/video1"));
        QCOMPARE(m_registry->statusMessage(), QStringLiteral("다른 등록 카메라가 이미 이 장치를 사용합니다."));
        // A registration's own key is no conflict with itself; with a device id the call simply
        // brings it online.
        QVERIFY(m_registry->rebindStableKey("reg_1", "/dev/video0", "cam_0"));
        QVERIFY(camera("reg_1").value("online").toBool());
        // Unlike a claim, a rebind accepts an online camera. Without a device id it moves the key
        // and takes the camera offline, as the old device no longer applies.
        QVERIFY(m_registry->rebindStableKey("reg_1", " /dev/video9 "));
        QCOMPARE(camera("reg_1").value("stableKey").toString(), QStringLiteral("/dev/video9"));
        QVERIFY(!camera("reg_1").value("online").toBool());
        QCOMPARE(m_registry->statusMessage(), QStringLiteral("카메라 장치가 다시 배정되었습니다."));
    }

    // Looks up which registration a serial would claim, without claiming it. An empty map means
    // there is no single wired answer.
    void claimTargets()
    {
        startWith({wired("reg_1", "unbound-wired:reg_1", "5"), wired("reg_2", "/dev/video2", "6"),
                   wired("reg_3", "/dev/video3", "7"), wired("reg_4", "/dev/video4", "7"),
                   QVariantMap{{"registeredCameraId", "reg_w"}, {"type", "wireless"}, {"serialNumber", "8"}}});
        QCOMPARE(m_registry->wiredClaimTargetForSerial(" 5 ").value("registeredCameraId").toString(),
                 QStringLiteral("reg_1"));
        // reg_3 and reg_4 both have serial 7, and the lookup refuses to choose between them.
        QVERIFY(m_registry->wiredClaimTargetForSerial("7").isEmpty());
        // Serial 8 exists, but only on a wireless registration.
        QVERIFY(m_registry->wiredClaimTargetForSerial("8").isEmpty());
        QVERIFY(m_registry->wiredClaimTargetForSerial("").isEmpty());
        // Brings reg_2 online, so that the reconnect lookup below has a camera to refuse as
        // already connected.
        QVERIFY(m_registry->claimWiredBySerialForCandidate("reg_2", "6", "/dev/video2", "cam_2") == "reg_2");
        QVERIFY(m_registry->wiredReconnectClaimTargetForSerial("6").isEmpty());
        QCOMPARE(m_registry->statusMessage(), QStringLiteral("이미 연결된 카메라입니다."));
        QVERIFY(m_registry->wiredReconnectClaimTargetForSerial("9").isEmpty());
        QCOMPARE(m_registry->statusMessage(), QStringLiteral("등록된 카메라가 아닙니다."));
    }

    // Unbinding replaces the live key with unbound-wired: plus the registration id and saves what
    // was known of the device, so it can be recognised later. Here the key gives lastWiredLiveKey
    // as it stood and the cable serial as abc123 in lower case.
    void unbindKeepsEvidence()
    {
        startWith({wired("reg_1", "mf-usb-serial:ABC123", "1")});
        QSignalSpy updated(m_registry.get(), &CameraRegistry::cameraUpdated);
        // Loading learnt the cable serial from the key already; unbinding must keep it.
        QVERIFY(m_registry->unbindWiredStableKey("reg_1"));
        QVariantMap record = camera("reg_1");
        QCOMPARE(record.value("stableKey").toString(), QStringLiteral("unbound-wired:reg_1"));
        QCOMPARE(record.value("lastWiredLiveKey").toString(), QStringLiteral("mf-usb-serial:ABC123"));
        QCOMPARE(record.value("wiredCableSerial").toString(), QStringLiteral("abc123"));
        QCOMPARE(record.value("lastWiredCableSerial").toString(), QStringLiteral("abc123"));
        QCOMPARE(updated.count(), 1);
        const QVariantList stored = m_store->registeredCameras();
        // A second unbind succeeds but does nothing. If it ran again, the placeholder key would
        // overwrite lastWiredLiveKey and the evidence would be gone, which the last check of this
        // group rules out.
        QVERIFY(m_registry->unbindWiredStableKey("reg_1"));
        QCOMPARE(updated.count(), 1);
        QCOMPARE(m_store->registeredCameras(), stored);
        QCOMPARE(camera("reg_1").value("lastWiredLiveKey").toString(), QStringLiteral("mf-usb-serial:ABC123"));

        // Online and wireless registrations are not unbound.
        QVERIFY(m_registry->rebindStableKey("reg_1", "/dev/video0", "cam_0"));
        QVERIFY(!m_registry->unbindWiredStableKey("reg_1"));
        QVERIFY(!m_registry->unbindWiredStableKey("reg_x"));
    }

    void unbindWithoutLoadRepair()
    {
        // A record created while running, not repaired at load: the key alone carries the serial.
        startWith({});
        // The empty device id keeps the new registration offline, which unbinding requires.
        const QString id = m_registry->registerWired("mf-usb-serial:ABC123", "RKA510", "", "RKA510", "1");
        QVERIFY(m_registry->unbindWiredStableKey(id));
        QCOMPARE(camera(id).value("wiredCableSerial").toString(), QStringLiteral("abc123"));
        QCOMPARE(camera(id).value("lastWiredCableSerial").toString(), QStringLiteral("abc123"));
    }

    // The filtered lists drop a registration only when its evidence contradicts the search. One
    // without evidence stays in, because it may still be the camera looked for.
    void offlineLists()
    {
        QVariantMap withIds = wired("reg_ids", "\\\\?\\usb#vid_1d6b&pid_0104#5&1", "1");
        QVariantMap other = wired("reg_other", "\\\\?\\usb#vid_aaaa&pid_bbbb#5&1", "2");
        other.insert("wiredCableSerial", "xyz");
        QVariantMap unbound = wired("reg_unbound", "unbound-wired:reg_unbound", "3");
        // Its current key is a placeholder, so both filters must fall back on the lastWired fields
        // for this record.
        unbound.insert("lastWiredLiveKey", "usb#vid_1d6b&pid_0104");
        unbound.insert("lastWiredCableSerial", "ABC");
        QVariantMap plain = wired("reg_plain", "/dev/video0", "4");
        startWith({withIds, other, unbound, plain, wired("reg_on", "/dev/video1", "5")});
        // Online registrations have no place in these lists, whatever their key.
        m_registry->claimWiredBySerialForCandidate("reg_on", "5", "/dev/video1", "cam_1");
        QCOMPARE(m_registry->offlineWiredRegistrations(),
                 QStringList({"reg_ids", "reg_other", "reg_unbound", "reg_plain"}));
        // reg_ids matches by its key and reg_unbound by its last live key. reg_other names
        // different ids and is dropped, while /dev/video0 names none, so reg_plain stays.
        QCOMPARE(m_registry->offlineWiredRegistrationsForUsbVidPid("1d6b", "0104"),
                 QStringList({"reg_ids", "reg_unbound", "reg_plain"}));
        // An incomplete id pair yields nothing instead of every offline registration.
        QVERIFY(m_registry->offlineWiredRegistrationsForUsbVidPid("", "0104").isEmpty());
        // reg_unbound matches since case and blanks are ignored, and reg_other is known to have
        // xyz. reg_ids and reg_plain have no cable serial on record and so stay for both searches.
        QCOMPARE(m_registry->offlineWiredRegistrationsForCableSerial(" abc "),
                 QStringList({"reg_ids", "reg_unbound", "reg_plain"}));
        QCOMPARE(m_registry->offlineWiredRegistrationsForCableSerial("XYZ"),
                 QStringList({"reg_ids", "reg_other", "reg_plain"}));
        QVERIFY(m_registry->offlineWiredRegistrationsForCableSerial(" ").isEmpty());
    }

    // Registrations without a cable serial learn it from a discovered device that fits their key
    // or last live key. The return value counts the records changed: first none, then two.
    void cableSerialBootstrap()
    {
        // Written unlike the live key it must match: forward slashes, upper case and a trailing
        // part in braces. The two agree only when these differences are levelled out.
        QVariantMap windows = wired("reg_win", "//?/USB#VID_1D6B&PID_0104#5&1#{E5323777}", "1");
        QVariantMap unbound = wired("reg_unbound", "unbound-wired:reg_unbound", "2");
        unbound.insert("lastWiredLiveKey", "/dev/video4");
        QVariantMap known = wired("reg_known", "/dev/video5", "3");
        known.insert("wiredCableSerial", "keep");
        startWith({windows, unbound, known});
        const QVariantList stored = m_store->registeredCameras();
        // Three devices that must teach nothing: one with a caps-based key, one whose key fits but
        // which goes by another name, and one whose registration already has a serial.
        QCOMPARE(m_registry->bootstrapWiredCableSerialFromDiscovery(
                     {device("Cam|video/x-raw", "cam_c", "s1"), device("/dev/video4", "cam_p", "s2", "1a2b (V4L2)"),
                      device("/dev/video5", "cam_k", "s3")}),
                 0);
        QCOMPARE(m_store->registeredCameras(), stored);

        SignalLog log;
        log.watch(m_registry.get(), &CameraRegistry::cameraUpdated, "cameraUpdated");
        log.watch(m_registry.get(), &CameraRegistry::camerasChanged, "camerasChanged");
        // The evidence field tells which stored key led to the device: the current one for
        // reg_win, the last live one for reg_unbound.
        QTest::ignoreMessage(QtInfoMsg, "wired-cable-serial-migrate registeredCameraId=reg_win "
                                        "liveStableKey=\\\\?\\usb#vid_1d6b&pid_0104#5&1 wiredCableSerial=sn1 "
                                        "evidence=stableKey");
        QTest::ignoreMessage(QtInfoMsg, "wired-cable-serial-migrate registeredCameraId=reg_unbound "
                                        "liveStableKey=/dev/video4 wiredCableSerial=sn2 evidence=lastWiredLiveKey");
        QCOMPARE(m_registry->bootstrapWiredCableSerialFromDiscovery(
                     {device("\\\\?\\usb#vid_1d6b&pid_0104#5&1", "cam_w", " SN1 "), device("/dev/video4", "cam_4", "SN2"),
                      device("/dev/video5", "cam_5", "other")}),
                 2);
        // One cameraUpdated per changed record, then a single camerasChanged for the batch.
        QCOMPARE(log.events, QStringList({"cameraUpdated", "cameraUpdated", "camerasChanged"}));
        QCOMPARE(camera("reg_win").value("wiredCableSerial").toString(), QStringLiteral("sn1"));
        // A known serial wins over a discovered one, even when the key fits exactly.
        QCOMPARE(camera("reg_known").value("wiredCableSerial").toString(), QStringLiteral("keep"));
        QCOMPARE(m_store->registeredCameras().at(1).toMap().value("wiredCableSerial").toString(),
                 QStringLiteral("sn2"));
    }
};

// Needs no GUI, only a QCoreApplication. The moc include after it is required because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestRegistryMatching)
#include "tst_registrymatching.moc"
