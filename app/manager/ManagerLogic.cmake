# The camera manager's pure logic: device records, key forms and the USB
# identity read from sysfs, capture-format rows and their choices, recording
# folders and file names, recording profile and quality rules, preview
# failures and retries, input-mode changes, preview output and its status,
# wired reconnect candidates, RTSP readiness and wireless naming.
qt_add_library(mavo_manager_logic STATIC
    ${CMAKE_CURRENT_LIST_DIR}/DiscoveredDevices.h ${CMAKE_CURRENT_LIST_DIR}/DiscoveredDevices.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WiredKeyForms.h ${CMAKE_CURRENT_LIST_DIR}/WiredKeyForms.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UsbSerialReader.h ${CMAKE_CURRENT_LIST_DIR}/UsbSerialReader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CaptureFormats.h ${CMAKE_CURRENT_LIST_DIR}/CaptureFormats.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CaptureModeShortlist.h ${CMAKE_CURRENT_LIST_DIR}/CaptureModeShortlist.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RecordingPaths.h ${CMAKE_CURRENT_LIST_DIR}/RecordingPaths.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RecordingProfileRules.h ${CMAKE_CURRENT_LIST_DIR}/RecordingProfileRules.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ManagerText.h
    ${CMAKE_CURRENT_LIST_DIR}/FrameRateMeter.h ${CMAKE_CURRENT_LIST_DIR}/FrameRateMeter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PreviewFailureRules.h ${CMAKE_CURRENT_LIST_DIR}/PreviewFailureRules.cpp
    ${CMAKE_CURRENT_LIST_DIR}/InputModeRules.h ${CMAKE_CURRENT_LIST_DIR}/InputModeRules.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PreviewOutputRules.h ${CMAKE_CURRENT_LIST_DIR}/PreviewOutputRules.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WiredReconnectCandidates.h ${CMAKE_CURRENT_LIST_DIR}/WiredReconnectCandidates.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WiredReconnectPrompts.h ${CMAKE_CURRENT_LIST_DIR}/WiredReconnectPrompts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WirelessRtspRules.h ${CMAKE_CURRENT_LIST_DIR}/WirelessRtspRules.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WirelessNamingRules.h ${CMAKE_CURRENT_LIST_DIR}/WirelessNamingRules.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WirelessRtspAddress.h ${CMAKE_CURRENT_LIST_DIR}/WirelessRtspAddress.cpp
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
    ${CMAKE_CURRENT_LIST_DIR}/CaptureFormatProbe.h ${CMAKE_CURRENT_LIST_DIR}/CaptureFormatProbe.cpp
)
target_link_libraries(mavo_manager_caps PUBLIC mavo_manager_logic mavo_video PkgConfig::GST Qt6::Core)
