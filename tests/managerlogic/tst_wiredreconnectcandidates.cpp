/*
 * Checks how unregistered USB cameras are offered as returns of offline wired registrations, and
 * when the user is prompted about them. A device map is screened first, and one that passes is
 * matched by its USB ids through the lookups of FakeRegistry, which gives a candidate map with an
 * occurrenceKey. Candidates of that shape are what WiredReconnectPrompts works on:
 * keepOnlyOccurrences drops the handled keys of devices that are gone, autoPrompt then decides on
 * new ones, and acknowledge closes the dialog. Each test builds its own objects, so no state
 * passes between them.
 */
#include "manager/discovery/WiredKeyForms.h"
#include "manager/reconnect/WiredReconnectCandidates.h"
#include "manager/reconnect/WiredReconnectPrompts.h"
#include "manager/core/AutoActivateSuppressionRules.h"

#include <QTest>

using namespace mavo::app;

// Needed to use the enum as a column type and in QFETCH. It has to stand at global scope, hence
// the full name.
Q_DECLARE_METATYPE(mavo::app::WiredCandidateScreen)

namespace {

// Builds a discovery record with the keys the screening reads. It starts unregistered with ordinal
// 1, and a test that needs another value inserts it over the default.
QVariantMap device(const QString& id, const QString& stableKey, const QString& name, const QString& vid = {},
                   const QString& pid = {}, const QString& serial = {})
{
    return {{QStringLiteral("id"), id},         {QStringLiteral("stableKey"), stableKey},
            {QStringLiteral("name"), name},     {QStringLiteral("usbVid"), vid},
            {QStringLiteral("usbPid"), pid},    {QStringLiteral("wiredCableSerial"), serial},
            {QStringLiteral("registered"), false}, {QStringLiteral("discoveryOrdinal"), 1}};
}

// The registry as the rebuild sees it: offline wired registrations with the
// USB ids they were last seen with.
struct FakeRegistry
{
    // The tests fill this from brace lists, so the order of the fields matters: all are strings
    // and a swap would still compile.
    struct Registration
    {
        QString id;
        QString usbVid;
        QString usbPid;
        QString displayName;
        QString cameraModel;
    };
    // The lookups return ids in this order, and the expected eligible lists follow it.
    QList<Registration> offline;
    // Records every unbind call, repeats included. In rebuild, reg_c appears three times because
    // cam_2, cam_3 and cam_5 are all offered it.
    QStringList unbound;
    QStringList log;

    // The functions hold a pointer to this object, so the registry must outlive the lookups and
    // must not be moved while they are in use.
    WiredReconnectLookups lookups()
    {
        WiredReconnectLookups l;
        l.offlineWiredRegistrations = [this] {
            QStringList ids;
            // The const view keeps the loop from detaching, that is copying, the shared list.
            for (const Registration& r : std::as_const(offline))
                ids << r.id;
            return ids;
        };
        l.offlineWiredRegistrationsForUsbVidPid = [this](const QString& vid, const QString& pid) {
            QStringList ids;
            for (const Registration& r : std::as_const(offline)) {
                // Both ids must match exactly and in the same case, so the builder has to pass
                // them in the upper case stored here.
                if (r.usbVid == vid && r.usbPid == pid)
                    ids << r.id;
            }
            return ids;
        };
        // The call is only recorded. The registration stays in the offline list and can be offered
        // to the next device in the same rebuild.
        l.unbindWiredStableKey = [this](const QString& id) { unbound << id; };
        l.displayNameForUiOf = [this](const QString& id) { return find(id).displayName; };
        l.cameraModelOf = [this](const QString& id) { return find(id).cameraModel; };
        // The prefix shows in the result that the label came through this lookup and is not the
        // bare device name.
        l.deviceLabelOf = [](const QString& name) { return QStringLiteral("label:") + name; };
        l.log = [this](const QString& line) { log << line; };
        return l;
    }
    // Returns a copy. An unknown id gives an empty registration, so the name and model lookups
    // answer with empty texts.
    Registration find(const QString& id) const
    {
        for (const Registration& r : offline) {
            if (r.id == id)
                return r;
        }
        return {};
    }
};

// The prompts are tested without the builder, so a candidate holds just its key, used as the
// device id too.
QVariantList candidatesWith(const QStringList& keys)
{
    QVariantList list;
    for (const QString& key : keys)
        list << QVariantMap{{QStringLiteral("occurrenceKey"), key}, {QStringLiteral("deviceId"), key}};
    return list;
}

} // namespace

