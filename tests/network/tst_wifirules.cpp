/*
 * Tests the platform's pure Wi-Fi helpers, which need no network, service or event loop: profile
 * XML, channel and BSSID conversion, scan list clean-up, subnet prefixes and pass phrase masking.
 * Most cases compare a returned value with a literal. The profile is also parsed back, so that
 * both its exact text and its meaning are checked. For masking, the small printers below ask GLib
 * and Qt for the quoted form of a string, so those expectations follow the linked libraries and
 * not a hand-written copy of their rules.
 */
#include "PassphraseMasking.h"
#include "WifiScanRules.h"
#include "WlanProfile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QXmlStreamReader>

#include <glib.h>

using namespace mavo::platform;

namespace {

// Text of every element with that local name, in document order; fails the
// parse on malformed XML.
QStringList elementTexts(const QString& xml, const QString& name, bool* wellFormed)
{
    QStringList texts;
    QXmlStreamReader reader(xml);
    // atEnd() also turns true after a parse error, so malformed input ends the loop and is
    // reported through wellFormed. Texts read before the error are still returned.
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == name)
            texts << reader.readElementText(QXmlStreamReader::IncludeChildElements);
    }
    *wellFormed = !reader.hasError();
    return texts;
}

// The inside of the string as GLib's own printer writes it.
QString gvariantPrinted(const QString& text)
{
    // A new GVariant has a floating reference. Sinking it makes this function the owner, so the
    // unref below releases it. The printed text is a separate allocation and needs its own
    // g_free().
    GVariant* value = g_variant_ref_sink(g_variant_new_string(text.toUtf8().constData()));
    gchar* printed = g_variant_print(value, FALSE);
    const QString result = QString::fromUtf8(printed);
    g_free(printed);
    g_variant_unref(value);
    // Drops the quote at each end, whichever kind GLib chose: 'abc' has 5 characters, and mid(1,
    // 3) leaves abc.
    return result.mid(1, result.size() - 2);
}

// g_strescape() adds no surrounding quotes, so nothing is cut off here, unlike in the two other
// printers.
QString gstrescaped(const QString& text)
{
    gchar* escaped = g_strescape(text.toUtf8().constData(), nullptr);
    const QString result = QString::fromUtf8(escaped);
    g_free(escaped);
    return result;
}

