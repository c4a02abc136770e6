// Default Qt Quick Test runner: the program's QML modules come from the
// resources linked into this binary.
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

Q_IMPORT_QML_PLUGIN(MAVOCameraManagerPlugin)
Q_IMPORT_QML_PLUGIN(MAVOStylePlugin)

QUICK_TEST_MAIN(mavo_qml)
