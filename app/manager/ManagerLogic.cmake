# The camera manager's pure logic, each unit beside the concern it serves;
# only what two concerns share sits at the root. Discovery: device records, key
# forms and the USB identity read from sysfs. Input modes: capture-mode
# shortlists, mode changes, preview output and its status, frame rates.
# Recording: folders and file names, profile and quality rules. Slot previews:
# preview failures and the retry steps. Reconnect: wired candidates and
# prompts. Wireless: RTSP readiness and address, naming. In core/, what every
# concern shares that is plain Qt Core: the shown cameras, the passing status
# texts, the rules of the wired auto-activate suppression and what a tile and
# a status dot show.
qt_add_library(mavo_manager_logic STATIC
    ${CMAKE_CURRENT_LIST_DIR}/ManagerText.h
    ${CMAKE_CURRENT_LIST_DIR}/CaptureFormats.h ${CMAKE_CURRENT_LIST_DIR}/CaptureFormats.cpp
    ${CMAKE_CURRENT_LIST_DIR}/core/ShownCameras.h ${CMAKE_CURRENT_LIST_DIR}/core/ShownCameras.cpp
    ${CMAKE_CURRENT_LIST_DIR}/discovery/DiscoveredDevices.h ${CMAKE_CURRENT_LIST_DIR}/discovery/DiscoveredDevices.cpp
    ${CMAKE_CURRENT_LIST_DIR}/discovery/WiredKeyForms.h ${CMAKE_CURRENT_LIST_DIR}/discovery/WiredKeyForms.cpp
    ${CMAKE_CURRENT_LIST_DIR}/discovery/UsbSerialReader.h ${CMAKE_CURRENT_LIST_DIR}/discovery/UsbSerialReader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/inputmodes/CaptureModeShortlist.h ${CMAKE_CURRENT_LIST_DIR}/inputmodes/CaptureModeShortlist.cpp
    ${CMAKE_CURRENT_LIST_DIR}/inputmodes/InputModeRules.h ${CMAKE_CURRENT_LIST_DIR}/inputmodes/InputModeRules.cpp
    ${CMAKE_CURRENT_LIST_DIR}/inputmodes/PreviewOutputRules.h ${CMAKE_CURRENT_LIST_DIR}/inputmodes/PreviewOutputRules.cpp
    ${CMAKE_CURRENT_LIST_DIR}/inputmodes/FrameRateMeter.h ${CMAKE_CURRENT_LIST_DIR}/inputmodes/FrameRateMeter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/recording/RecordingPaths.h ${CMAKE_CURRENT_LIST_DIR}/recording/RecordingPaths.cpp
    ${CMAKE_CURRENT_LIST_DIR}/recording/RecordingProfileRules.h ${CMAKE_CURRENT_LIST_DIR}/recording/RecordingProfileRules.cpp
    ${CMAKE_CURRENT_LIST_DIR}/slotpreviews/PreviewFailureRules.h ${CMAKE_CURRENT_LIST_DIR}/slotpreviews/PreviewFailureRules.cpp
    ${CMAKE_CURRENT_LIST_DIR}/core/AutoActivateSuppressionRules.h ${CMAKE_CURRENT_LIST_DIR}/core/AutoActivateSuppressionRules.cpp
    ${CMAKE_CURRENT_LIST_DIR}/core/TransientStatusTexts.h ${CMAKE_CURRENT_LIST_DIR}/core/TransientStatusTexts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/slotpreviews/TileStatusRules.h ${CMAKE_CURRENT_LIST_DIR}/slotpreviews/TileStatusRules.cpp
    ${CMAKE_CURRENT_LIST_DIR}/reconnect/WiredReconnectCandidates.h ${CMAKE_CURRENT_LIST_DIR}/reconnect/WiredReconnectCandidates.cpp
    ${CMAKE_CURRENT_LIST_DIR}/reconnect/WiredReconnectPrompts.h ${CMAKE_CURRENT_LIST_DIR}/reconnect/WiredReconnectPrompts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/wireless/WirelessRtspRules.h ${CMAKE_CURRENT_LIST_DIR}/wireless/WirelessRtspRules.cpp
    ${CMAKE_CURRENT_LIST_DIR}/wireless/WirelessRtspAddress.h ${CMAKE_CURRENT_LIST_DIR}/wireless/WirelessRtspAddress.cpp
    ${CMAKE_CURRENT_LIST_DIR}/wireless/WirelessNamingRules.h ${CMAKE_CURRENT_LIST_DIR}/wireless/WirelessNamingRules.cpp
)
# PreviewPolicy.h, a plain struct of the preview player, is the one header of
# video/ the pure units read; they link nothing of it.
target_include_directories(mavo_manager_logic PUBLIC ${CMAKE_CURRENT_LIST_DIR}/.. ${PROJECT_SOURCE_DIR}/video)
target_link_libraries(mavo_manager_logic PUBLIC
    mavo_settings_logic mavo_registry_logic mavo_camerasettings_logic Qt6::Core)

# Reading capture modes out of a device's GStreamer caps. Kept apart so the
# pure units above stay free of GStreamer; it shares the video pipeline's
# frame-rate rounding.
qt_add_library(mavo_manager_caps STATIC
    ${CMAKE_CURRENT_LIST_DIR}/inputmodes/CaptureFormatProbe.h ${CMAKE_CURRENT_LIST_DIR}/inputmodes/CaptureFormatProbe.cpp
)
target_link_libraries(mavo_manager_caps PUBLIC mavo_manager_logic mavo_video PkgConfig::GST Qt6::Core)