// The inside of the string as Qt's JSON writer writes it.
QString qtJson(const QString& text)
{
    // The string is wrapped in an array to get a complete document. In compact form that is
    // ["abc"] with 7 characters, and cutting two at each end with mid(2, 3) leaves abc.
    const QString array = QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact));
    return array.mid(2, array.size() - 4);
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
        // Text that already looks like an entity is still plain text, so only its ampersand is
        // escaped. The row also catches replacing the ampersand after the other characters, which
        // would escape their entities a second time.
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
        // The name is expected twice, since the profile has a name of its own besides the one of
        // the network. The XML reader undoes the escaping, so the original text is compared.
        QCOMPARE(elementTexts(xml, "name", &wellFormed), QStringList({ssid, ssid}));
        QVERIFY(wellFormed);
        QCOMPARE(elementTexts(xml, "keyMaterial", &wellFormed), QStringList{passphrase});
        QCOMPARE(elementTexts(xml, "authentication", &wellFormed), QStringList{"WPA2PSK"});
        QCOMPARE(elementTexts(xml, "encryption", &wellFormed), QStringList{"AES"});
    }

    void profileEscapesInBothNameElements()
    {
        const QString xml = buildWlanProfileXml("NOLT_A&B<C", "it's");
        // Checks the raw text, which the round trip cannot do: parsing would accept any other
        // valid escaping as well.
        QCOMPARE(xml.count("<name>NOLT_A&amp;B&lt;C</name>"), 2);
        QVERIFY(xml.contains("<keyMaterial>it&apos;s</keyMaterial>"));
    }

    void blankPassphraseGivesOpenProfile()
    {
        // A pass phrase of blanks counts as none, so the profile must be open and must not carry a
        // key element.
        const QString xml = buildWlanProfileXml("NOLT_Open1234", "   ");
        bool wellFormed = false;
        QCOMPARE(elementTexts(xml, "authentication", &wellFormed), QStringList{"open"});
        QVERIFY(wellFormed);
        QCOMPARE(elementTexts(xml, "encryption", &wellFormed), QStringList{"none"});
        QVERIFY(!xml.contains("sharedKey"));
        // The open profile keeps a line that consists only of spaces. The check pins this layout,
        // so tidying the template would fail here.
        QVERIFY(xml.contains("\n            \n"));
    }

    void profileLayout()
    {
        const QString xml = buildWlanProfileXml("NOLT_Cam01234", "pw");
        QVERIFY(xml.startsWith("<?xml version=\"1.0\"?>\n<WLANProfile xmlns=\"http://www.microsoft.com/networking/WLAN/profile/v1\">\n"));
        QVERIFY(!xml.contains('\r'));
        QVERIFY(xml.contains("\n    <connectionType>ESS</connectionType>\n    <connectionMode>manual</connectionMode>\n"));
        QVERIFY(xml.contains("\n                <useOneX>false</useOneX>\n"));
        // The key element has to follow the authentication block. A parser that only looks for
        // names would not notice a swapped order.
        QVERIFY(xml.indexOf("</authEncryption>") < xml.indexOf("<sharedKey>"));
    }

    // The valid rows follow (mhz - 2407) / 5, so 2412 gives 1 and 2472 gives 13. Everything else
    // maps to 0, including 2407 itself, channel 14 at 2484 and the 5 GHz band.
    void channelFromFrequency_data()
    {
        QTest::addColumn<int>("mhz");
        QTest::addColumn<int>("channel");
        QTest::newRow("2412") << 2412 << 1;
        QTest::newRow("2437") << 2437 << 6;
        QTest::newRow("2472") << 2472 << 13;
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
        // Two bytes instead of six are not an address, and the result is an empty string, not a
        // partial one.
        QCOMPARE(formatBssid(QByteArray::fromHex("0a1b")), QString());
        QCOMPARE(normalizeBssidText("0a:1b:2c:3d:4e:5f"), QString("0A:1B:2C:3D:4E:5F"));
        QCOMPARE(normalizeBssidText("0a-1b-2c-3d-4e-5f"), QString("0A:1B:2C:3D:4E:5F"));
    }

    void dedupeKeepsStrongestAndFirstOfEqual()
    {
        // The six entries cover a stronger later duplicate, a tie, an empty name and a name that
        // differs only in case. The empty name is dropped despite its signal of 99, and nolt_a
        // stays apart from NOLT_A, which leaves three.
        const QList<WifiNetworkInfo> entries{
            {"NOLT_A", 40, false}, {"NOLT_A", 70, true}, {"NOLT_B", 70, true}, {"NOLT_B", 70, false},
            {"", 99, false}, {"nolt_a", 10, false}};
        const auto result = dedupeNetworksByName(entries);
        QCOMPARE(result.size(), 3);
        // Looks entries up by name, so the order of the result is left open.
        for (const WifiNetworkInfo& info : result) {
            if (info.ssid == "NOLT_A") {
                QCOMPARE(info.signalQuality, 70);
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
        // The prefix is the first three octets with the trailing dot, which keeps 127.4.4. from
        // matching an address such as 127.4.40.1. Input that is not a dotted IPv4 address gives an
        // empty prefix.
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("camera") << "127.4.4.1" << "127.4.4.";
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

    void passphraseFoundInEveryForm_data()
    {
        QTest::addColumn<QString>("passphrase");
        QTest::addColumn<QString>("quoted");
        const QString quotes = QStringLiteral("Zq7\"Pa\\ss'Wd");
        // Mixes characters that formats treat differently: newline and tab have short escapes,
        // \x01 and \x0b need a numeric one, and \x7f stays as it is in JSON but is escaped in the
        // single-quoted form.
        const QString controls = QStringLiteral("Zq7\"Pa\\ss\nWd\tX9\x01\x0b\x7fk");
        const QString nonAscii = QStringLiteral("Zq7\"\u00e9\u20ac\U0001F600\nk");
        const QString noSingleQuote = QStringLiteral("Zq7\"Pa\\ss\nk");
        QTest::newRow("literal") << quotes << quotes;
        QTest::newRow("json quotes") << quotes << QStringLiteral("Zq7\\\"Pa\\\\ss'Wd");
        QTest::newRow("json controls") << controls << QStringLiteral("Zq7\\\"Pa\\\\ss\\nWd\\tX9\\u0001\\u000b\x7f" "k");
        QTest::newRow("json controls upper hex") << controls << QStringLiteral("Zq7\\\"Pa\\\\ss\\nWd\\tX9\\u0001\\u000B\x7f" "k");
        QTest::newRow("qt json") << controls << qtJson(controls);
        QTest::newRow("qt json beyond ascii") << nonAscii << qtJson(nonAscii);
        QTest::newRow("json ascii only") << nonAscii << QStringLiteral("Zq7\\\"\\u00e9\\u20ac\\ud83d\\ude00\\nk");
        QTest::newRow("json ascii only upper hex") << nonAscii << QStringLiteral("Zq7\\\"\\u00E9\\u20AC\\uD83D\\uDE00\\nk");
        QTest::newRow("single quoted") << quotes << QStringLiteral("Zq7\"Pa\\\\ss\\'Wd");
        QTest::newRow("single quoted controls") << controls << QStringLiteral("Zq7\"Pa\\\\ss\\nWd\\tX9\\x01\\x0b\\x7fk");
        // Python's repr switches to double quotes when the text has an apostrophe and no double
        // quote, so the apostrophe stays unescaped while the control character does not.
        QTest::newRow("python repr in double quotes") << QStringLiteral("Zq7's\x01k") << QStringLiteral("Zq7's\\x01k");
        // GLib prints in single quotes unless the text contains one, so this row and the next need
        // different pass phrases to reach both styles.
        QTest::newRow("gvariant single quotes") << noSingleQuote << gvariantPrinted(noSingleQuote);
        QTest::newRow("gvariant double quotes") << quotes << gvariantPrinted(quotes);
        QTest::newRow("gvariant controls") << controls << gvariantPrinted(controls);
        QTest::newRow("gvariant beyond ascii") << nonAscii << gvariantPrinted(nonAscii);
        QTest::newRow("gvariant unprintable beyond bmp") << QStringLiteral("Zq7\U000E0001k")
                                                         << gvariantPrinted(QStringLiteral("Zq7\U000E0001k"));
        QTest::newRow("g_strescape") << controls << gstrescaped(controls);
        QTest::newRow("g_strescape beyond ascii") << nonAscii << gstrescaped(nonAscii);
    }
    void passphraseFoundInEveryForm()
    {
        QFETCH(QString, passphrase);
        QFETCH(QString, quoted);
        // Tested apart from the masking, so a failure shows whether the form is missing from the
        // list or the replacement went wrong.
        QVERIFY2(passphraseTextForms(passphrase).contains(quoted), qPrintable(quoted));
        // arg() fills both places, so the masking has to replace each occurrence and not just the
        // first.
        const QString text = QStringLiteral("802-11-wireless-security.psk: invalid value '%1' (%1)").arg(quoted);
        QCOMPARE(maskPassphrase(text, passphrase), QStringLiteral("802-11-wireless-security.psk: invalid value '***' (***)"));
    }

    void passphraseFormsEdges()
    {
        // An empty pass phrase has no forms. An empty search text would match between all
        // characters, so the message has to come back unchanged.
        QVERIFY(passphraseTextForms(QString()).isEmpty());
        QCOMPARE(maskPassphrase(QStringLiteral("no secret here"), QString()), QStringLiteral("no secret here"));
        // A plain pass phrase has no other form.
        QCOMPARE(passphraseTextForms(QStringLiteral("Zq7PlainWord")), QStringList{"Zq7PlainWord"});
        const QStringList forms = passphraseTextForms(QStringLiteral("a\"b\nc"));
        // Longer forms must come first. If a short form is contained in a longer one, replacing it
        // first would leave the rest of the longer one in the text.
        for (int i = 1; i < forms.size(); ++i)
            QVERIFY(forms.at(i - 1).size() >= forms.at(i).size());
        // A set drops duplicates, so equal sizes mean that each form is listed once.
        QCOMPARE(forms.size(), QSet<QString>(forms.cbegin(), forms.cend()).size());
    }

    void statusShapes()
    {
        const WifiStatus unreadable = wifiStatusUnreadable();
        // Both shapes report no connection and a radio that is on. Only statusKnown separates a
        // status that could not be read from a known idle state, so callers have to look at it.
        QVERIFY(!unreadable.connected && !unreadable.statusKnown && unreadable.radioOn);
        const WifiStatus idle = wifiStatusNotConnected();
        QVERIFY(!idle.connected && idle.statusKnown && idle.radioOn);
    }
};

QTEST_GUILESS_MAIN(TestWifiRules)
#include "tst_wifirules.moc"
