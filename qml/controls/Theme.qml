pragma Singleton
import QtQuick

// The look of every screen: colours, sizes, radii, type sizes and three pure
// helpers. Derived tokens are bindings on other tokens so a change of a base
// value carries over.
QtObject {
    // Surfaces and borders
    readonly property color background: "#1f2327"
    readonly property color surface: "#272A2D"
    readonly property color surfaceRaised: "#363A3F"
    readonly property color surfaceSunken: "#1f2327"
    readonly property color border: "#30FFFFFF"
    readonly property color borderSubtle: "#30FFFFFF"
    readonly property color borderFrosted: "#30FFFFFF"
    readonly property color slotBorder: "#272A2D"

    // Tile chrome
    readonly property int tileBandTop: 36
    readonly property int tileBandBottom: 40
    readonly property int tileChipHeight: 36
    readonly property int tileFabSize: 40
    readonly property real cameraViewZoomMin: 1.0
    readonly property real cameraViewZoomMax: 2.0
    readonly property real cameraViewZoomStep: 0.25

    // Shared bottom control row
    readonly property int bottomControlInset: spacingSm
    readonly property int bottomControlRowHeight: tileBandBottom

    // Application chrome and primary action
    readonly property color primary: "#00B280"
    readonly property color primaryHover: "#00C990"

    // Status
    readonly property color success: "#00B280"
    readonly property color danger: "#E5484D"
    readonly property color dangerMuted: "#FF9592"
    readonly property color dangerText: "#FF6F6F"
    readonly property color warningText: "#FFD4D2"

    // Text
    readonly property color textPrimary: "#F0F6FC"
    readonly property color textSecondary: "#8B949E"
    readonly property color textOnPrimary: "#FFFFFF"
    readonly property color textMutedOverlay: "#B3FFFFFF"
    readonly property color disabled: "#6E7681"
    readonly property color controlDisabledText: "#515861"
    readonly property color controlDisabledBackground: surfaceSunken
    readonly property color controlDisabledBorder: "#383C42"

    // Overlays and chips; the scrim is 70 % black because 50 % vanished on the
    // header bar's charcoal.
    readonly property color overlayScrim: "#B3000000"
    readonly property color overlayScrimHeavy: "#8000002F"
    readonly property color overlayVideo: "#3800002F"
    readonly property color chipBackground: "#3800002F"

    // Typography (pixel sizes)
    readonly property int fontSizeCaption: 14
    readonly property int fontSizeBody: 16
    readonly property int fontSizeLabel: 18
    readonly property int fontSizeTitle: 22

    // Radii
    readonly property int radiusSm: 4
    readonly property int radiusMd: 8
    readonly property int radiusLg: 12
    readonly property int radiusPill: 16

    // Spacing
    readonly property int spacingXs: 4
    readonly property int spacingSm: 8
    readonly property int spacingMd: 16
    readonly property int spacingLg: 20

    // Settings drawer section rhythm
    readonly property int settingsSectionTitleSize: fontSizeBody
    readonly property int settingsSectionDescSize: 14
    readonly property int settingsSectionDescLineHeight: 18
    readonly property int settingsSectionTitleToDesc: spacingXs
    readonly property int settingsSectionDescToControl: spacingSm

    // Interaction surfaces
    readonly property color controlHover: "#363A3F"
    readonly property color controlPressed: "#272A2D"

    // Compact inputs; the chevron matches the header's 13 px language icon.
    readonly property int controlIconSize: 13
    readonly property int controlIconSourceSize: 26
    readonly property int controlIconEdgeInset: 12
    readonly property int controlTextRightInset: controlIconSize + controlIconEdgeInset + spacingSm
    readonly property int controlFontSize: fontSizeCaption
    readonly property int controlRowHeight: 34
    readonly property int closeIconButtonSize: 32
    readonly property int closeIconGlyphSize: 14

    // Layout metrics
    readonly property int topBarHeight: 56
    readonly property int scrollbarWidth: 6
    readonly property int scrollbarGutter: 10
    readonly property color scrollbarThumb: "#8B929A"
    readonly property color scrollbarThumbHover: "#A8B0B8"

    // The dot shows a real link only: connecting counts as no link.
    function cameraStatusIndicatorColor(status) {
        return (status === "streaming" || status === "online") ? success : danger
    }

    function splitPrefixBefore(plainText, delimiter) {
        if (!plainText || !delimiter)
            return { prefix: plainText ? plainText : "", suffix: "", emphasize: false }
        const text = String(plainText)
        const at = text.indexOf(String(delimiter))
        if (at <= 0)
            return { prefix: text, suffix: "", emphasize: false }
        return { prefix: text.substring(0, at), suffix: text.substring(at), emphasize: true }
    }

    // label, displayName and description win even when empty; an empty ssid
    // or displayLabel passes on to the next key.
    function comboItemPlainText(modelData, fallbackText) {
        const fallback = fallbackText ? fallbackText : ""
        if (!modelData)
            return fallback
        if (modelData.label !== undefined)
            return modelData.label
        if (modelData.ssid !== undefined && modelData.ssid !== "")
            return modelData.ssid
        if (modelData.displayLabel !== undefined && modelData.displayLabel !== "")
            return modelData.displayLabel
        if (modelData.displayName !== undefined)
            return modelData.displayName
        if (modelData.description !== undefined)
            return modelData.description
        return fallback
    }
}
