/*
 * Surveys the access points around the PC and turns them into a table of congestion per channel,
 * one row for each of the channels 1 to 11. refresh runs the adapter's blocking call on a worker
 * thread; the watcher's finished signal brings the result back to onSurveyFinished, and
 * applySurveyResult builds the rows and settles the error. The members are read and written
 * outside the worker, so they need no lock. A survey ends with refreshFinished, after the rows and
 * the refreshing flag are up to date.
 */
#include "network/WifiChannelSurveyService.h"

#include <QCoreApplication>
#include <QMap>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace mavo::app {
namespace {

constexpr int kFirstChannel = 1;
constexpr int kLastChannel = 11;

// Reads the "apCount" key written by buildChannelSurveyRows, so the two must change together.
bool rowsHaveAccessPoints(const QVariantList& rows)
{
    return std::any_of(rows.cbegin(), rows.cend(), [](const QVariant& row) {
        return row.toMap().value(QStringLiteral("apCount")).toInt() > 0;
    });
}

} // namespace

// The table starts with eleven rows of zero access points, so it is never without rows, even
// before the first survey.
WifiChannelSurveyService::WifiChannelSurveyService(QObject* parent)
    : QObject(parent)
    , m_pool(new QThreadPool(this))
    , m_watcher(new QFutureWatcher<SurveyResult>(this))
    , m_rows(buildChannelSurveyRows({}))
{
    // One thread of its own: surveys cannot overlap, and a slow one does not occupy the global
    // pool.
    m_pool->setMaxThreadCount(1);
    connect(m_watcher, &QFutureWatcherBase::finished, this, &WifiChannelSurveyService::onSurveyFinished);
}

WifiChannelSurveyService::~WifiChannelSurveyService()
{
    // The adapter call cannot be interrupted; wait for it so that it never
    // outlives the adapter, which start-up deletes after this service.
    m_watcher->disconnect(this);
    // The disconnect above comes first, so that a survey ending during this wait no longer calls
    // into an object being destroyed.
    if (m_watcher->isRunning()) {
        m_watcher->cancel();
        m_watcher->waitForFinished();
    }
    m_pool->waitForDone(3000);
}

void WifiChannelSurveyService::setPlatformAdapter(mavo::platform::PlatformAdapter* adapter)
{
    m_adapter = adapter;
}

void WifiChannelSurveyService::refresh()
{
    // A call during a survey is dropped, not queued, and gets no refreshFinished of its own.
    if (m_refreshing)
        return;
    // Ends at once with the "unsupported" error; the rows stay as they were and the refreshing
    // flag does not change.
    if (!m_adapter) {
        m_errorCode = QStringLiteral("unsupported");
        m_errorMessage = surveyErrorMessage(m_errorCode);
        Q_EMIT rowsChanged();
        Q_EMIT refreshFinished(false);
        return;
    }
    m_refreshing = true;
    Q_EMIT refreshingChanged();
    // The worker captures this copy instead of `this`, so it touches no member, and a
    // setPlatformAdapter during a survey takes effect with the next one.
    mavo::platform::PlatformAdapter* adapter = m_adapter;
    m_watcher->setFuture(QtConcurrent::run(m_pool, [adapter]() {
        QString error;
        QList<mavo::platform::WifiBssInfo> cells = adapter->surveyWifiBss(&error);
        return SurveyResult(cells, error);
    }));
}

void WifiChannelSurveyService::onSurveyFinished()
{
    if (!m_watcher->isCanceled()) {
        const SurveyResult result = m_watcher->result();
        applySurveyResult(result.first, result.second);
    }
    // The flag falls before refreshFinished, so a slot of that signal can call refresh again
    // without being turned away.
    if (m_refreshing) {
        m_refreshing = false;
        Q_EMIT refreshingChanged();
    }
    Q_EMIT refreshFinished(m_errorCode.isEmpty());
}

void WifiChannelSurveyService::applySurveyResult(const QList<mavo::platform::WifiBssInfo>& cells,
                                                 const QString& error)
{
    // Access points outside channels 1 to 11 are left out of the rows, so a survey that found only
    // those counts as having heard nothing.
    const QVariantList fresh = buildChannelSurveyRows(cells);
    m_errorCode = error.trimmed();
    const bool freshHasAps = rowsHaveAccessPoints(fresh);
    // A survey that heard nothing keeps an earlier useful table on screen.
    if (freshHasAps || !rowsHaveAccessPoints(m_rows))
        m_rows = fresh;
    m_errorMessage = surveyErrorMessage(m_errorCode);
    // Usable rows outweigh an error: a "timeout" that still delivered three access points on
    // channel 6 shows them, and refreshFinished reports success.
    if (freshHasAps) {
        m_errorCode.clear();
        m_errorMessage.clear();
    }
    Q_EMIT rowsChanged();
}

