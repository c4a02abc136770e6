#pragma once

#include <memory>

class TestEnvironment;

namespace mavo::app {
class FontPolicy;
}

// What a Qt Quick Test runner on the real services prepares in its process
// before the first engine: an isolated home and settings folder, the
// program's organisation and settings format, the fonts and AppFonts, and
// GStreamer with the in-process test device provider, without the elements
// that MAVO_TEST_HIDDEN_ELEMENTS names.
class QmlServicesProcess
{
public:
    QmlServicesProcess();
    ~QmlServicesProcess();

    void start();
    // Unplugs the test cameras and gives up the fonts and the home.
    void stop();

private:
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<mavo::app::FontPolicy> m_fonts;
};
