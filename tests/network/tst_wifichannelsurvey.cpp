/*
 * Checks how surveyed Wi-Fi cells become a table of channel congestion, and how the service runs a
 * survey in the background. The table tests pass cell lists straight to the static row builder.
 * The service tests give a fake adapter its cells and error code, call refresh() and read the rows
 * and error once refreshFinished has arrived. A gate in the fake adapter holds a survey open where
 * a test needs one still running.
 */
#include "FakePlatformAdapter.h"
#include "network/WifiChannelSurveyService.h"

#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <thread>

using mavo::app::WifiChannelSurveyService;
using mavo::platform::WifiBssInfo;

namespace {

// Each cell gets its own address from the channel and its index, both as two decimal digits: the
// third cell on channel 6 is 00:00:00:00:06:02. A count of 0 gives an empty list.
QList<WifiBssInfo> cellsOn(int channel, int count, const QString& ssid = QStringLiteral("Net"))
{
    QList<WifiBssInfo> cells;
    for (int i = 0; i < count; ++i)
        cells.append({channel, ssid, QStringLiteral("00:00:00:00:%1:%2").arg(channel, 2, 10, QChar('0')).arg(i, 2, 10, QChar('0'))});
    return cells;
}

QVariantMap rowFor(const QVariantList& rows, int channel)
{
    // Rows start at channel 1, so channel 6 is at index 5. An index outside the list gives an
    // empty map, and the comparison then fails instead of the process crashing.
    return rows.value(channel - 1).toMap();
}

// Adding up all rows shows whether a cell was counted on a channel where it does not belong.
int totalAps(const QVariantList& rows)
{
    int total = 0;
    for (const QVariant& row : rows)
        total += row.toMap().value("apCount").toInt();
    return total;
}

// Runs one refresh to its end and returns refreshFinished's argument.
bool refreshAndWait(WifiChannelSurveyService& service)
{
    // The spy must exist before refresh(), because without an adapter the service finishes inside
    // that call.
    QSignalSpy finished(&service, &WifiChannelSurveyService::refreshFinished);
    service.refresh();
    // Waits only if the signal has not come yet, since wait() looks for a further one. Running out
    // of the 10 seconds returns false, just like a failed refresh.
    if (finished.isEmpty() && !finished.wait(10000))
        return false;
    return finished.constFirst().constFirst().toBool();
}

} // namespace

