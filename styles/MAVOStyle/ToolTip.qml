import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls.Basic as Basic

Basic.ToolTip {
}
