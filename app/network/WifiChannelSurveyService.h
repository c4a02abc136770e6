#pragma once

#include "PlatformAdapter.h"

#include <QFutureWatcher>
#include <QObject>
#include <QPair>
#include <QVariantList>

class QThreadPool;

namespace mavo::app {

// How crowded the local 2.4 GHz channels 1 to 11 are, for choosing a
// wireless camera's channel. The survey itself blocks for seconds, so it runs
// on the service's own one-thread pool; all state lives on the GUI thread.
class WifiChannelSurveyService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY rowsChanged)
    Q_PROPERTY(QString errorCode READ errorCode NOTIFY rowsChanged)

public:
    using SurveyResult = QPair<QList<mavo::platform::WifiBssInfo>, QString>;

    explicit WifiChannelSurveyService(QObject* parent = nullptr);
    ~WifiChannelSurveyService() override;

    // Not owned; may be null. A running survey keeps the adapter it started with.
    void setPlatformAdapter(mavo::platform::PlatformAdapter* adapter);

    bool refreshing() const { return m_refreshing; }
    QVariantList rows() const { return m_rows; }
    QString errorMessage() const { return m_errorMessage; }
    QString errorCode() const { return m_errorCode; }

    // Starts a survey unless one is running (a request meanwhile is dropped).
    Q_INVOKABLE void refresh();

    // Eleven rows, channels 1 to 11, from the cells heard.
    static QVariantList buildChannelSurveyRows(const QList<mavo::platform::WifiBssInfo>& cells);
    static int congestionScore(int apCount);
    static QString levelForScore(int score);
    static QString levelColorFor(const QString& level);
    static QString surveyErrorMessage(const QString& code);

Q_SIGNALS:
    void refreshingChanged();
    void rowsChanged();
    void refreshFinished(bool ok);

private:
    void onSurveyFinished();
    void applySurveyResult(const QList<mavo::platform::WifiBssInfo>& cells, const QString& error);

    mavo::platform::PlatformAdapter* m_adapter = nullptr;
    QThreadPool* m_pool = nullptr;
    QFutureWatcher<SurveyResult>* m_watcher = nullptr;
    bool m_refreshing = false;
    QVariantList m_rows;
    QString m_errorCode;
    QString m_errorMessage;
};

} // namespace mavo::app
