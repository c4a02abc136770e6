/*
 * Prepares the font singleton and import path for test engines, then lets the warning guard decide
 * the final exit code.
 */
#include "QmlTestSetup.h"

#include "QmlWarningGuard.h"
#include "shell/FontBootstrap.h"
#include "shell/FontPolicy.h"

#include <QQmlEngine>
#include <QtQuickTest/quicktest.h>

QmlTestSetup::QmlTestSetup() = default;

QmlTestSetup::~QmlTestSetup()
{
    // Members are destroyed after this body, so the published pointer is withdrawn while the font
    // policy still exists.
    mavo::app::FontPolicy::publish(nullptr);
}

void QmlTestSetup::applicationAvailable()
{
    QmlWarningGuard::install();
    // A module is closed to new types once an engine imported it.
    mavo::app::FontPolicy::declareQmlSingleton();
    m_fonts = std::make_unique<mavo::app::FontPolicy>(mavo::app::bootstrapResourceFonts());
    mavo::app::FontPolicy::publish(m_fonts.get());
}

void QmlTestSetup::qmlEngineAvailable(QQmlEngine* engine)
{
    engine->addImportPath(QStringLiteral(":/styles"));
}

void QmlTestSetup::cleanupTestCase()
{
}

int runQmlTests(int argc, char** argv, const char* name, QObject* setup)
{
    // Returns only after all test files ran, so the guard's collected warnings are complete.
    const int result = quick_test_main_with_setup(argc, argv, name, nullptr, setup);
    return QmlWarningGuard::finish(result);
}
