/*
 * Prints three GStreamer path variables as configureGstPluginPath leaves them for this program's
 * own folder, one name=value per line.
 */
#include "shell/Startup.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    mavo::app::configureGstPluginPath(QCoreApplication::applicationDirPath());
    for (const char* name : {"GST_PLUGIN_PATH", "GST_PLUGIN_PATH_1_0", "GST_PLUGIN_SYSTEM_PATH_1_0"})
        std::printf("%s=%s\n", name, qgetenv(name).constData());
    return 0;
}
