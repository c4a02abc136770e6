/*
 * Checks the rules behind the camera settings drawer with plain maps, JSON bodies and page texts
 * as input, so no camera or serial port takes part. The wired tests follow a draft from
 * normalisation through the write plan to the values remembered as sent; the wireless tests feed
 * reply bodies to the readers and check the bodies to be posted. Helpers build the inputs and
 * shorten a plan to a few letters so that it fits a table column. Slots with a _data partner run
 * once per row of that table, and the cases share no state.
 */
#include "camerasettings/CameraReplyReaders.h"
#include "camerasettings/ImageSettings.h"
#include "camerasettings/SerialPortCandidates.h"
#include "camerasettings/SerialUdevRule.h"
#include "camerasettings/DrawerRules.h"
#include "camerasettings/WiredImageSettings.h"
#include "camerasettings/WiredWritePlan.h"

#include <QJsonDocument>
#include <QtTest>

using namespace mavo::app;

namespace {

// A key listed twice keeps its last value, and the map sorts its keys, so the order in which a
// test lists them does not affect a comparison.
QVariantMap vmap(std::initializer_list<std::pair<QString, QVariant>> items)
{
    QVariantMap m;
    for (const auto& [k, v] : items)
        m.insert(k, v);
    return m;
}

// Text that is not valid JSON yields an empty object here instead of a failure, so a typo in a
// test body shows up as missing keys.
QJsonObject jobj(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}

// S=shading, E=sense, F=flags, V=save
QString writesOf(const WiredWritePlan& plan)
{
    // The letters come in the fixed order S, E, F, V, so an expected text has to follow that
    // order; an empty text means that nothing is written.
    QString got;
    if (plan.writeShading)
        got += 'S';
    if (plan.writeSense)
        got += 'E';
    if (plan.writeFlags)
        got += 'F';
    if (plan.sendSave)
        got += 'V';
    return got;
}

} // namespace

