#pragma once

#include <QObject>

#include <memory>

class QQmlEngine;

namespace mavo::app {
class FontPolicy;
}

// What every Qt Quick Test runner of the program does around its engines:
// the warning guard, the font policy singleton AppFonts (declared before any
// engine imports the module, as start-up does) and the styles' import path.
class QmlTestSetup : public QObject
{
    Q_OBJECT

public:
    QmlTestSetup();
    ~QmlTestSetup() override;

public Q_SLOTS:
    void applicationAvailable();
    void qmlEngineAvailable(QQmlEngine* engine);
    void cleanupTestCase();

private:
    std::unique_ptr<mavo::app::FontPolicy> m_fonts;
};

// Runs the tst_*.qml files the command line names with the setup and folds
// the warnings seen outside the test log into the exit code.
int runQmlTests(int argc, char** argv, const char* name, QObject* setup);
