#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariantList>

#include <memory>

class ContextMarkTranslator;
class QQmlEngine;

// What the Qt Quick tests of the main page and its dialogs look at outside
// QML: the URLs the desktop services were asked to open (a "file" URL
// handler stands in for the file manager), the log lines written while a
// capture runs, and the persisted settings; and what they change there: test
// cameras, environment variables the services read at run time, stored
// settings that only a hardware peer would otherwise write.
class MainPageProbe : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList openedUrls READ openedUrls NOTIFY openedUrlsChanged)

public:
    explicit MainPageProbe(QObject* parent = nullptr);
    ~MainPageProbe() override;

    QVariantList openedUrls() const { return m_openedUrls; }

    Q_INVOKABLE void clearOpenedUrls();
    Q_INVOKABLE void startLogCapture();
    Q_INVOKABLE int countLogLines(const QString& fragment) const;
    Q_INVOKABLE QVariant iniValue(const QString& key) const;
    Q_INVOKABLE QVariant settingsJsonValue(const QString& key) const;
    Q_INVOKABLE QString homePath() const;
    Q_INVOKABLE QString moviesPath() const;
    Q_INVOKABLE bool folderExists(const QString& path) const;
    Q_INVOKABLE bool makeFolder(const QString& path) const;
    Q_INVOKABLE QStringList filesBelow(const QString& folder, const QString& suffix) const;
    // Test cameras of the in-process device provider: "name|path" entries
    // separated by ";", as MAVO_TEST_CAMERAS takes them.
    Q_INVOKABLE int plugTestCameras(const QString& configs);
    Q_INVOKABLE void unplugTestCameras();
    // A variable that a service reads each time it needs it, such as
    // MAVO_RECORDING_DISK_LOW; an empty value removes it.
    Q_INVOKABLE void setEnvironmentValue(const QString& name, const QString& value);
    // The image settings last sent to a wired camera, as the camera settings
    // service stores them after a write over the camera's settings port.
    Q_INVOKABLE bool storeWiredImageSettings(QObject* settingsStore, const QString& registeredCameraId,
                                             const QVariantMap& settings);

    // Every text of the translation context now reads "[context] source",
    // above whatever catalogue the language installed, until cleared; the
    // engine is retranslated at once.
    Q_INVOKABLE void markTextsOfContext(const QString& context);
    Q_INVOKABLE void clearTextMarks();

    void setEngine(QQmlEngine* engine) { m_engine = engine; }
    void appendLogLine(const QString& line);

public Q_SLOTS:
    void open(const QUrl& url);

Q_SIGNALS:
    void openedUrlsChanged();

private:
    QVariantList m_openedUrls;
    QStringList m_logLines;
    bool m_capturing = false;
    QQmlEngine* m_engine = nullptr;
    std::unique_ptr<ContextMarkTranslator> m_marks;
};
