/*
 * Checks the Wi-Fi helper functions on fixed inputs: XML escaping, building a WLAN profile,
 * channel, BSSID and subnet texts, merging networks of the same name, and two status values. Slots
 * ending in _data fill a table, and Qt Test runs the slot of the same name once for each row. The
 * round-trip tests read the profile back through elementTexts(), so they compare what an XML
 * reader sees, while the layout tests look at the raw text.
 */
#include "WifiScanRules.h"
#include "WlanProfile.h"

#include <QTest>
#include <QXmlStreamReader>

using namespace mavo::platform;

namespace {

// Text of every element with that local name, in document order; fails the
// parse on malformed XML.
QStringList elementTexts(const QString& xml, const QString& name, bool* wellFormed)
{
    QStringList texts;
    QXmlStreamReader reader(xml);
    // atEnd() also turns true after a parse error, so malformed XML ends the loop with the texts
    // found so far.
    while (!reader.atEnd()) {
        reader.readNext();
        // readElementText() reads up to the matching end tag, so an element of the same name
        // nested inside a hit adds to its text and gives no entry of its own.
        if (reader.isStartElement() && reader.name() == name)
            texts << reader.readElementText(QXmlStreamReader::IncludeChildElements);
    }
    *wellFormed = !reader.hasError();
    return texts;
}

} // namespace

class TestWifiRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void escapeXmlReplacesEachSpecialCharacterOnce_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "NOLT_Cam01" << "NOLT_Cam01";
        QTest::newRow("amp-lt") << "A&B<C" << "A&amp;B&lt;C";
        QTest::newRow("apostrophe") << "it's" << "it&apos;s";
        QTest::newRow("all") << "&<>\"'" << "&amp;&lt;&gt;&quot;&apos;";
        // Input that looks like an entity is still plain text: its ampersand is escaped and the
        // rest stays. Escaping the ampersand after the other characters would break the rows
        // above, as it would rewrite the entities just made.
        QTest::newRow("entity-not-rewritten") << "&amp;" << "&amp;amp;";
    }
    void escapeXmlReplacesEachSpecialCharacterOnce()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(escapeXml(input), expected);
    }

    void profileRoundTripsSpecialNames_data()
    {
        QTest::addColumn<QString>("ssid");
        QTest::addColumn<QString>("passphrase");
        QTest::newRow("amp-lt") << "NOLT_A&B<C" << "pw";
        QTest::newRow("quotes") << "NOLT_\"x'y\">" << "it's \"secret\" & <more>";
        QTest::newRow("korean") << "NOLT_카메라" << "비밀번호";
    }
    void profileRoundTripsSpecialNames()
    {
        QFETCH(QString, ssid);
        QFETCH(QString, passphrase);
        const QString xml = buildWlanProfileXml(ssid, passphrase);
        bool wellFormed = false;
        // The profile carries the SSID in two name elements, so the same text is expected twice.
        QCOMPARE(elementTexts(xml, "name", &wellFormed), QStringList({ssid, ssid}));
        QVERIFY(wellFormed);
        QCOMPARE(elementTexts(xml, "keyMaterial", &wellFormed), QStringList{passphrase});
        QCOMPARE(elementTexts(xml, "authentication", &wellFormed), QStringList{"WPA2PSK"});
        QCOMPARE(elementTexts(xml, "encryption", &wellFormed), QStringList{"AES"});
    }

    void profileEscapesInBothNameElements()
    {
        const QString xml = buildWlanProfileXml("NOLT_A&B<C", "it's");
        // A reader would decode other spellings of these characters just as well, so the escaped
        // form itself is checked in the raw text.
        QCOMPARE(xml.count("<name>NOLT_A&amp;B&lt;C</name>"), 2);
        QVERIFY(xml.contains("<keyMaterial>it&apos;s</keyMaterial>"));
    }

    void blankPassphraseGivesOpenProfile()
    {
        const QString xml = buildWlanProfileXml("NOLT_Open1234", "   ");
        bool wellFormed = false;
        QCOMPARE(elementTexts(xml, "authentication", &wellFormed), QStringList{"open"});
        QVERIFY(wellFormed);
        QCOMPARE(elementTexts(xml, "encryption", &wellFormed), QStringList{"none"});
        QVERIFY(!xml.contains("sharedKey"));
        // Without a key, a line of twelve blanks remains in the profile and counts as part of its
        // layout.
        QVERIFY(xml.contains("\n            \n"));
    }

    void profileLayout()
    {
        const QString xml = buildWlanProfileXml("NOLT_Cam01234", "pw");
        QVERIFY(xml.startsWith("<?xml version=\"1.0\"?>\n<WLANProfile xmlns=\"http://www.microsoft.com/networking/WLAN/profile/v1\">\n"));
        QVERIFY(!xml.contains('\r'));
        QVERIFY(xml.contains("\n    <connectionType>ESS</connectionType>\n    <connectionMode>manual</connectionMode>\n"));
        QVERIFY(xml.contains("\n                <useOneX>false</useOneX>\n"));
        // A missing sharedKey fails here too, because indexOf() then gives -1.
        QVERIFY(xml.indexOf("</authEncryption>") < xml.indexOf("<sharedKey>"));
    }

    void channelFromFrequency_data()
    {
        QTest::addColumn<int>("mhz");
        QTest::addColumn<int>("channel");
        // The channels follow (mhz - 2407) / 5: 2437 gives 30 / 5 = 6, and 2472 gives 65 / 5 = 13.
        QTest::newRow("2412") << 2412 << 1;
        QTest::newRow("2437") << 2437 << 6;
        QTest::newRow("2472") << 2472 << 13;
        // 2484 is 77 above the base, which is no multiple of 5, and is expected to give 0 like the
        // frequencies outside the 2.4 GHz band.
        QTest::newRow("2484") << 2484 << 0;
        QTest::newRow("2407") << 2407 << 0;
        QTest::newRow("5180") << 5180 << 0;
        QTest::newRow("0") << 0 << 0;
    }
    void channelFromFrequency()
    {
        QFETCH(int, mhz);
        QFETCH(int, channel);
        QCOMPARE(wifiChannelForFrequencyMhz(mhz), channel);
    }

    void bssidFormatting()
    {
        QCOMPARE(formatBssid(QByteArray::fromHex("0a1b2c3d4e5f")), QString("0A:1B:2C:3D:4E:5F"));
        // Two bytes instead of six give an empty text, not a shortened address.
        QCOMPARE(formatBssid(QByteArray::fromHex("0a1b")), QString());
        QCOMPARE(normalizeBssidText("0a:1b:2c:3d:4e:5f"), QString("0A:1B:2C:3D:4E:5F"));
        QCOMPARE(normalizeBssidText("0a-1b-2c-3d-4e-5f"), QString("0A:1B:2C:3D:4E:5F"));
    }

    void dedupeKeepsStrongestAndFirstOfEqual()
    {
        const QList<WifiNetworkInfo> entries{
            {"NOLT_A", 40, false}, {"NOLT_A", 70, true}, {"NOLT_B", 70, true}, {"NOLT_B", 70, false},
            {"", 99, false}, {"nolt_a", 10, false}};
        const auto result = dedupeNetworksByName(entries);
        // Three remain: NOLT_A, NOLT_B and nolt_a. Names differing only in case stay apart, and
        // the entry without a name is dropped although its signal of 99 is the strongest.
        QCOMPARE(result.size(), 3);
        for (const WifiNetworkInfo& info : result) {
            if (info.ssid == "NOLT_A") {
                QCOMPARE(info.signalQuality, 70);
                // The weaker NOLT_A entry has false here, so this shows that the stronger entry
                // was kept whole, not just its signal.
                QVERIFY(info.securityEnabled);
            } else if (info.ssid == "NOLT_B") {
                QVERIFY(info.securityEnabled); // the first of two equal ones stays
            } else {
                QCOMPARE(info.ssid, QString("nolt_a"));
            }
        }
    }

    void cameraSubnetPrefixFromAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("prefix");
        // The prefix keeps its last dot; anything but a dotted IPv4 address gives an empty one.
        QTest::newRow("camera") << "192.168.4.1" << "192.168.4.";
        QTest::newRow("loopback") << "127.0.0.1" << "127.0.0.";
        QTest::newRow("hostname") << "camera.local" << "";
        QTest::newRow("ipv6") << "::1" << "";
        QTest::newRow("empty") << "" << "";
    }
    void cameraSubnetPrefixFromAddress()
    {
        QFETCH(QString, address);
        QFETCH(QString, prefix);
        QCOMPARE(cameraSubnetPrefix(address), prefix);
    }

    void statusShapes()
    {
        const WifiStatus unreadable = wifiStatusUnreadable();
        QVERIFY(!unreadable.connected && !unreadable.statusKnown && unreadable.radioOn);
        const WifiStatus idle = wifiStatusNotConnected();
        // Among these three fields, only statusKnown tells an idle adapter from an unreadable one.
        QVERIFY(!idle.connected && idle.statusKnown && idle.radioOn);
    }
};

QTEST_GUILESS_MAIN(TestWifiRules)
#include "tst_wifirules.moc"