class TestWifiChannelSurvey : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowsForMixedFrequencies()
    {
        // Three cells at 2437 MHz, one at 5180 and one at 2484 (both channel 0).
        QList<WifiBssInfo> cells = cellsOn(6, 3);
        cells.append({0, "Five", "AA:00:00:00:00:01"});
        cells.append({0, "Fourteen", "AA:00:00:00:00:02"});
        const QVariantList rows = WifiChannelSurveyService::buildChannelSurveyRows(cells);
        // There is a row for each of the channels 1 to 11, including those without a cell.
        QCOMPARE(rows.size(), 11);
        const QVariantMap six = rowFor(rows, 6);
        QCOMPARE(six.value("channel").toInt(), 6);
        QCOMPARE(six.value("apCount").toInt(), 3);
        QCOMPARE(six.value("score").toInt(), 2);
        QCOMPARE(six.value("level").toString(), QString("low"));
        QCOMPARE(six.value("levelColor").toString(), QString("#65b950"));
        // Five cells went in and three are counted: the two with channel 0 appear in no row.
        QCOMPARE(totalAps(rows), 3);
    }

    void scoreByCount_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("score");
        QTest::addColumn<QString>("level");
        // The rows sit around the steps of the scale: 2 to 3 cells raises the score from 1 to 2, 5
        // to 6 from 2 to 3, and 11 to 12 from 4 to 5. Scores 0 and 1 share one level, and 40 cells
        // still score 5.
        QTest::newRow("0") << 0 << 0 << "veryLow";
        QTest::newRow("1") << 1 << 1 << "veryLow";
        QTest::newRow("2") << 2 << 1 << "veryLow";
        QTest::newRow("3") << 3 << 2 << "low";
        QTest::newRow("5") << 5 << 2 << "low";
        QTest::newRow("6") << 6 << 3 << "medium";
        QTest::newRow("11") << 11 << 4 << "high";
        QTest::newRow("12") << 12 << 5 << "veryHigh";
        QTest::newRow("40") << 40 << 5 << "veryHigh";
    }
    void scoreByCount()
    {
        QFETCH(int, count);
        QFETCH(int, score);
        QFETCH(QString, level);
        const QVariantMap row = rowFor(WifiChannelSurveyService::buildChannelSurveyRows(cellsOn(3, count)), 3);
        QCOMPARE(row.value("score").toInt(), score);
        QCOMPARE(row.value("level").toString(), level);
        QCOMPARE(row.value("levelColor").toString(), WifiChannelSurveyService::levelColorFor(level));
    }

    void namesCountedAndSortedWithoutCase()
    {
        // Six cells are counted, but the names cover only five: the blank one adds to apCount and
        // is not listed. The count in brackets appears only for a repeated name. The underscore
        // sorts before "Alpha" because letter case is ignored: it comes before a small a, though
        // after a capital A.
        QList<WifiBssInfo> cells = cellsOn(6, 3, "zeta");
        cells.append({6, "Alpha", "AA:00:00:00:00:09"});
        cells.append({6, "   ", "AA:00:00:00:00:0A"});
        cells.append({6, "__WIFI_HIDDEN_SSID__", "AA:00:00:00:00:0B"});
        const QVariantMap row = rowFor(WifiChannelSurveyService::buildChannelSurveyRows(cells), 6);
        QCOMPARE(row.value("apCount").toInt(), 6);
        QCOMPARE(row.value("ssids").toStringList(), QStringList({"__WIFI_HIDDEN_SSID__", "Alpha", "zeta (3)"}));
        QCOMPARE(row.value("ssidText").toString(), QString("__WIFI_HIDDEN_SSID__\nAlpha\nzeta (3)"));
    }

    void channelsOutsideOneToElevenIgnored()
    {
        // Seven cells in all, on channels 13, 12 and 0, and none of them may be counted.
        QList<WifiBssInfo> cells = cellsOn(13, 4);
        cells += cellsOn(12, 1);
        cells += cellsOn(0, 2);
        QCOMPARE(totalAps(WifiChannelSurveyService::buildChannelSurveyRows(cells)), 0);
    }

    void levelColors()
    {
        QCOMPARE(WifiChannelSurveyService::levelColorFor("veryLow"), QString("#00B280"));
        QCOMPARE(WifiChannelSurveyService::levelColorFor("medium"), QString("#d6a100"));
        QCOMPARE(WifiChannelSurveyService::levelColorFor("high"), QString("#f27a1a"));
        // Level names are case-sensitive: "Low" gets the fallback colour and not the #65b950 that
        // belongs to "low".
        QCOMPARE(WifiChannelSurveyService::levelColorFor("Low"), QString("#e5484d"));
    }

    void withoutAdapterReportsUnsupported()
    {
        WifiChannelSurveyService service;
        QSignalSpy refreshing(&service, &WifiChannelSurveyService::refreshingChanged);
        QSignalSpy rows(&service, &WifiChannelSurveyService::rowsChanged);
        QSignalSpy finished(&service, &WifiChannelSurveyService::refreshFinished);
        // Without an adapter the refresh ends before this call returns, so the spies are read with
        // no waiting. The refreshing state never changes, but the rows are still announced once
        // and the table has its 11 rows.
        service.refresh();
        QCOMPARE(service.errorCode(), QString("unsupported"));
        QCOMPARE(service.errorMessage(), QString("이 환경에서는 Wi-Fi 채널 혼잡도 조회를 지원하지 않습니다."));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.constFirst().constFirst().toBool(), false);
        QCOMPARE(refreshing.size(), 0);
        QCOMPARE(service.rows().size(), 11);
    }

    void secondRefreshWhileRunningIsDropped()
    {
        FakePlatformAdapter adapter;
        adapter.setCells(cellsOn(1, 2));
        // The gate keeps the first survey running, so the second refresh() is certain to overlap
        // it.
        adapter.setGated(FakePlatformAdapter::Survey, true);
        WifiChannelSurveyService service;
        service.setPlatformAdapter(&adapter);
        QSignalSpy finished(&service, &WifiChannelSurveyService::refreshFinished);
        service.refresh();
        QVERIFY(service.refreshing());
        service.refresh();
        // Two surveys are let through, so a second one that had been queued by mistake would run
        // and be counted instead of staying stuck at the gate.
        adapter.release(FakePlatformAdapter::Survey, 2);
        QVERIFY(finished.wait(10000));
        // Gives a stray second refreshFinished time to arrive before the signals are counted.
        QTest::qWait(100);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(adapter.surveyCalls.load(), 1);
        QVERIFY(!service.refreshing());
        QCOMPARE(finished.constFirst().constFirst().toBool(), true);
    }

    void failedSurveyKeepsEarlierRows()
    {
        FakePlatformAdapter adapter;
        WifiChannelSurveyService service;
        service.setPlatformAdapter(&adapter);
        adapter.setCells(cellsOn(4, 8));
        QVERIFY(refreshAndWait(service));
        QCOMPARE(rowFor(service.rows(), 4).value("apCount").toInt(), 8);

        // No cells and an error code: the refresh fails and reports the error, but the eight cells
        // found before stay in the table.
        adapter.setCells({}, "permission");
        QVERIFY(!refreshAndWait(service));
        QCOMPARE(rowFor(service.rows(), 4).value("apCount").toInt(), 8);
        QCOMPARE(service.errorCode(), QString("permission"));
        QVERIFY(service.errorMessage().startsWith("위치/장치 권한이 없어"));
    }

    void usefulResultDropsItsErrorText()
    {
        FakePlatformAdapter adapter;
        WifiChannelSurveyService service;
        service.setPlatformAdapter(&adapter);
        // Cells arrive together with an error code. One usable cell is enough for success, and the
        // code is then dropped.
        adapter.setCells(cellsOn(2, 1), "failed");
        QVERIFY(refreshAndWait(service));
        QVERIFY(service.errorCode().isEmpty());
        QVERIFY(service.errorMessage().isEmpty());
    }

    void errorCodesMapToMessages_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty-list") << "empty" << "로컬 PC에서 Wi-Fi 채널 스캔 결과를 찾을 수 없습니다.";
        QTest::newRow("timeout") << "timeout" << "로컬 Wi-Fi 채널 조회가 시간 초과되었습니다.";
        QTest::newRow("failed") << "failed" << "로컬 Wi-Fi 채널 조회에 실패했습니다.";
        // Only exact codes have their own message. A full sentence, like a code in another letter
        // case, gets the general failure text, while errorCode() still returns what the adapter
        // delivered.
        QTest::newRow("sentence") << "사용 가능한 Wi-Fi 어댑터가 없습니다." << "로컬 Wi-Fi 채널 조회에 실패했습니다.";
        QTest::newRow("case") << "Permission" << "로컬 Wi-Fi 채널 조회에 실패했습니다.";
    }
    void errorCodesMapToMessages()
    {
        QFETCH(QString, code);
        QFETCH(QString, message);
        FakePlatformAdapter adapter;
        adapter.setCells({}, code);
        WifiChannelSurveyService service;
        service.setPlatformAdapter(&adapter);
        QVERIFY(!refreshAndWait(service));
        QCOMPARE(service.errorCode(), code);
        QCOMPARE(service.errorMessage(), message);
    }

    void outOfBandOnlyKeepsTableAndSucceeds()
    {
        FakePlatformAdapter adapter;
        WifiChannelSurveyService service;
        service.setPlatformAdapter(&adapter);
        adapter.setCells(cellsOn(9, 3));
        QVERIFY(refreshAndWait(service));
        // The survey found cells, but none on channels 1 to 11. That counts as success without an
        // error, and the earlier table stays instead of being overwritten with zeros.
        adapter.setCells(cellsOn(13, 2));
        QVERIFY(refreshAndWait(service));
        QCOMPARE(rowFor(service.rows(), 9).value("apCount").toInt(), 3);
        QVERIFY(service.errorCode().isEmpty());
    }

    void destructionWaitsForRunningSurvey()
    {
        // Declared outside the inner block so that the adapter outlives the service whose survey
        // thread uses it.
        FakePlatformAdapter adapter;
        adapter.setGated(FakePlatformAdapter::Survey, true);
        std::thread releaser;
        {
            WifiChannelSurveyService service;
            service.setPlatformAdapter(&adapter);
            service.refresh();
            // The survey has to be inside the adapter before the block ends; otherwise the
            // destructor might find nothing running to wait for.
            QTRY_COMPARE(adapter.surveyCalls.load(), 1);
            // The destructor blocks this thread, so the release comes from another one.
            releaser = std::thread([&adapter] {
                // Leaves the main thread time to enter the destructor, so that it really has to
                // wait for the survey.
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                adapter.release(FakePlatformAdapter::Survey);
            });
        }
        // A std::thread that is still joinable when destroyed ends the process, so it is joined
        // before the test returns.
        releaser.join();
        // The survey thread has let go of the adapter before the service was gone.
        QCOMPARE(adapter.surveyCalls.load(), 1);
    }
};

QTEST_GUILESS_MAIN(TestWifiChannelSurvey)
#include "tst_wifichannelsurvey.moc"
