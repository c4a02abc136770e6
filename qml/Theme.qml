pragma Singleton
import QtQuick

QtObject {
    readonly property color background: "#1f2327"
    readonly property color surface: "#272A2D"
    readonly property color surfaceRaised: "#363A3F"
    readonly property color border: "#30FFFFFF"
    readonly property color textPrimary: "#F0F6FC"
    readonly property color textSecondary: "#8B949E"
    readonly property color primary: "#00B280"
    readonly property color primaryHover: "#00C990"
    readonly property color textOnPrimary: "#FFFFFF"

    readonly property int radiusLg: 12
    readonly property int radiusPill: 16
    readonly property int spacingLg: 20
    readonly property int spacingMd: 16
    readonly property int spacingSm: 8
    readonly property int fontSizeTitle: 22
    readonly property int fontSizeBody: 16
}
