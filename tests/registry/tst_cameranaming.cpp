/*
 * Tests the registry's text rules: network names, display names, short ids, stable keys,
 * addresses, serial numbers, models and capture device names. A slot ending in _data fills a
 * table, and Qt Test runs the slot of the same name once per row, with QFETCH reading the columns
 * by name. The slots share no members, so each builds its own input. Nothing here installs a
 * translator, and the default names are expected in Korean.
 */
#include "registry/CameraIdentifiers.h"
#include "registry/CameraNaming.h"
#include "registry/DeviceNameClassification.h"
#include "settings/SettingsMigrations.h"
#include "TestEnvironment.h"

#include <QTest>

using namespace mavo::app;

// The column names and types in a _data slot must match the QFETCH lines of its partner, because a
// mismatch only shows when the test runs.
class TestCameraNaming : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // An empty second column means the input has no canonical form. The lower length limit
    // concerns bare names only: Cam1 is refused for its four characters, while NOLT_Cam01 passes
    // with a suffix of five. The upper limit of 20 suffix characters also holds for prefixed
    // names.
    void canonicalSsid_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("canonical");
        QTest::newRow("trimmed") << " NOLT_Cam01 " << "NOLT_Cam01";
        // Decoding has to come before the prefix check. NOLT%5FCam01 does not start with NOLT_
        // until %5F has become an underscore, and would otherwise be handled as a bare name.
        QTest::newRow("percent encoded") << "NOLT%5FCam01" << "NOLT_Cam01";
        QTest::newRow("bare suffix") << "Camera1234" << "NOLT_Camera1234";
        QTest::newRow("suffix too short") << "Cam1" << "";
        QTest::newRow("placeholder network") << "mynetwork" << "";
        QTest::newRow("prefixed, 21 characters") << "NOLT_" + QString(21, QLatin1Char('a')) << "";
        QTest::newRow("prefixed, 20 characters") << "NOLT_" + QString(20, QLatin1Char('a'))
                                                 << "NOLT_" + QString(20, QLatin1Char('a'));
        // The prefix is matched case-sensitively, so these 13 characters count as a bare suffix
        // and get the real prefix in front.
        QTest::newRow("lower-case prefix is a suffix") << "nolt_abcdefgh" << "NOLT_nolt_abcdefgh";
        QTest::newRow("blank") << "  " << "";
    }
    void canonicalSsid()
    {
        QFETCH(QString, input);
        QFETCH(QString, canonical);
        QCOMPARE(canonicalWirelessSsid(input), canonical);
    }

    // A name that can be set on a camera is stricter than a canonical one: after NOLT_ it needs 8
    // to 20 characters. NOLT_Cam01 is canonical above, but its five-character suffix would be too
    // short here.
    void configurableSsid_data()
    {
        QTest::addColumn<QString>("ssid");
        QTest::addColumn<bool>("valid");
        QTest::newRow("8 characters") << "NOLT_abcd-123" << true;
        QTest::newRow("7 characters") << "NOLT_abcdefg" << false;
        // The suffix has nine characters, so its length is fine and the space alone makes it
        // invalid.
        QTest::newRow("white space") << "NOLT_abc 12345" << false;
        QTest::newRow("20 letters") << "NOLT_" + QString(20, QLatin1Char('a')) << true;
        QTest::newRow("21 letters") << "NOLT_" + QString(21, QLatin1Char('a')) << false;
        // Eight characters long, so only the accented letter can cause the refusal: letters
        // outside ASCII do not count.
        QTest::newRow("accented") << QStringLiteral("NOLT_é2345678") << false;
        QTest::newRow("trimmed first") << " NOLT_abcdefgh " << true;
    }
    void configurableSsid()
    {
        QFETCH(QString, ssid);
        QFETCH(bool, valid);
        QCOMPARE(isValidConfigurableWifiSsid(ssid), valid);
        // Ties the two functions together: the suffix comes back empty exactly when the whole name
        // is invalid, so an empty suffix can stand for a refusal.
        QCOMPARE(configurableWifiSsidSuffix(ssid).isEmpty(), !valid);
    }

    // These rows describe cleaning text while it is still being typed, so there is no length limit
    // and abc is kept as it is. Characters that do not fit are dropped instead of making the whole
    // text invalid.
    void editableSsidSuffix_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("bare") << "abc-12_X" << "abc-12_X";
        QTest::newRow("prefix dropped") << "NOLT_abc" << "abc";
        QTest::newRow("one prefix only") << "NOLT_NOLT_abc" << "NOLT_abc";
        // The prefix is looked for before other characters are filtered out. The leading space
        // hides it, then the space is dropped and NOLT_abc remains. Filtering first would give
        // abc.
        QTest::newRow("prefix not first") << " NOLT_abc" << "NOLT_abc";
        QTest::newRow("other characters") << QStringLiteral("a b.c/é!1") << "abc1";
        QTest::newRow("prefix alone") << "NOLT_" << "";
        QTest::newRow("empty") << "" << "";
    }
    void editableSsidSuffix()
    {
        QFETCH(QString, typed);
        QFETCH(QString, suffix);
        QCOMPARE(editableWifiSsidSuffix(typed), suffix);
    }

    // A default name is recognised in Korean, English and Japanese whatever language is active, so
    // a list saved under one language keeps its numbers under another. A name without a number
    // stands for 1.
    void wiredDefaultNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<int>("number");
        QTest::newRow("bare english") << "Wired camera" << true << 1;
        QTest::newRow("english 12") << "Wired camera 12" << true << 12;
        QTest::newRow("korean 3") << " 유선 카메라 3 " << true << 3;
        QTest::newRow("japanese 4") << "有線カメラ 4" << true << 4;
        // Numbers start at 1, so a zero makes the text an ordinary name instead of default number
        // 0.
        QTest::newRow("zero") << "Wired camera 0" << false << 0;
        QTest::newRow("not a number") << "Wired camera x" << false << 0;
        QTest::newRow("other") << "Front door" << false << 0;
    }
    void wiredDefaultNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, parsed);
        QFETCH(int, number);
        // Rows that do not parse expect 0, so the parser must not leave a partial number behind
        // when it returns false.
        int n = 0;
        QCOMPARE(parseWiredDefaultName(name, &n), parsed);
        QCOMPARE(n, number);
    }

    // Zero, the value for no number, gives the same name as 1, so the result is a name that parses
    // back to a valid number.
    void formatWiredName()
    {
        QCOMPARE(wiredDefaultName(0), QStringLiteral("유선 카메라 1"));
        QCOMPARE(wiredDefaultName(1), QStringLiteral("유선 카메라 1"));
        QCOMPARE(wiredDefaultName(7), QStringLiteral("유선 카메라 7"));
        QCOMPARE(defaultWirelessName(), QStringLiteral("무선 카메라"));
    }

    // The problem is held as an int because a table column needs a type Qt's meta-type system
    // knows. Length is inclusive: 20 characters pass and 21 do not. Blank text counts as Empty
    // after trimming.
    void displayNameRules_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("problem");
        QTest::newRow("ok") << " Front door " << int(DisplayNameProblem::None);
        QTest::newRow("empty") << "   " << int(DisplayNameProblem::Empty);
        QTest::newRow("20 characters") << QString(20, QLatin1Char('W')) << int(DisplayNameProblem::None);
        QTest::newRow("21 characters") << QString(21, QLatin1Char('W')) << int(DisplayNameProblem::TooLong);
        // Display names also have to work as folder names. That rules out path separators,
        // wildcards, control characters such as the tab, and names made only of dots. A dot inside
        // a name is fine, as cam.1 below shows.
        for (const char* bad : {"a/b", "a\\b", "a:b", "a*b", "a?b", "a<b", "a>b", "a|b", "a\"b", "a\tb", ".", "..",
                                "..."})
            QTest::newRow(bad) << QString::fromUtf8(bad) << int(DisplayNameProblem::BadCharacters);
        QTest::newRow("dots inside") << "cam.1" << int(DisplayNameProblem::None);
        QTest::newRow("hangul") << "복제이름카메라" << int(DisplayNameProblem::None);
    }
    void displayNameRules()
    {
        QFETCH(QString, name);
        QFETCH(int, problem);
        QCOMPARE(int(displayNameProblem(name)), problem);
    }

    // With false as the first argument the name decides: one that looks like a network name is not
    // prefilled, the default name is. True prefills even the network name.
    void prefillRename()
    {
        QVERIFY(!shouldPrefillWirelessRename(false, QStringLiteral("NOLT_Cam01")));
        QVERIFY(shouldPrefillWirelessRename(true, QStringLiteral("NOLT_Cam01")));
        QVERIFY(shouldPrefillWirelessRename(false, QStringLiteral("무선 카메라")));
    }

    // A wireless record is identified by the host of its address, or AP when the address has none.
    // A wired one uses the last non-empty part of its stable key between number signs, in upper
    // case.
    void shortIds_data()
    {
        QTest::addColumn<QVariantMap>("record");
        QTest::addColumn<QString>("shortId");
        QTest::newRow("wireless without host")
            << QVariantMap{{"type", "wireless"}, {"rtspUrl", "rtsp:///live"}} << "AP";
        QTest::newRow("wireless host") << QVariantMap{{"type", "wireless"}, {"rtspUrl", "rtsp://127.0.0.1:8554/live"}}
                                       << "127.0.0.1";
        QTest::newRow("trailing number sign") << QVariantMap{{"type", "wired"}, {"stableKey", "abc#"}} << "ABC";
        // Fourteen number signs leave no non-empty part, so the id falls back to the key itself,
        // cut to 12 characters.
        QTest::newRow("only number signs") << QVariantMap{{"type", "wired"}, {"stableKey", QString(14, '#')}}
                                           << QString(12, '#');
        // The last part, 5&12345678abcdef01&0, has 20 characters. Its first 16 are kept and put in
        // upper case.
        QTest::newRow("windows path") << QVariantMap{{"type", "wired"},
                                                     {"stableKey", "\\\\?\\usb#vid_1d6b&pid_0104#5&12345678abcdef01&0"}}
                                      << "5&12345678ABCDEF";
        QTest::newRow("empty key") << QVariantMap{{"type", "wired"}} << "";
    }
    void shortIds()
    {
        QFETCH(QVariantMap, record);
        QFETCH(QString, shortId);
        QCOMPARE(shortIdFor(record), shortId);
    }

    // The shown name is worked out from the record each time. Default names are rewritten in the
    // active language, and names the user chose are shown as stored. A missing nameUserEdited
    // counts as not edited.
    void decoration_data()
    {
        QTest::addColumn<QVariantMap>("record");
        QTest::addColumn<QString>("shown");
        // USB Cam was not chosen by the user and holds no number, so the row falls back to default
        // number 1.
        QTest::newRow("wired default without number")
            << QVariantMap{{"type", "wired"}, {"displayName", "USB Cam"}, {"nameUserEdited", false}}
            << "유선 카메라 1";
        QTest::newRow("wired english default") << QVariantMap{{"type", "wired"}, {"displayName", "Wired camera 3"}}
                                               << "유선 카메라 3";
        QTest::newRow("wired user name") << QVariantMap{{"type", "wired"}, {"displayName", "Front"},
                                                        {"nameUserEdited", true}}
                                         << "Front";
        QTest::newRow("wireless ssid") << QVariantMap{{"type", "wireless"}, {"displayName", " NOLT_Cam01 "}}
                                       << "NOLT_Cam01";
        QTest::newRow("wireless other default") << QVariantMap{{"type", "wireless"}, {"displayName", "Wireless camera"}}
                                                << "무선 카메라";
        // The slash cannot be part of a folder name, so the network name gives way to the default
        // wireless name.
        QTest::newRow("wireless ssid unfit for a folder")
            << QVariantMap{{"type", "wireless"}, {"displayName", "NOLT_a/b"}} << "무선 카메라";
    }
    void decoration()
    {
        QFETCH(QVariantMap, record);
        QFETCH(QString, shown);
        const QVariantMap row = decorateForDisplay(record);
        QCOMPARE(row.value("displayNameForUi").toString(), shown);
        QCOMPARE(row.value("nameUnresolved").toBool(), false);
        QCOMPARE(row.value("cameraModel").toString(), QStringLiteral("unknown"));
        QCOMPARE(row.value("modelConfidence").toString(), QStringLiteral("unknown"));
        QCOMPARE(row.value("modelSource").toString(), QStringLiteral("unresolved"));
        // The model fallbacks belong to the decorated row only. If they reached the source record,
        // an unknown model would look like a stored value.
        QVERIFY(!record.contains("cameraModel"));
    }

    // Both conditions are needed: the flag must be set and the text must not be a generic name.
    // Camera and Wireless camera fail even with the flag on.
    void userChosenNames()
    {
        QVERIFY(hasUserChosenName({{"displayName", "Front"}, {"nameUserEdited", true}}));
        QVERIFY(!hasUserChosenName({{"displayName", "Camera"}, {"nameUserEdited", true}}));
        QVERIFY(!hasUserChosenName({{"displayName", "Wireless camera"}, {"nameUserEdited", true}}));
        QVERIFY(!hasUserChosenName({{"displayName", "Front"}, {"nameUserEdited", false}}));
    }

    // A wireless key needs both a canonical network name and a serial that is not blank. Cam1 has
    // no canonical form and two spaces trim to nothing, so each gives an empty key instead of half
    // an identity.
    void identifiers()
    {
        const QString id = newRegisteredCameraId();
        QVERIFY(QRegularExpression("^reg_[0-9a-f]{8}$").match(id).hasMatch());
        QVERIFY(QRegularExpression("^unit:[0-9a-f-]{36}$").match(newPhysicalUnitId()).hasMatch());
        QCOMPARE(wirelessStableKeyFor("Camera1234", " 123 "), QStringLiteral("wireless:ssid:NOLT_Camera1234#sn:123"));
        QCOMPARE(wirelessStableKeyFor("Cam1", "123"), QString());
        QCOMPARE(wirelessStableKeyFor("NOLT_Cam01", "  "), QString());
        // The network name can be read from keys with or without a serial part. A key built from
        // an address has no network name and yields an empty string.
        QCOMPARE(ssidFromWirelessStableKey("wireless:ssid: NOLT_Cam01 #sn:1"), QStringLiteral("NOLT_Cam01"));
        QCOMPARE(ssidFromWirelessStableKey("wireless:ssid:NOLT_Cam01"), QStringLiteral("NOLT_Cam01"));
        QCOMPARE(ssidFromWirelessStableKey("wireless:rtsp://127.0.0.1/live"), QString());
        // The key here has 29 characters and the id 25, so the id is derived from the key, not a
        // copy of it. The next check makes sure that different keys do not end up with the same
        // id.
        QCOMPARE(wirelessPreviewCameraId("wireless:ssid:NOLT_Cam01#sn:1").size(), 25);
        QVERIFY(wirelessPreviewCameraId("a") != wirelessPreviewCameraId("b"));
    }

    // RL9 is accepted as another spelling of RL9+, and an unknown model becomes empty, which
    // callers can treat as no model.
    void models_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("model");
        QTest::newRow("lower case") << " rka510 " << "RKA510";
        QTest::newRow("rl9") << "rl9" << "RL9+";
        QTest::newRow("rl9+") << "RL9+" << "RL9+";
        QTest::newRow("rka310") << "RKA310" << "RKA310";
        QTest::newRow("unknown") << "RKA999" << "";
    }
    void models()
    {
        QFETCH(QString, input);
        QFETCH(QString, model);
        QCOMPARE(normalizeCameraModel(input), model);
    }

    // The lists are compared with their order, so moving a model changes the result. An unknown
    // connection type offers nothing.
    void modelsForConnection_data()
    {
        QTest::addColumn<QString>("connectionType");
        QTest::addColumn<QStringList>("models");
        QTest::newRow("wired") << "wired" << QStringList{"RKA310", "RKA510", "RL9+"};
        QTest::newRow("wireless, without the wired-only RKA310") << "wireless" << QStringList{"RKA510", "RL9+"};
        QTest::newRow("no type") << "" << QStringList{};
        QTest::newRow("another type") << "bluetooth" << QStringList{};
    }
    void modelsForConnection()
    {
        QFETCH(QString, connectionType);
        QFETCH(QStringList, models);
        QCOMPARE(cameraModelsFor(connectionType), models);
        // An offered model must already be in its normal form; otherwise the stored text would
        // differ from the one the user picked.
        for (const QString& model : models)
            QCOMPARE(normalizeCameraModel(model), model);
    }

    // An empty result means the address is refused, as for a wrong scheme or a missing host. In
    // the first row a/../live resolves to live, the fragment is dropped, and scheme and host
    // become lower case.
    void rtspUrls_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("normalized");
        QTest::newRow("upper case scheme and host") << " RTSP://CAMERA.Local:8554/a/../live#frag "
                                                    << "rtsp://camera.local:8554/live";
        QTest::newRow("http") << "http://127.0.0.1/live" << "";
        QTest::newRow("no host") << "rtsp:///live" << "";
        QTest::newRow("blank") << "" << "";
        // Only segments that are exactly one or two dots are resolved. The segment .x is an
        // ordinary name and stays.
        QTest::newRow("segment starting with a dot") << "rtsp://127.0.0.1/a/.x/live" << "rtsp://127.0.0.1/a/.x/live";
        QTest::newRow("leading double slash") << "rtsp://127.0.0.1//live" << "rtsp://127.0.0.1//live";
        QTest::newRow("trailing dot") << "rtsp://127.0.0.1/live/." << "rtsp://127.0.0.1/live/";
    }
    void rtspUrls()
    {
        QFETCH(QString, input);
        QFETCH(QString, normalized);
        QCOMPARE(normalizeRtspUrl(input), normalized);
        // A second pass must change nothing, or a stored address would stop matching itself. For
        // refused rows this also shows that the empty string stays empty.
        QCOMPARE(normalizeRtspUrl(normalized), normalized);
        // The settings migration builds the stable key of a promoted address
        // with its own normaliser: both must give the same text.
        QCOMPARE(normalizeEndpointRtspUrl(input), normalized);
    }

    // The two ports differ so that a mix-up shows: the stream address and the key must carry
    // 18554, the system information address 18080. The values are set on env first and reach the
    // process with applyToCurrentProcess, so that call has to come before the checks.
    void cameraAddressSetting()
    {
        TestEnvironment env;
        env.set("MAVO_CAMERA_ADDRESS", "127.0.0.1");
        env.set("MAVO_CAMERA_HTTP_PORT", "18080");
        env.set("MAVO_CAMERA_RTSP_PORT", "18554");
        env.applyToCurrentProcess();
        QCOMPARE(defaultWirelessRtspUrl(), QStringLiteral("rtsp://127.0.0.1:18554/live"));
        QCOMPARE(legacyDefaultWirelessStableKey(), QStringLiteral("wireless:rtsp://127.0.0.1:18554/live"));
        QCOMPARE(wirelessSystemInfoUrl().toString(), QStringLiteral("http://127.0.0.1:18080/httpapi/system"));
    }

    void serialRules_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<int>("problem");
        QTest::newRow("trimmed ok") << " 0123 " << int(SerialNumberProblem::None);
        QTest::newRow("empty") << " " << int(SerialNumberProblem::Empty);
        // White space is reported before the digit rule, although a space is not a digit either,
        // so the user gets the more precise message.
        QTest::newRow("inner space") << "12 34" << int(SerialNumberProblem::Whitespace);
        // QChar::isDigit accepts full-width digits, so the rule has to compare against 0 to 9
        // itself.
        QTest::newRow("full-width digits") << QStringLiteral("１２３") << int(SerialNumberProblem::NotDigits);
        QTest::newRow("letters") << "12a" << int(SerialNumberProblem::NotDigits);
        QTest::newRow("10 digits") << "0123456789" << int(SerialNumberProblem::None);
        QTest::newRow("11 digits") << "01234567890" << int(SerialNumberProblem::TooLong);
    }
    void serialRules()
    {
        QFETCH(QString, serial);
        QFETCH(int, problem);
        QCOMPARE(int(serialNumberProblem(serial)), problem);
    }

    // Readers of camera replies answer with an empty string for a wrong value type, text that is
    // not JSON, or an array at the top level. Callers need no separate error path.
    void jsonReaders()
    {
        QCOMPARE(modelFromSystemJson(R"({"model":" RKA510 "})"), QStringLiteral("RKA510"));
        QCOMPARE(modelFromSystemJson(R"({"model":5})"), QString());
        QCOMPARE(modelFromSystemJson("not json"), QString());
        // An empty value under one spelling of the key does not end the search: the next spelling
        // is tried, and its percent encoding is decoded.
        QCOMPARE(ssidFromCameraJson(R"({"ssid":"","SSID":"NOLT%5FCam01"})"), QStringLiteral("NOLT_Cam01"));
        QCOMPARE(ssidFromCameraJson(R"({"WifiSsid":" NOLT_X "})"), QStringLiteral("NOLT_X"));
        QCOMPARE(ssidFromCameraJson(R"(["NOLT_Cam01"])"), QString());
    }

    // Classification works by exclusion: known webcams are filtered out and an unknown name
    // remains a candidate. A registered device stays a candidate even if its name looks like a
    // webcam.
    void deviceClassification_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("registered");
        QTest::addColumn<bool>("candidate");
        QTest::newRow("integrated webcam") << "Integrated Webcam" << false << false;
        QTest::newRow("registered webcam") << "Integrated Webcam" << true << true;
        QTest::newRow("elgato") << "Elgato Capture" << false << true;
        QTest::newRow("blackmagic") << "Blackmagic Input" << false << true;
        QTest::newRow("logitech") << "Logitech Camera" << false << false;
        QTest::newRow("realtek") << "Realtek USB2.0 Camera" << false << false;
        QTest::newRow("epiphan") << "Epiphan Capture" << false << true;
        QTest::newRow("av.io") << "AV.io Capture" << false << true;
        // The letters ov inside Movie must not count as a match that makes the device a candidate.
        QTest::newRow("ov substring") << "Movie Cam" << false << false;
        // A camera model in the name outweighs the webcam-like words after it.
        QTest::newRow("maker over webcam word") << "RKA510 USB Camera" << false << true;
        QTest::newRow("unknown") << "Some Device" << false << true;
    }
    void deviceClassification()
    {
        QFETCH(QString, name);
        QFETCH(bool, registered);
        QFETCH(bool, candidate);
        QCOMPARE(isCandidateCaptureDevice(name, registered), candidate);
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The class is declared in a
// .cpp file, which is why its moc output is included below.
QTEST_GUILESS_MAIN(TestCameraNaming)
#include "tst_cameranaming.moc"