QVariantList WifiChannelSurveyService::buildChannelSurveyRows(const QList<mavo::platform::WifiBssInfo>& cells)
{
    QMap<int, int> apCounts;
    // Repeats of a name on one channel raise its count instead of adding an entry.
    QMap<int, QMap<QString, int>> namesByChannel;
    for (const mavo::platform::WifiBssInfo& cell : cells) {
        if (cell.channel < kFirstChannel || cell.channel > kLastChannel)
            continue;
        // Counted before the name is looked at, so a network that hides its name still adds to the
        // congestion.
        ++apCounts[cell.channel];
        const QString name = cell.ssid.trimmed();
        if (!name.isEmpty())
            ++namesByChannel[cell.channel][name];
    }

    QVariantList rows;
    for (int channel = kFirstChannel; channel <= kLastChannel; ++channel) {
        const int apCount = apCounts.value(channel);
        const int score = congestionScore(apCount);
        const QString level = levelForScore(score);
        QStringList ssids;
        const QMap<QString, int> names = namesByChannel.value(channel);
        for (auto it = names.cbegin(); it != names.cend(); ++it)
            ssids << (it.value() >= 2 ? QStringLiteral("%1 (%2)").arg(it.key()).arg(it.value()) : it.key());
        // Ignores case first and falls back to the exact comparison, so "Cam" and "cam" have a
        // fixed order between surveys.
        std::sort(ssids.begin(), ssids.end(), [](const QString& a, const QString& b) {
            const int folded = QString::compare(a, b, Qt::CaseInsensitive);
            return folded != 0 ? folded < 0 : a < b;
        });
        rows.append(QVariantMap{{QStringLiteral("channel"), channel},
                                {QStringLiteral("apCount"), apCount},
                                {QStringLiteral("score"), score},
                                {QStringLiteral("level"), level},
                                {QStringLiteral("levelColor"), levelColorFor(level)},
                                {QStringLiteral("ssids"), ssids},
                                {QStringLiteral("ssidText"), ssids.join(QLatin1Char('\n'))}});
    }
    return rows;
}

int WifiChannelSurveyService::congestionScore(int apCount)
{
    if (apCount <= 0)
        return 0;
    // This is (apCount + 1) / 3 rounded up, the + 2 doing the rounding, with a ceiling of 5. So 1
    // or 2 access points give 1, 3 to 5 give 2, 6 to 8 give 3, 9 to 11 give 4, and 12 or more give
    // 5.
    return std::clamp((apCount + 1 + 2) / 3, 1, 5);
}

// Scores 0 and 1 share a level, so an empty channel and one with two access points look the same;
// 5 falls to the default.
QString WifiChannelSurveyService::levelForScore(int score)
{
    switch (score) {
    case 0:
    case 1:
        return QStringLiteral("veryLow");
    case 2:
        return QStringLiteral("low");
    case 3:
        return QStringLiteral("medium");
    case 4:
        return QStringLiteral("high");
    default:
        return QStringLiteral("veryHigh");
    }
}

// The names must match those of levelForScore, because one that is not listed gets the "veryHigh"
// colour.
QString WifiChannelSurveyService::levelColorFor(const QString& level)
{
    if (level == QLatin1String("veryLow"))
        return QStringLiteral("#00B280");
    if (level == QLatin1String("low"))
        return QStringLiteral("#65b950");
    if (level == QLatin1String("medium"))
        return QStringLiteral("#d6a100");
    if (level == QLatin1String("high"))
        return QStringLiteral("#f27a1a");
    return QStringLiteral("#e5484d");
}

// An unknown code keeps the general failure text. The result is in the language active at the
// call, and the lookup needs the same "QObject" context the literals are marked with.
QString WifiChannelSurveyService::surveyErrorMessage(const QString& code)
{
    if (code.isEmpty())
        return {};
    const char* source = QT_TRANSLATE_NOOP("QObject", "로컬 Wi-Fi 채널 조회에 실패했습니다.");
    if (code == QLatin1String("permission"))
        source = QT_TRANSLATE_NOOP("QObject", "위치/장치 권한이 없어 로컬 Wi-Fi 채널을 조회할 수 없습니다. "
                                              "시스템 설정에서 권한을 허용한 뒤 다시 조회하세요.");
    else if (code == QLatin1String("timeout"))
        source = QT_TRANSLATE_NOOP("QObject", "로컬 Wi-Fi 채널 조회가 시간 초과되었습니다.");
    else if (code == QLatin1String("empty"))
        source = QT_TRANSLATE_NOOP("QObject", "로컬 PC에서 Wi-Fi 채널 스캔 결과를 찾을 수 없습니다.");
    else if (code == QLatin1String("unsupported"))
        source = QT_TRANSLATE_NOOP("QObject", "이 환경에서는 Wi-Fi 채널 혼잡도 조회를 지원하지 않습니다.");
    return QCoreApplication::translate("QObject", source);
}

} // namespace mavo::app
