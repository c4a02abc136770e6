#include "QmlServicesProcess.h"

#include "TestDeviceProvider.h"
#include "TestEnvironment.h"

#include "shell/FontBootstrap.h"
#include "shell/FontPolicy.h"

#include <QCoreApplication>
#include <QSettings>

#include <gst/gst.h>

namespace {

// MAVO_TEST_HIDDEN_ELEMENTS names GStreamer elements (comma-separated) that
// this process must not find, as on a PC without them; removed from the
// registry before any service asks for them.
void hideElements()
{
    const QByteArray names = qgetenv("MAVO_TEST_HIDDEN_ELEMENTS");
    if (names.isEmpty())
        return;
    GstRegistry* registry = gst_registry_get();
    for (const QByteArray& name : names.split(',')) {
        GstPluginFeature* feature = gst_registry_lookup_feature(registry, name.trimmed().constData());
        if (!feature)
            continue;
        gst_registry_remove_feature(registry, feature);
        gst_object_unref(feature);
    }
}

} // namespace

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
    hideElements();
    TestDeviceProvider::registerProvider();
}

void QmlServicesProcess::stop()
{
    TestDeviceProvider::removeAllDevices();
    m_fonts.reset();
    m_env.reset();
}
