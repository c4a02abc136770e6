#include "QmlServicesProcess.h"

#include "TestDeviceProvider.h"
#include "TestEnvironment.h"

#include "shell/FontBootstrap.h"
#include "shell/FontPolicy.h"

#include <QCoreApplication>
#include <QSettings>

#include <gst/gst.h>

QmlServicesProcess::QmlServicesProcess() = default;

QmlServicesProcess::~QmlServicesProcess() = default;

void QmlServicesProcess::start()
{
    m_env = std::make_unique<TestEnvironment>();
    m_env->applyToCurrentProcessAsProgram();

    mavo::app::FontPolicy::declareQmlSingleton();
    m_fonts = std::make_unique<mavo::app::FontPolicy>(mavo::app::bootstrapResourceFonts());
    mavo::app::FontPolicy::publish(m_fonts.get());

    gst_init(nullptr, nullptr);
    TestDeviceProvider::registerProvider();
}

void QmlServicesProcess::stop()
{
    TestDeviceProvider::removeAllDevices();
    m_fonts.reset();
    m_env.reset();
}