class TestWiredReconnectCandidates : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The usbIds column joins vendor and product id with a colon, so ":" means that neither is
    // known.
    void screening_data()
    {
        QTest::addColumn<QVariantMap>("device");
        QTest::addColumn<WiredCandidateScreen>("screen");
        QTest::addColumn<QString>("usbIds");
        const auto offer = WiredCandidateScreen::Offer;
        const auto silent = WiredCandidateScreen::SkipSilently;
        QVariantMap registered = device("cam_1", "/dev/video0", "USB Camera", "1A2B", "3C4D");
        registered.insert(QStringLiteral("registered"), true);
        QTest::newRow("registered") << registered << silent << "1A2B:3C4D";
        // A key of blanks counts as no key, and without a key or an id the device is passed over
        // silently.
        QTest::newRow("no key") << device("cam_1", "  ", "USB Camera") << silent << ":";
        QTest::newRow("no id") << device("", "/dev/video0", "USB Camera") << silent << ":";
        // This key is a name followed by stream capabilities, not the place of a device, so it is
        // refused although the id and name are present.
        QTest::newRow("caps fallback key") << device("cam_1", "USB Camera|image/jpeg,width=640", "USB Camera")
                                           << silent << ":";
        QTest::newRow("unbound placeholder") << device("cam_1", "unbound-wired:reg_1", "USB Camera") << silent
                                             << ":";
        // The ids are trimmed and put in upper case before use: " 1a2b" becomes 1A2B, the form the
        // registry compares with.
        QTest::newRow("ids of the record, lower case") << device("cam_1", "/dev/video0", "USB Camera", " 1a2b", "3c4d ")
                                                       << offer << "1A2B:3C4D";
        // The record has no ids of its own, so they are taken from the vid_ and pid_ parts of the
        // key.
        QTest::newRow("ids from the key") << device("cam_1", "\\\\?\\usb#vid_046d&pid_0825#5&1", "Webcam") << offer
                                          << "046D:0825";
        // Here neither the id fields nor the key hold ids, which leaves the device path as the
        // source.
        QVariantMap byPath = device("cam_1", "/dev/video2", "Webcam");
        byPath.insert(QStringLiteral("devicePath"), QStringLiteral("usb vid:1a2b pid:3c4d"));
        QTest::newRow("ids from the device path") << byPath << offer << "1A2B:3C4D";
        // A vendor id of 0000 is dropped while the product id stays, giving ":3C4D". The device is
        // still offered, since unknown ids alone do not refuse it.
        QTest::newRow("zero ids are unknown") << device("cam_1", "/dev/video0", "Webcam", "0000", "3C4D") << offer
                                              << ":3C4D";
        // A name of this form without USB ids marks an identity that may still change, so the
        // device is skipped with a reason of its own. The next row has the same name with ids and
        // is offered.
        QTest::newRow("placeholder name without ids") << device("cam_1", "/dev/video0", "1a2b (V4L2)")
                                                      << WiredCandidateScreen::SkipProvisionalIdentity << ":";
        QTest::newRow("placeholder name with ids") << device("cam_1", "/dev/video0", "1a2b (V4L2)", "1A2B", "3C4D")
                                                   << offer << "1A2B:3C4D";
    }
    void screening()
    {
        QFETCH(QVariantMap, device);
        QFETCH(WiredCandidateScreen, screen);
        QFETCH(QString, usbIds);
        const WiredCandidateDevice candidate = screenWiredCandidateDevice(device);
        QCOMPARE(candidate.screen, screen);
        // The ids are compared only for devices that were offered or skipped with a reason. For
        // silent skips the column is not checked.
        if (screen != WiredCandidateScreen::SkipSilently)
            QCOMPARE(candidate.usbVid + QLatin1Char(':') + candidate.usbPid, usbIds);
    }

    void rebuild()
    {
        FakeRegistry registry;
        // reg_a and reg_b share their ids on purpose, so the ids alone cannot tell which of the
        // two has come back.
        registry.offline = {{"reg_a", "1A2B", "3C4D", "Front", "RKA300"},
                            {"reg_b", "1A2B", "3C4D", "Back", "RKA300"},
                            {"reg_c", "046D", "0825", "Side", "RKA310"}};
        // Each device takes another path: two matches, one match with a cable serial, one without,
        // no match, no ids, a placeholder name and an unbound key.
        const QVariantList devices{
            device("cam_1", "/dev/video0", "Twin (1a2b:3c4d)", "1A2B", "3C4D", "SN1"),
            device("cam_2", "/dev/video2", "Logi", "046D", "0825", " abc123 "),
            device("cam_3", "/dev/video4", "Logi", "046D", "0825"),
            device("cam_4", "/dev/video6", "Other", "FFFF", "0001"),
            device("cam_5", "/dev/video8", "Any"),
            device("cam_6", "/dev/video10", "12 (V4L2)"),
            device("cam_7", "unbound-wired:reg_x", "Gone"),
        };
        const WiredReconnectRebuild result = buildWiredReconnectCandidates(devices, registry.lookups());
        // The keys follow the order of the devices. cam_4 has no matching registration, cam_6 is
        // provisional and cam_7 is refused by its key, so four of seven remain.
        QCOMPARE(result.occurrenceKeys, (QStringList{"cam_1", "cam_2", "cam_3", "cam_5"}));
        QCOMPARE(result.candidates.size(), 4);

        // Two registrations of the same ids: both eligible, none pre-selected.
        const QVariantMap twin = result.candidates.at(0).toMap();
        // With more than one match the choice is left open, so the registration and the display
        // name stay empty and only the device label can describe the entry.
        QCOMPARE(twin.value("eligibleRegisteredIds").toStringList(), (QStringList{"reg_a", "reg_b"}));
        QCOMPARE(twin.value("registeredCameraId").toString(), QString());
        QCOMPARE(twin.value("displayName").toString(), QString());
        QCOMPARE(twin.value("deviceLabel").toString(), QStringLiteral("label:Twin (1a2b:3c4d)"));

        // One eligible registration and a cable serial: pre-selected.
        const QVariantMap logi = result.candidates.at(1).toMap();
        // The whole map is compared, so an added or missing key fails here too. The serial "
        // abc123 " arrives trimmed, and the name and model come from reg_c because it is
        // pre-selected.
        QCOMPARE(logi, (QVariantMap{{"occurrenceKey", "cam_2"},
                                    {"deviceId", "cam_2"},
                                    {"stableKey", "/dev/video2"},
                                    {"wiredCableSerial", "abc123"},
                                    {"eligibleRegisteredIds", QStringList{"reg_c"}},
                                    {"deviceLabel", "label:Logi"},
                                    {"discoveryOrdinal", 1},
                                    {"registeredCameraId", "reg_c"},
                                    {"displayName", "Side"},
                                    {"cameraModel", "RKA310"}}));
        // The same without a cable serial: no pre-selection.
        QCOMPARE(result.candidates.at(2).toMap().value("registeredCameraId").toString(), QString());
        // No usable ids: offered to every offline registration.
        QCOMPARE(result.candidates.at(3).toMap().value("eligibleRegisteredIds").toStringList(),
                 (QStringList{"reg_a", "reg_b", "reg_c"}));

        // Every offered registration is unbound, even before anyone confirms.
        QCOMPARE(registry.unbound, (QStringList{"reg_a", "reg_b", "reg_c", "reg_c", "reg_a", "reg_b", "reg_c"}));
        // One line is expected per device in listing order, with "-" for an empty value. cam_7 has
        // no line because its key is skipped silently, while cam_4 and cam_6 state why they were
        // left out.
        QCOMPARE(registry.log,
                 (QStringList{
                     "wired-reconnect-candidate deviceId=cam_1 stableKey=/dev/video0 usbVid=1A2B usbPid=3C4D "
                     "wiredCableSerial=SN1 eligibleCount=2 eligibleIds=reg_a,reg_b",
                     "wired-reconnect-candidate deviceId=cam_2 stableKey=/dev/video2 usbVid=046D usbPid=0825 "
                     "wiredCableSerial=abc123 eligibleCount=1 eligibleIds=reg_c",
                     "wired-reconnect-candidate deviceId=cam_3 stableKey=/dev/video4 usbVid=046D usbPid=0825 "
                     "wiredCableSerial=- eligibleCount=1 eligibleIds=reg_c",
                     "wired-reconnect-candidate-skip reason=no-offline-vid-pid-match deviceId=cam_4 "
                     "stableKey=/dev/video6 usbVid=FFFF usbPid=0001 wiredCableSerial=-",
                     "wired-reconnect-candidate deviceId=cam_5 stableKey=/dev/video8 usbVid=- usbPid=- "
                     "wiredCableSerial=- eligibleCount=3 eligibleIds=reg_a,reg_b,reg_c",
                     "wired-reconnect-candidate-skip reason=provisional-v4l-identity deviceId=cam_6 "
                     "stableKey=/dev/video10 displayName=12 (V4L2)",
                 }));

        // The same listing again gives an equal list, so the manager emits nothing.
        FakeRegistry again = registry;
        // The copy has lookups bound to itself and carries over the earlier unbind and log
        // records, which must not affect the candidates.
        QCOMPARE(buildWiredReconnectCandidates(devices, again.lookups()).candidates, result.candidates);
    }

    // A registration has a bound device only if it is wired, online, and has a real key and a
    // device id. Otherwise the answer is empty.
    void boundDeviceOfARegistration_data()
    {
        QTest::addColumn<QVariantMap>("registration");
        QTest::addColumn<QString>("deviceId");
        // The other rows copy this record and change one field, so an empty answer can be traced
        // to that field. The blanks around cam_1 must be gone in the result.
        const QVariantMap online{{"type", "wired"}, {"stableKey", "/dev/video0"}, {"online", true},
                                 {"deviceId", " cam_1 "}};
        QTest::newRow("online") << online << "cam_1";
        QVariantMap offline = online;
        offline.insert("online", false);
        QTest::newRow("offline") << offline << "";
        QVariantMap unbound = online;
        unbound.insert("stableKey", "unbound-wired:reg_1");
        QTest::newRow("unbound") << unbound << "";
        QVariantMap caps = online;
        caps.insert("stableKey", "Cam|image/jpeg,width=640");
        QTest::newRow("caps fallback") << caps << "";
        QVariantMap wireless = online;
        wireless.insert("type", "wireless");
        QTest::newRow("wireless") << wireless << "";
        QVariantMap noDevice = online;
        noDevice.insert("deviceId", " ");
        QTest::newRow("no device id") << noDevice << "";
        QTest::newRow("no record") << QVariantMap() << "";
    }
    void boundDeviceOfARegistration()
    {
        QFETCH(QVariantMap, registration);
        QFETCH(QString, deviceId);
        QCOMPARE(boundWiredDeviceIdOf(registration), deviceId);
    }

    // The set is changed in place and the removed ids are returned, so the caller can log each
    // one.
    void suppressionOfGoneDevices()
    {
        QSet<QString> suppression{"reg_b", "reg_a", "reg_c"};
        // The predicate says whether a device is still there, so only reg_b stays. A QSet has no
        // fixed order, so the comparison below also requires the returned ids to be sorted.
        const QStringList dropped =
            dropIdsWithoutDevice(suppression, [](const QString& id) { return id == QLatin1String("reg_b"); });
        QCOMPARE(dropped, (QStringList{"reg_a", "reg_c"}));
        QCOMPARE(suppression, (QSet<QString>{"reg_b"}));
        // The blank after "regId=" is part of the expected text in both lines.
        QCOMPARE(suppressionDropLogLine("reg_a"),
                 QStringLiteral("wired-auto-activate-suppress-drop regId= reg_a reason=device-gone"));
        QCOMPARE(suppressionClearLogLine("reg_a"), QStringLiteral("wired-auto-activate-suppress-clear regId= reg_a"));
    }

    // Two new devices in one result: one prompt, both handled; the same
    // listing again prompts nothing; an unplug and replug prompts again.
    void autoPromptOncePerOccurrence()
    {
        WiredReconnectPrompts prompts;
        const QVariantList two = candidatesWith({"cam_1", "cam_2"});
        // Pruning comes before the prompt, in the order a rebuild needs: keys that are gone are
        // dropped first, so that a returning device counts as new.
        prompts.keepOnlyOccurrences({"cam_1", "cam_2"});
        // Only the first new key is returned, but all keys in the list are marked handled.
        // Otherwise cam_2 would open a second dialog once this one is closed.
        QCOMPARE(prompts.autoPrompt(two), QStringLiteral("cam_1"));
        QVERIFY(prompts.dialogOpen());
        QCOMPARE(prompts.handledOccurrences(), (QSet<QString>{"cam_1", "cam_2"}));
        QCOMPARE(wiredReconnectAutoPromptLogLine("cam_1"), QStringLiteral("wired-reconnect-auto-prompt occurrenceKey=cam_1"));

        prompts.acknowledge(two);
        QVERIFY(!prompts.dialogOpen());
        prompts.keepOnlyOccurrences({"cam_1", "cam_2"});
        // An empty result means no prompt. The dialog is closed by now, so it is the handled keys
        // that hold it back.
        QCOMPARE(prompts.autoPrompt(two), QString());

        // cam_1 unplugged: its key leaves the handled set; plugged back: a new occurrence.
        prompts.keepOnlyOccurrences({"cam_2"});
        QCOMPARE(prompts.handledOccurrences(), (QSet<QString>{"cam_2"}));
        // This call only removes keys and adds none, so cam_1 stays unhandled and is prompted for
        // next while cam_2 remains handled.
        prompts.keepOnlyOccurrences({"cam_1", "cam_2"});
        QCOMPARE(prompts.autoPrompt(two), QStringLiteral("cam_1"));
    }

    void arrivalsWhileTheDialogIsOpen()
    {
        WiredReconnectPrompts prompts;
        // A manual prompt returns whether the dialog was opened and leaves it open until
        // acknowledge is called.
        QVERIFY(prompts.manualPrompt(candidatesWith({"cam_1"})));
        QVERIFY(!prompts.manualPrompt(candidatesWith({"cam_1"}))); // not while open
        // A device arriving now is absorbed: no prompt, and none after the close either.
        QCOMPARE(prompts.autoPrompt(candidatesWith({"cam_1", "cam_2"})), QString());
        // The list includes cam_2, which arrived while the dialog was open, and the next automatic
        // prompt must stay silent for both.
        prompts.acknowledge(candidatesWith({"cam_1", "cam_2"}));
        QCOMPARE(prompts.autoPrompt(candidatesWith({"cam_1", "cam_2"})), QString());
        // The manual prompt opens for handled occurrences too, but needs a candidate.
        QVERIFY(prompts.manualPrompt(candidatesWith({"cam_1"})));
        // An empty list still closes the dialog, so the refusal on the next line is due to the
        // lack of candidates and not to an open dialog.
        prompts.acknowledge({});
        QVERIFY(!prompts.manualPrompt({}));
        QCOMPARE(wiredReconnectManualPromptLogLine(), QStringLiteral("wired-reconnect-manual-prompt"));
    }

    void suspendedPromptsMarkNothing()
    {
        WiredReconnectPrompts prompts;
        prompts.suspendAutoPrompt();
        QCOMPARE(prompts.autoPrompt(candidatesWith({"cam_1"})), QString());
        // If a suspended call marked cam_1 as handled, the prompt would be lost for good. Since
        // nothing is marked, it comes after the resume.
        QVERIFY(prompts.handledOccurrences().isEmpty());
        QVERIFY(!prompts.dialogOpen());
        prompts.resumeAutoPrompt();
        QCOMPARE(prompts.autoPrompt(candidatesWith({"cam_1"})), QStringLiteral("cam_1"));
    }

    void cancelling()
    {
        WiredReconnectPrompts prompts;
        const QVariantList current = candidatesWith({"cam_1", "cam_2"});
        // The key is trimmed and marked even though it is not among the current candidates, and
        // the other two stay unhandled.
        prompts.cancelOccurrence(QStringLiteral(" cam_9 "), current);
        QCOMPARE(prompts.handledOccurrences(), (QSet<QString>{"cam_9"}));
        // A blank key cancels all current candidates. They are added to the handled set, so cam_9
        // from the earlier call is still in it.
        prompts.cancelOccurrence(QStringLiteral("  "), current);
        QCOMPARE(prompts.handledOccurrences(), (QSet<QString>{"cam_1", "cam_2", "cam_9"}));
        QVERIFY(!prompts.dialogOpen());
        // The stray key goes at the next rebuild.
        prompts.keepOnlyOccurrences({"cam_1", "cam_2"});
        QCOMPARE(prompts.handledOccurrences(), (QSet<QString>{"cam_1", "cam_2"}));
    }
};

// Creates a QCoreApplication without a GUI, which is enough since the dialog is tested as a state
// and never shown.
QTEST_GUILESS_MAIN(TestWiredReconnectCandidates)
#include "tst_wiredreconnectcandidates.moc"
