// Default Qt Quick Test runner: the program's QML modules come from the
// resources linked into this binary.
#include "QmlTestSetup.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(MAVOCameraManagerPlugin)
Q_IMPORT_QML_PLUGIN(MAVOStylePlugin)

int main(int argc, char** argv)
{
    QmlTestSetup setup;
    return runQmlTests(argc, argv, "mavo_qml", &setup);
}
