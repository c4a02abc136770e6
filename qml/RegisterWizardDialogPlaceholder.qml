import QtQuick
import QtQuick.Controls.Basic

// Holds the place of the camera registration wizard until the wizard is
// part of the module: the page's register button opens it.
ThemedDialog {
    id: dialog
    objectName: "registerWizardDialog"

    width: 420
    height: 52 + 2 * 52
}
