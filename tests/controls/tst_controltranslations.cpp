// The shared controls' own texts in each catalogue, as QML shows them.
#include "settings/LocalSettingsStore.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>
#include <QTranslator>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

// Both modules are linked in statically, so these lines pull their plugins into the test. Without
// them the imports in the documents below would find no module.
Q_IMPORT_QML_PLUGIN(MAVOCameraManagerPlugin)
Q_IMPORT_QML_PLUGIN(MAVOStylePlugin)

class tst_ControlTranslations : public QObject
{
    Q_OBJECT

private:
    // Builds the document afresh, reads one property and destroys the object again. A document
    // that fails to load gives an invalid QVariant, whose toString() is empty, so the comparison
    // fails with the reason already in the log.
    static QVariant propertyOf(QQmlEngine& engine, const QByteArray& document, const char* property)
    {
        QQmlComponent component(&engine);
        component.setData(document, QUrl(QStringLiteral("qrc:/tst_controltranslations.qml")));
        std::unique_ptr<QObject> object(component.create());
        if (!object) {
            qWarning().noquote() << component.errorString();
            return {};
        }
        return object->property(property);
    }

private Q_SLOTS:
    void texts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("wireless");
        QTest::addColumn<QString>("wired");
        QTest::addColumn<QString>("close");
        QTest::newRow("ko") << "ko" << QStringLiteral("무선") << QStringLiteral("유선") << QStringLiteral("닫기");
        QTest::newRow("en") << "en" << QStringLiteral("Wireless") << QStringLiteral("Wired") << QStringLiteral("Close");
        QTest::newRow("ja") << "ja" << QStringLiteral("無線") << QStringLiteral("有線") << QStringLiteral("閉じる");
    }

    void texts()
    {
        QFETCH(QString, language);
        QFETCH(QString, wireless);
        QFETCH(QString, wired);
        QFETCH(QString, close);

        QTranslator translator;
        // The catalogue comes before the engine because texts are translated when an object is
        // created, and nothing here translates them again later.
        QVERIFY(mavo::app::loadAppTranslation(&translator, language));
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        engine.addImportPath(QStringLiteral(":/styles"));
        QCOMPARE(propertyOf(engine, "import MAVOCameraManager\nConnectionTypeBadge { connectionType: \"wireless\" }",
                            "accessibleLabel").toString(),
                 wireless);
        // With connectionType left unset the badge has to read as wired.
        QCOMPARE(propertyOf(engine, "import MAVOCameraManager\nConnectionTypeBadge {}", "accessibleLabel").toString(),
                 wired);
        QCOMPARE(propertyOf(engine, "import MAVOCameraManager\nCloseIconButton {}", "accessibleName").toString(),
                 close);
        // The rows share one application, so a translator left installed would reach the next
        // language. When a comparison fails and returns early, the QTranslator destructor removes
        // it instead.
        QCoreApplication::removeTranslator(&translator);
    }
};

QTEST_MAIN(tst_ControlTranslations)
#include "tst_controltranslations.moc"