// Row values have to follow the order and types of the addColumn calls. QFETCH looks a column up
// by its variable's name, so renaming a column means renaming the variable too.
class TestCameraSettingsLogic : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // An unset switch, flip -1, is removed, whereas shading -3 stays as it is: this normalisation
    // does not bring levels into range.
    void normalizeAndMerge()
    {
        QVariantMap r = vmap({{"flip", -1}, {"mirror", 1}, {"shading", -3}});
        normalizeImageSettings(r);
        QCOMPARE(r, vmap({{"mirror", 1}, {"shading", -3}}));

        // The second map wins over the first: shading 15 replaces 2 and is bounded to 9, focus is
        // added, and flip, which the change does not name, survives.
        QCOMPARE(mergeImageSettings(vmap({{"flip", 1}, {"shading", 2}}), vmap({{"shading", 15}, {"focus", 0}})),
                 vmap({{"flip", 1}, {"focus", 0}, {"shading", 9}}));
        // The defaults do not count as complete, while a map with the five keys at 0 does, so 0 is
        // a value and not a gap.
        QVERIFY(!isCompleteImageSettings(defaultImageSettings()));
        QVERIFY(isCompleteImageSettings(vmap({{"flip", 0}, {"mirror", 0}, {"focus", 0}, {"shading", 0}, {"sense", 0}})));
        QVERIFY(isImageSettingOn(vmap({{"flip", true}}), "flip"));
        QVERIFY(!hasSetImageValue(vmap({{"flip", -1}}), "flip"));
    }

    void formatForLog()
    {
        // Unset values stay out of the text: flip -1 in the second check leaves no trace, and an
        // empty map gives an empty text.
        QCOMPARE(formatImageSettingsForLog(vmap({{"flip", 1}, {"shading", 3}})), QStringLiteral("flip=1 shading=3"));
        QCOMPARE(formatImageSettingsForLog(vmap({{"flip", -1}, {"sense", 2}})), QStringLiteral("sense=2"));
        QCOMPARE(formatImageSettingsForLog({}), QString());
    }

    void wiredPlan_data()
    {
        QTest::addColumn<QVariantMap>("requested");
        QTest::addColumn<QVariantMap>("current");
        QTest::addColumn<QString>("writes"); // S=shading, E=sense, F=flags, V=save
        const QVariantMap normal = vmap({{"flip", 0}, {"mirror", 0}, {"focus", 0}, {"shading", 3}, {"sense", 0}});
        // Shading differs, 5 against 3, so its write and the save are due; the equal switches and
        // sense are left alone.
        QTest::newRow("shading 3 to 5") << vmap({{"flip", 0}, {"mirror", 0}, {"focus", 0}, {"shading", 5}, {"sense", 0}})
                                        << normal << "SV";
        // Focus shares its write with flip and mirror, hence F, but a focus change does not call
        // for the save command.
        QTest::newRow("focus only, no save")
            << vmap({{"flip", 0}, {"mirror", 0}, {"focus", 1}, {"shading", 3}, {"sense", 0}}) << normal << "F";
        // current has no flip key, and an unknown flip counts as different even from a requested
        // 0, so the flags are written and saved.
        QTest::newRow("unknown flip writes flags and save")
            << vmap({{"flip", 0}, {"mirror", 0}, {"focus", 0}, {"shading", 3}, {"sense", 0}})
            << vmap({{"mirror", 0}, {"focus", 0}, {"shading", 3}, {"sense", 0}}) << "FV";
        // 42 is bounded to 9 before the comparison, so it equals the current 9 and nothing is
        // written.
        QTest::newRow("shading 42 counts as 9")
            << vmap({{"flip", 0}, {"mirror", 0}, {"focus", 0}, {"shading", 42}, {"sense", 0}})
            << vmap({{"flip", 0}, {"mirror", 0}, {"focus", 0}, {"shading", 9}, {"sense", 0}}) << "";
    }
    void wiredPlan()
    {
        QFETCH(QVariantMap, requested);
        QFETCH(QVariantMap, current);
        QFETCH(QString, writes);
        // buildWiredWritePlan takes a draft that is already normalised and may plan no write at
        // all; planWiredDraft, tested below, turns that case into a full write.
        const WiredWritePlan plan = buildWiredWritePlan(normalizeWiredImageSettings(requested), current);
        QCOMPARE(writesOf(plan), writes);
    }

    // A draft is normalised once where it comes in; the plan takes it as it
    // is. What a second pass would have made of it is what the one pass made.
    void wiredDraftNormalisedOnce_data()
    {
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<QString>("image"); // flip mirror focus shading sense
        QTest::newRow("as the drawer sends it") << vmap({{"flip", 1}, {"mirror", 0}, {"focus", 1}, {"shading", 4}, {"sense", 7}})
                                                << "1 0 1 4 7";
        QTest::newRow("switches above 1 count as on")
            << vmap({{"flip", 5}, {"mirror", 2}, {"focus", 1}, {"shading", 0}, {"sense", 0}}) << "1 1 1 0 0";
        // Negative switches become 0 here, unlike in normalizeImageSettings, which removes an
        // unset -1.
        QTest::newRow("negative switches count as off")
            << vmap({{"flip", -1}, {"mirror", -7}, {"focus", 0}, {"shading", 0}, {"sense", 0}}) << "0 0 0 0 0";
        // Shading is bounded to 0..9 and sense to 0..10, so 42 and 11 become 9 and 10.
        QTest::newRow("levels above their ranges")
            << vmap({{"flip", 0}, {"mirror", 0}, {"focus", 0}, {"shading", 42}, {"sense", 11}}) << "0 0 0 9 10";
        QTest::newRow("levels below 0") << vmap({{"flip", 0}, {"mirror", 0}, {"focus", 0}, {"shading", -3}, {"sense", -1}})
                                        << "0 0 0 0 0";
        // The results match QVariant's integer conversion: true and the text 1 give 1, the text on
        // is no number and gives 0, and 2.9 becomes 3 instead of being cut to 2.
        QTest::newRow("booleans, texts and a fraction, which rounds")
            << vmap({{"flip", true}, {"mirror", QStringLiteral("1")}, {"focus", QStringLiteral("on")},
                     {"shading", QStringLiteral("8")}, {"sense", 2.9}})
            << "1 1 0 8 3";
        QTest::newRow("missing keys count as 0") << vmap({{"mirror", 1}}) << "0 1 0 0 0";
        QTest::newRow("empty draft") << QVariantMap() << "0 0 0 0 0";
        QTest::newRow("other keys are dropped")
            << vmap({{"flip", 1}, {"mirror", 1}, {"focus", 1}, {"shading", 9}, {"sense", 10}, {"showgrid", 1}})
            << "1 1 1 9 10";
    }
    void wiredDraftNormalisedOnce()
    {
        QFETCH(QVariantMap, values);
        QFETCH(QString, image);
        const auto text = [](const WiredImageSettings& i) {
            return QStringLiteral("%1 %2 %3 %4 %5").arg(i.flip).arg(i.mirror).arg(i.focus).arg(i.shading).arg(i.sense);
        };
        const WiredImageSettings requested = normalizeWiredImageSettings(values);
        QCOMPARE(text(requested), image);
        // A second pass over the result has to change nothing, as the plan relies on the draft
        // being normalised already.
        QCOMPARE(normalizeWiredImageSettings(requested.toMap()), requested);
        // keys() comes back in alphabetical order, hence the order of this list. It also shows
        // that a key such as showgrid does not get through.
        QCOMPARE(requested.toMap().keys(),
                 QStringList({QStringLiteral("flip"), QStringLiteral("focus"), QStringLiteral("mirror"),
                              QStringLiteral("sense"), QStringLiteral("shading")}));
        // The plan carries the draft as it is, against anything believed current.
        for (const QVariantMap& current : {QVariantMap(), values, requested.toMap()}) {
            // The loop runs with nothing known, with the raw draft and with the normalised one as
            // current. That changes which writes are planned, but the image in the plan must stay
            // the requested one, also for values that are not written.
            QCOMPARE(plannedImage(buildWiredWritePlan(requested, current)), requested);
            QCOMPARE(plannedImage(planWiredDraft(requested, current)), requested);
        }
    }

    // Applying a draft always writes: what differs, else the whole image with
    // the save command. What the write leaves remembered as sent comes from
    // the plan alone and is what the draft and the current values gave.
    void wiredDraftPlan_data()
    {
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<QVariantMap>("current");
        QTest::addColumn<QString>("writes"); // S=shading, E=sense, F=flags, V=save
        const QVariantMap normal = vmap({{"flip", 0}, {"mirror", 1}, {"focus", 0}, {"shading", 3}, {"sense", 5}});
        // A plain comparison finds no difference here; planWiredDraft answers that with all three
        // writes and the save, so that applying an unchanged draft still writes.
        QTest::newRow("equal draft writes everything") << normal << normal << "SEFV";
        // flip -2 becomes 0 and mirror 4 becomes 1, which equals the current image, so this row
        // ends like the one above.
        QTest::newRow("equal after normalising writes everything")
            << vmap({{"flip", -2}, {"mirror", 4}, {"focus", 0}, {"shading", 3}, {"sense", 5}}) << normal << "SEFV";
        QTest::newRow("level beyond its range equals the bounded current")
            << vmap({{"flip", 0}, {"mirror", 1}, {"focus", 0}, {"shading", 3}, {"sense", 50}})
            << vmap({{"flip", 0}, {"mirror", 1}, {"focus", 0}, {"shading", 3}, {"sense", 10}}) << "SEFV";
        QTest::newRow("sense only") << vmap({{"flip", 0}, {"mirror", 1}, {"focus", 0}, {"shading", 3}, {"sense", 6}})
                                    << normal << "EV";
        QTest::newRow("focus only, no save")
            << vmap({{"flip", 0}, {"mirror", 1}, {"focus", 1}, {"shading", 3}, {"sense", 5}}) << normal << "F";
        QTest::newRow("nothing known") << normal << QVariantMap() << "SEFV";
        // The levels are known and equal, so S and E are absent; the unknown switches are enough
        // for the flags and the save.
        QTest::newRow("unknown switches write the flags")
            << normal << vmap({{"shading", 3}, {"sense", 5}}) << "FV";
    }
    void wiredDraftPlan()
    {
        QFETCH(QVariantMap, values);
        QFETCH(QVariantMap, current);
        QFETCH(QString, writes);
        const WiredImageSettings requested = normalizeWiredImageSettings(values);
        const WiredWritePlan plan = planWiredDraft(requested, current);
        QCOMPARE(writesOf(plan), writes);
        // From the plan alone: its image, and its switches when it wrote the
        // orientation register; the same as the draft with the known switches
        // the write carried over it.
        const QVariantMap image = plannedImage(plan).toMap();
        // Stays empty when the orientation register was not written, since such a plan sent no
        // switch that could be remembered. A row like sense only therefore expects an empty map
        // from knownSwitchesSent as well.
        QVariantMap switches;
        if (plan.writeFlags) {
            for (const char* key : {"flip", "mirror", "focus"})
                switches.insert(QLatin1String(key), image.value(QLatin1String(key)));
        }
        const QVariantMap switchesSent = knownSwitchesSent(plan, requested.toMap(), current);
        QCOMPARE(switches, switchesSent);
        // Starts from the draft and lays the sent switches over it, so the levels come from the
        // draft alone. For the focus only row this gives flip 0, mirror 1, focus 1, shading 3 and
        // sense 5, which the plan's image has to equal.
        QVariantMap sent = requested.toMap();
        for (auto it = switchesSent.cbegin(); it != switchesSent.cend(); ++it)
            sent.insert(it.key(), it.value());
        QCOMPARE(image, sent);
    }

    // Both requests are partial, so they go through parseRequestedImageSettings. The draft
    // normalisation would turn the missing keys into 0 and so request values nobody asked for.
    void requestPlan()
    {
        // A request for focus alone writes flip and mirror from the current values, without save.
        WiredWritePlan plan = parseRequestedImageSettings(vmap({{"focus", 1}}), vmap({{"flip", 1}, {"mirror", 0}}));
        QVERIFY(plan.writeFlags && !plan.sendSave && !plan.writeShading);
        // flip 1 comes from the current values; a 0 here would mean that asking for focus switched
        // flip off.
        QCOMPARE(plan.flip, 1);
        QCOMPARE(plan.mirror, 0);
        QCOMPARE(plan.focus, 1);
        // A level needs nothing from the current values, so an empty map is enough; 12 is bounded
        // to 9 and the flags stay untouched.
        plan = parseRequestedImageSettings(vmap({{"shading", 12}}), {});
        QVERIFY(plan.writeShading && plan.sendSave && !plan.writeFlags);
        QCOMPARE(plan.shading, 9);
    }

    // The orientation register takes flip, mirror and focus at once, so a
    // request naming some of them sends the others too: known ones as they
    // are, else as last sent to the camera, and 0 only when never known.
    void requestPlanFillsUnnamedSwitches_data()
    {
        QTest::addColumn<QVariantMap>("requested");
        QTest::addColumn<QVariantMap>("current");
        QTest::addColumn<QVariantMap>("lastSent");
        QTest::addColumn<QString>("word"); // flip mirror focus sent, "-" when the register is left alone
        QTest::addColumn<QVariantMap>("known");
        // word is what goes into the register, known is the part of it that may be remembered.
        // Here flip and mirror go out as a default 0 but stay out of known; remembering them would
        // make a guess look like a fact in a later request.
        QTest::newRow("nothing ever sent: defaults")
            << vmap({{"focus", 1}}) << vmap({{"shading", 0}, {"sense", 0}}) << QVariantMap() << "0 0 1"
            << vmap({{"focus", 1}});
        QTest::newRow("flip last sent")
            << vmap({{"focus", 1}}) << vmap({{"shading", 0}, {"sense", 0}}) << vmap({{"flip", 1}}) << "1 0 1"
            << vmap({{"flip", 1}, {"focus", 1}});
        // -1 in the current values means unset, so it must neither be sent nor hide the older 1
        // for flip and mirror. The requested focus 0 is a real value and belongs in known.
        QTest::newRow("unset current falls back to last sent")
            << vmap({{"focus", 0}}) << vmap({{"flip", -1}, {"mirror", -1}}) << vmap({{"flip", 1}, {"mirror", 1}})
            << "1 1 0" << vmap({{"flip", 1}, {"mirror", 1}, {"focus", 0}});
        // flip takes the current 0 although 1 was sent last, while mirror, absent from current,
        // takes the last sent 1. The order of sources applies per switch, not per map.
        QTest::newRow("current beats last sent")
            << vmap({{"focus", 1}}) << vmap({{"flip", 0}}) << vmap({{"flip", 1}, {"mirror", 1}}) << "0 1 1"
            << vmap({{"flip", 0}, {"mirror", 1}, {"focus", 1}});
        // The three sources all name flip and the request's 0 wins; focus 1 comes from the last
        // sent values, and mirror has no source, so its 0 is missing from known.
        QTest::newRow("request beats both")
            << vmap({{"flip", 0}}) << vmap({{"flip", 1}}) << vmap({{"flip", 1}, {"focus", 1}}) << "0 0 1"
            << vmap({{"flip", 0}, {"focus", 1}});
        // With no switch requested nothing is filled in, even though flip and mirror are on
        // record.
        QTest::newRow("levels only leave the register alone")
            << vmap({{"shading", 4}}) << vmap({{"flip", 1}}) << vmap({{"mirror", 1}}) << "-" << QVariantMap();
    }
    void requestPlanFillsUnnamedSwitches()
    {
        QFETCH(QVariantMap, requested);
        QFETCH(QVariantMap, current);
        QFETCH(QVariantMap, lastSent);
        QFETCH(QString, word);
        QFETCH(QVariantMap, known);
        const WiredWritePlan plan = parseRequestedImageSettings(requested, current, lastSent);
        // The dash keeps an untouched register apart from one written as 0 0 0.
        const QString got = plan.writeFlags ? QStringLiteral("%1 %2 %3").arg(plan.flip).arg(plan.mirror).arg(plan.focus)
                                            : QStringLiteral("-");
        QCOMPARE(got, word);
        // The same three maps go into both calls, since a 0 in the plan's flip or mirror does not
        // show by itself whether it is known or a default.
        QCOMPARE(knownSwitchesSent(plan, requested, current, lastSent), known);
    }

    void portCandidates_data()
    {
        // deviceFiles is false for the COM names and true for the tty and cu names, so one
        // function covers both naming schemes.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("deviceFiles");
        QTest::addColumn<bool>("candidate");
        // The Bluetooth description is what rules this port out; a COM name with a USB description
        // passes in the next row.
        QTest::newRow("COM bluetooth") << "COM3" << "Standard Serial over Bluetooth link" << false << false;
        QTest::newRow("COM7") << "COM7" << "USB Serial Device" << false << true;
        // The name is COM12 in the Windows device namespace, and that prefix must not keep the
        // port from being recognised.
        QTest::newRow("namespace COM12") << "\\\\.\\COM12" << "" << false << true;
        QTest::newRow("ttyUSB0") << "ttyUSB0" << "" << true << true;
        QTest::newRow("/dev/ttyACM1") << "/dev/ttyACM1" << "" << true << true;
        // ttyS names are standard serial ports on Linux and not USB adapters, so being a device
        // file is not enough to pass.
        QTest::newRow("ttyS0") << "ttyS0" << "" << true << false;
        QTest::newRow("cu.usbserial") << "cu.usbserial-1410" << "" << true << true;
        QTest::newRow("ttyAMA0") << "ttyAMA0" << "" << true << false;
        QTest::newRow("empty") << "  " << "" << true << false;
    }
    void portCandidates()
    {
        QFETCH(QString, name);
        QFETCH(QString, description);
        QFETCH(bool, deviceFiles);
        QFETCH(bool, candidate);
        QCOMPARE(isSettingsPortCandidate(name, description, deviceFiles), candidate);
    }

    void portRowDescription()
    {
        // The descriptor is filled step by step, so each check shows the next source taking over:
        // the name alone, then the manufacturer, then the description, which beats the
        // manufacturer and is trimmed first.
        SerialPortDescriptor p;
        p.name = "COM9";
        QCOMPARE(serialPortRowDescription(p), QStringLiteral("COM9"));
        p.manufacturer = "FTDI";
        QCOMPARE(serialPortRowDescription(p), QStringLiteral("FTDI (COM9)"));
        p.description = " USB Serial Device ";
        QCOMPARE(serialPortRowDescription(p), QStringLiteral("USB Serial Device (COM9)"));
        // An id is printed as four upper-case hex digits; with the flag false a dash is shown
        // instead of 0000.
        QCOMPARE(formatUsbId(true, 0x1a86), QStringLiteral("1A86"));
        QCOMPARE(formatUsbId(false, 0), QStringLiteral("-"));
    }

    void openErrorTexts()
    {
        // The check works on the message text shown to the user, so rewording one of these
        // messages means looking at isSettingsPortOpenError too. Missing permission and a port not
        // found count as open errors; a read timeout does not.
        QVERIFY(isSettingsPortOpenError(QStringLiteral("이 포트를 사용할 권한이 없습니다")));
        QVERIFY(isSettingsPortOpenError(QStringLiteral("설정 포트를 찾을 수 없습니다. 케이블 연결을 확인하고 [포트 새로고침] 후 다시 시도하세요.")));
        QVERIFY(isSettingsPortOpenError(QStringLiteral("COM 포트를 찾을 수 없습니다 (COM4)")));
        QVERIFY(!isSettingsPortOpenError(QStringLiteral("시리얼 읽기 시간 초과")));
    }

    void udevRule()
    {
        // The ids are given in upper case, as formatUsbId prints them, but are written in lower
        // case, since udev compares them by case and sysfs lists them in lower case.
        QCOMPARE(serialUdevRuleText("1A86", "7523"),
                 QStringLiteral("SUBSYSTEM==\"tty\", ATTRS{idVendor}==\"1a86\", ATTRS{idProduct}==\"7523\", "
                                "GROUP=\"dialout\", MODE=\"0660\", TAG+=\"uaccess\"\n"));
        // Ids that are not four hex digits give an empty text: 1A8 is too short, a quote would end
        // the quoted value early, and the dash is what formatUsbId prints for a missing id.
        QVERIFY(serialUdevRuleText("1A8", "7523").isEmpty());
        QVERIFY(serialUdevRuleText("1a86\"", "7523").isEmpty());
        QVERIFY(serialUdevRuleText("-", "-").isEmpty());
    }

    // --- wireless replies ---

    void displayJson()
    {
        // showgrid 1 beside focus 0 gives focus 1, so the camera's showgrid feeds the focus
        // setting. Shading 12 and sense -3 are bounded to 9 and 0.
        QCOMPARE(imageSettingsFromDisplayJson(jobj(R"({"flip":1,"mirror":0,"showgrid":1,"focus":0,"shading":12,"sense":-3})")),
                 vmap({{"flip", 1}, {"mirror", 0}, {"focus", 1}, {"shading", 9}, {"sense", 0}}));
        // The text 1 and the fraction 2.5 are no whole JSON numbers, so both switches read as 0.
        // With neither showgrid nor focus in the reply, focus stays out of the map instead of
        // turning into 0.
        const QVariantMap noFocus = imageSettingsFromDisplayJson(jobj(R"({"flip":"1","mirror":2.5,"shading":3,"sense":4})"));
        QCOMPARE(noFocus, vmap({{"flip", 0}, {"mirror", 0}, {"shading", 3}, {"sense", 4}}));
    }

    // Whole numbers of any size count; only their clamped value is kept.
    void displayJsonWholeNumbersOfAnySize_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QVariantMap>("settings");
        // 3000000000 lies above the int maximum of 2147483647. QJsonValue::toInt() would return
        // its default for it, yet it has to count as on.
        QTest::newRow("flip above int") << QByteArray(R"({"flip":3000000000})")
                                        << vmap({{"flip", 1}, {"mirror", 0}, {"shading", 0}, {"sense", 0}});
        // This negative number counts as on, while a wired draft takes negative switches as off.
        QTest::newRow("mirror below int") << QByteArray(R"({"mirror":-3000000000})")
                                          << vmap({{"flip", 0}, {"mirror", 1}, {"shading", 0}, {"sense", 0}});
        QTest::newRow("showgrid huge") << QByteArray(R"({"showgrid":1e20,"focus":0})")
                                       << vmap({{"flip", 0}, {"mirror", 0}, {"focus", 1}, {"shading", 0}, {"sense", 0}});
        QTest::newRow("focus above int") << QByteArray(R"({"focus":2147483648})")
                                         << vmap({{"flip", 0}, {"mirror", 0}, {"focus", 1}, {"shading", 0}, {"sense", 0}});
        // Bounding has to come before narrowing to int: 1e10 gives 9, and -1e10 in the next row
        // gives 0.
        QTest::newRow("shading 1e10") << QByteArray(R"({"shading":1e10})")
                                      << vmap({{"flip", 0}, {"mirror", 0}, {"shading", 9}, {"sense", 0}});
        QTest::newRow("shading -1e10") << QByteArray(R"({"shading":-1e10})")
                                       << vmap({{"flip", 0}, {"mirror", 0}, {"shading", 0}, {"sense", 0}});
        QTest::newRow("sense 2^32+10") << QByteArray(R"({"sense":4294967306})")
                                       << vmap({{"flip", 0}, {"mirror", 0}, {"shading", 0}, {"sense", 10}});
        QTest::newRow("sense 1e300") << QByteArray(R"({"sense":1e300,"shading":2147483647})")
                                     << vmap({{"flip", 0}, {"mirror", 0}, {"shading", 9}, {"sense", 10}});
        // A double of this size still holds the .5, so the value is recognised as a fraction and
        // read as 0, not as an on switch or level 9.
        QTest::newRow("large fraction") << QByteArray(R"({"flip":3000000000.5,"shading":3000000000.5})")
                                        << vmap({{"flip", 0}, {"mirror", 0}, {"shading", 0}, {"sense", 0}});
        // 7.0 has no fractional part and counts as whole; -0.0 equals 0 and leaves flip off.
        QTest::newRow("whole written as 7.0") << QByteArray(R"({"sense":7.0,"flip":-0.0})")
                                              << vmap({{"flip", 0}, {"mirror", 0}, {"shading", 0}, {"sense", 7}});
    }
    void displayJsonWholeNumbersOfAnySize()
    {
        QFETCH(QByteArray, body);
        QFETCH(QVariantMap, settings);
        QCOMPARE(imageSettingsFromDisplayJson(jobj(body.constData())), settings);
    }

    void mergePostBody()
    {
        // The extra key has to survive the merge, since the body carries the camera's object and
        // not just the changes.
        const QJsonObject current = jobj(R"({"flip":0,"mirror":0,"showgrid":0,"focus":0,"shading":3,"sense":4,"extra":"x"})");
        // focus is dropped from the body, and showgrid appears because the change names it.
        QCOMPARE(mergeDisplayPostBody(current, vmap({{"flip", 1}, {"showgrid", 1}})),
                 jobj(R"({"flip":1,"mirror":0,"showgrid":1,"shading":3,"sense":4,"extra":"x"})"));
        // showgrid is left out when the change does not name it, even though current has it, so
        // posting a flip does not send an old showgrid along.
        QCOMPARE(mergeDisplayPostBody(current, vmap({{"flip", 1}})),
                 jobj(R"({"flip":1,"mirror":0,"shading":3,"sense":4,"extra":"x"})"));
        // QJsonObject keeps its keys sorted, so the bytes come out in alphabetical order whatever
        // order the input had.
        QCOMPARE(QJsonDocument(mergeDisplayPostBody(current, vmap({{"flip", 1}}))).toJson(QJsonDocument::Compact),
                 QByteArray(R"({"extra":"x","flip":1,"mirror":0,"sense":4,"shading":3})"));
    }

    void jsonObjectReader()
    {
        QJsonObject o;
        QString error;
        // An empty body and one that is no object get different messages: the first says that the
        // camera did not answer, the second that its answer cannot be interpreted. An array is
        // valid JSON but is refused as well, because the result has to be an object.
        QVERIFY(!parseCameraJsonObject("", &o, &error));
        QCOMPARE(error, QStringLiteral("카메라에서 응답이 없습니다"));
        QVERIFY(!parseCameraJsonObject("[1,2]", &o, &error));
        QCOMPARE(error, QStringLiteral("카메라 응답을 해석할 수 없습니다"));
        QVERIFY(!parseCameraJsonObject("<html>", &o, &error));
        QVERIFY(parseCameraJsonObject(R"({"model":"RL9+"})", &o, &error));
        QCOMPARE(o.value("model").toString(), QStringLiteral("RL9+"));
    }

    void wifiSsid_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("ssid"); // empty: none
        // A blank ssid does not count, so the reader goes on to the SSID key, and %5F is decoded
        // to an underscore.
        QTest::newRow("json fallback key, percent") << QByteArray(R"({"ssid":"  ","SSID":"NOLT_ABC%5F12345"})") << "NOLT_ABC_12345";
        QTest::newRow("json non-string") << QByteArray(R"({"ssid":5})") << "";
        QTest::newRow("query text") << QByteArray("?ssid=NOLT_ABC%5F12345&channel=6") << "NOLT_ABC_12345";
        QTest::newRow("html name first") << QByteArray(R"(<input type="text" name="ssid" value="NOLT_cam1">)") << "NOLT_cam1";
        // The value may stand before the name and in single quotes, and the field may be called
        // WifiSsid.
        QTest::newRow("html value first") << QByteArray(R"(<input value='NOLT_cam2' name='WifiSsid'>)") << "NOLT_cam2";
        // The ssid inside the array is not picked up, and broken JSON in the next row likewise
        // gives none instead of a guess from the text.
        QTest::newRow("array") << QByteArray(R"([{"ssid":"x"}])") << "";
        QTest::newRow("broken json") << QByteArray(R"({"ssid":"x")") << "";
        QTest::newRow("empty") << QByteArray() << "";
    }
    void wifiSsid()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, ssid);
        const auto got = parseWifiSsid(body);
        QCOMPARE(got.value_or(QString()), ssid);
        // The optional must be unset for the rows without a name; value_or alone would also accept
        // one that holds an empty text.
        QCOMPARE(got.has_value(), !ssid.isEmpty());
    }

    void wifiChannel_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("channel"); // -1: none
        // auto is a real answer and reads as 0, which is why a missing channel needs its own mark,
        // -1.
        QTest::newRow("auto lower") << QByteArray(R"({"channel":"auto"})") << 0;
        QTest::newRow("12 then wifiChannel 6") << QByteArray(R"({"channel":12,"wifiChannel":6})") << 6;
        // 6.5 is not cut to 6, and true in the next row is not read as 1.
        QTest::newRow("fraction") << QByteArray(R"({"channel":6.5})") << -1;
        QTest::newRow("bool") << QByteArray(R"({"channel":true})") << -1;
        QTest::newRow("string number") << QByteArray(R"({"input-channel":" 11 "})") << 11;
        QTest::newRow("page value selected") << QByteArray(
            "<form><select name='c' id=\"input-channel\"><option value=\"1\">1</option>"
            "<option value=\"6\" selected>6</option></select></form>") << 6;
        // Tag names match in upper case too, tags inside the option are dropped, and without a
        // value attribute the option's text decides: AUTO, hence 0.
        QTest::newRow("page text AUTO") << QByteArray(
            "<SELECT id='input-channel'><OPTION>1</OPTION><OPTION selected=\"selected\"><b>AUTO</b></OPTION></SELECT>") << 0;
        // Without a selected option the list does not tell the active channel, so its 3 is not
        // used and the input named channel supplies 9.
        QTest::newRow("page no selected falls back") << QByteArray(
            "<select id='input-channel'><option value='3'>3</option></select><input name=\"channel\" value=\"9\">") << 9;
        // The first opening tag is not closed before the next one starts, and the search still has
        // to reach the id and find 5.
        QTest::newRow("page id inside a nested opener") << QByteArray(
            "<select a <select id='input-channel'><option selected>5</option></select>") << 5;
        // The tag name has to end after select, otherwise selection would match and give 4. In the
        // real list the value 2 wins over the text x.
        QTest::newRow("page selection is no select") << QByteArray(
            "<selection id='input-channel'><option selected>4</option></selection>"
            "<select id=\"input-channel\"><option selected value=\"2\">x</option></select>") << 2;
        // The id decides, so the selected 1 of the band list is passed over.
        QTest::newRow("page first select is another") << QByteArray(
            "<select id='band'><option selected>1</option></select>"
            "<select id='input-channel'><option>3</option><option selected>8</option></select>") << 8;
        QTest::newRow("query text") << QByteArray("?ssid=NOLT_ABC%5F12345&channel=6") << 6;
        // The body is no JSON object, and channel=4 is still found in it as a query pair.
        QTest::newRow("array text") << QByteArray("[1,2]&channel=4") << 4;
        QTest::newRow("empty") << QByteArray() << -1;
    }
    void wifiChannel()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, channel);
        QCOMPARE(parseWifiChannel(body).value_or(-1), channel);
    }

    // Pages built to make a backtracking search slow; each reader call must
    // stay linear in the page's size (the readers run on the GUI thread).
    void wifiPageReaderIsLinear_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("channel"); // -1: none
        const qsizetype size = kCameraReplyMaxBytes;
        const auto repeat = [size](const QString& piece) {
            QString text;
            // Adds whole pieces while they fit, so the text stays within size and no piece is cut.
            // The piece must not be empty, or the loop would not end.
            while (text.size() + piece.size() <= size)
                text += piece;
            return text;
        };
        const QString select = QStringLiteral("<select id=\"input-channel\">");
        // Each opening tag carries the wanted id, but no closing tag follows. Searching to the end
        // of the page again from each of them would take quadratic time.
        QTest::newRow("unclosed selects") << repeat(select) << -1;
        QTest::newRow("selects without tag end") << repeat(QStringLiteral("<select ")) + QStringLiteral("</select>") << -1;
        // The list is closed but its selected options are not, so they give no channel.
        QTest::newRow("unclosed options") << select + repeat(QStringLiteral("<option selected>")) + QStringLiteral("</select>")
                                          << -1;
        QTest::newRow("options without tag end")
            << select + repeat(QStringLiteral("<option ")) + QStringLiteral("</option></select>") << -1;
        // The wanted list stands behind a full page of others, so the reader must get past them
        // quickly without giving up.
        QTest::newRow("other selects first")
            << repeat(QStringLiteral("<select id='other'><option selected>1</option></select>"))
                   + QStringLiteral("<select id='input-channel'><option value='7' selected>7</option></select>")
            << 7;
        // Each angle bracket could start a tag, which makes the option's text costly to search; it
        // holds no channel.
        QTest::newRow("unclosed tags in text") << select + QStringLiteral("<option selected>") + repeat(QStringLiteral("<"))
                                                      + QStringLiteral("</option></select>")
                                               << -1;
    }
    void wifiPageReaderIsLinear()
    {
        QFETCH(QString, page);
        QFETCH(int, channel);
        QElapsedTimer clock;
        // The page was built in the data slot, so the clock covers the reader alone.
        clock.start();
        const std::optional<int> got = channelFromWifiPage(page);
        const qint64 elapsed = clock.elapsed();
        QCOMPARE(got.value_or(-1), channel);
        // A quadratic search takes seconds here; a linear one a few milliseconds.
        QVERIFY2(elapsed < 300, qPrintable(QStringLiteral("%1 ms").arg(elapsed)));
    }

    void samePageTwoNames()
    {
        const QString page = R"(<input name="ssid" value="NOLT_first"><input name="channel" value="7">)";
        // Both inputs sit on one page, so a value must come from the tag whose name matches, not
        // from the first one found.
        QCOMPARE(htmlInputValue(page, "ssid"), QStringLiteral("NOLT_first"));
        QCOMPARE(htmlInputValue(page, "channel"), QStringLiteral("7"));
        QCOMPARE(formQueryValue("a=1&ssid=x%20y", "ssid"), QStringLiteral("x y"));
    }

    void formPostAcceptance_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("empty") << QByteArray() << true;
        // success has to be the boolean true, as in the next row; the number 1 is not taken for
        // it.
        QTest::newRow("success 1") << QByteArray(R"({"success":1})") << false;
        QTest::newRow("success true") << QByteArray(R"({"success":true})") << true;
        // An error key with an empty text reports no error.
        QTest::newRow("empty error") << QByteArray(R"({"error":""})") << true;
        QTest::newRow("error text") << QByteArray(R"({"error":"bad"})") << false;
        QTest::newRow("result FAIL") << QByteArray(R"({"result":" FAIL "})") << false;
        QTest::newRow("result ok") << QByteArray(R"({"result":"ok"})") << true;
        // A page is judged by its words: Failed refuses it, while Saved in the next row passes.
        QTest::newRow("html Failed") << QByteArray("<html>Update Failed</html>") << false;
        QTest::newRow("html fine") << QByteArray("<html>Saved</html>") << true;
        // An array has no error key, yet the word in it is enough to refuse the reply.
        QTest::newRow("array error") << QByteArray(R"(["error"])") << false;
    }
    void formPostAcceptance()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, accepted);
        QString error;
        QCOMPARE(wifiFormPostAccepted(body, &error), accepted);
        // Text and return value must agree: a refusal leaves a message, and an acceptance leaves
        // error empty.
        QCOMPARE(error.isEmpty(), accepted);
    }

    void requestBodies()
    {
        // The id pair goes first, then the one field to change. Hyphen and underscore stay
        // unescaped, as the second body shows.
        QCOMPARE(wifiFormPostBody("input-channel", "6"), QByteArray("id=wifi-settings&input-channel=6"));
        QCOMPARE(wifiFormPostBody("inputSsid", "cam-01_ab"), QByteArray("id=wifi-settings&inputSsid=cam-01_ab"));
        QCOMPARE(rebootCommandBody(), QByteArray(R"({"cmd":"reboot"})"));
        // Sixteen bytes means compact JSON, without the blanks and the newline that an indented
        // writer would add.
        QCOMPARE(rebootCommandBody().size(), 16);
    }

    // The passing steps of a wireless apply stay out of the drawer's status
    // line; outcomes and errors, and texts that only resemble a step, show.
    void statusHiddenInDrawer_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("restarting") << QStringLiteral("카메라 재시작 중…") << true;
        QTest::newRow("restart requested") << QStringLiteral("카메라 재시작 요청 중…") << true;
        QTest::newRow("ssid change requested") << QStringLiteral("Wi-Fi SSID 변경 요청 중…") << true;
        QTest::newRow("saving") << QStringLiteral("무선 설정 저장 중…") << true;
        QTest::newRow("reading before apply") << QStringLiteral("무선 설정 조회(적용 전)…") << true;
        QTest::newRow("checking result") << QStringLiteral("적용 결과 확인 중…") << true;
        QTest::newRow("ssid applied, restarting")
            << QStringLiteral("SSID가 적용되었습니다. 카메라를 재시작합니다.") << true;
        QTest::newRow("saved") << QStringLiteral("설정 저장 완료") << false;
        QTest::newRow("reading") << QStringLiteral("설정 조회 중") << false;
        // The first sentence equals that of the hidden row above, but this text goes on to say
        // that the camera is unregistered. Comparing just the beginning would hide it.
        QTest::newRow("ssid applied, unregistering")
            << QStringLiteral("SSID가 적용되었습니다. 카메라를 재시작하고 등록을 해제합니다.") << false;
        // The ellipsis character belongs to the compared text, so without it the message shows.
        QTest::newRow("without ellipsis") << QStringLiteral("카메라 재시작 중") << false;
        QTest::newRow("empty") << QString() << false;
    }

    void statusHiddenInDrawer()
    {
        QFETCH(QString, source);
        QFETCH(bool, hidden);
        QCOMPARE(isStatusHiddenInDrawer(source), hidden);
    }

    void drawerCameraModel_data()
    {
        QTest::addColumn<QStringList>("reported");
        QTest::addColumn<QString>("serviceModel");
        QTest::addColumn<QString>("shown");
        // The first usable entry of reported wins, over later entries and over the service model.
        QTest::newRow("live row first") << QStringList{"RKA510", "RKA310"} << "RL9+" << "RKA510";
        // Blank entries and unknown are skipped, the latter in spite of its spaces and capital
        // letter; the model found is then shown in upper case.
        QTest::newRow("unknown skipped") << QStringList{" Unknown ", "", "rka310"} << "" << "RKA310";
        QTest::newRow("short RL9") << QStringList{"rl9"} << "" << "RL9+";
        QTest::newRow("service fallback") << QStringList{"unknown", ""} << "rl9+" << "RL9+";
        // Text that is not one of the recognised models is shown as it came, spaces included, and
        // still beats the service model.
        QTest::newRow("other text kept") << QStringList{" Cam X "} << "RKA310" << " Cam X ";
        // With nothing reported the service text is the last resort, shown even when it says
        // unknown.
        QTest::newRow("nothing known") << QStringList{} << "unknown" << "unknown";
        QTest::newRow("nothing at all") << QStringList{} << "" << "";
    }

    void drawerCameraModel()
    {
        QFETCH(QStringList, reported);
        QFETCH(QString, serviceModel);
        QFETCH(QString, shown);
        // The slot has the same name and hides the free function inside this class, so the call
        // needs the qualified name.
        QCOMPARE(mavo::app::drawerCameraModel(reported, serviceModel), shown);
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The include after it brings in
// the meta-object code that Q_OBJECT calls for in a class declared in a .cpp file.
QTEST_GUILESS_MAIN(TestCameraSettingsLogic)
#include "tst_camerasettingslogic.moc"
