# Writes the header that tells the program the source revision it is built
# from (MAVO_BUILD_REVISION, 12 hexadecimal digits) and whether the checkout
# had changes against it (MAVO_BUILD_DIRTY, "true" or "false"):
#   cmake -DSOURCE_DIR=<checkout> -DOUTPUT=<header> [-DGIT_EXECUTABLE=<git>] -P BuildRevision.cmake
# The build runs this every time; the header is rewritten only when its text
# changes, so an unchanged revision rebuilds nothing. Outside a git checkout
# (a source tarball) the revision is twelve zeros and the build counts as
# changed, since nothing tells what it was made from.
cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR OR NOT OUTPUT)
    message(FATAL_ERROR "BuildRevision.cmake needs SOURCE_DIR and OUTPUT")
endif()

if(NOT GIT_EXECUTABLE)
    find_program(GIT_EXECUTABLE git)
endif()
set(revision "")
set(git_failed 1)
set(dirty_result 1)
if(GIT_EXECUTABLE)
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --short=12 HEAD
        WORKING_DIRECTORY ${SOURCE_DIR} OUTPUT_VARIABLE revision
        OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE git_failed)
    execute_process(COMMAND ${GIT_EXECUTABLE} diff --quiet HEAD
        WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE dirty_result
        OUTPUT_QUIET ERROR_QUIET)
endif()
if(git_failed OR NOT revision MATCHES "^[0-9a-f]+$")
    set(revision "000000000000")
endif()
if(dirty_result EQUAL 0)
    set(dirty false)
else()
    set(dirty true)
endif()

set(text "// Made by BuildRevision.cmake at build time.\n#pragma once\n\n")
string(APPEND text "#define MAVO_BUILD_REVISION \"${revision}\"\n")
string(APPEND text "#define MAVO_BUILD_DIRTY \"${dirty}\"\n")

set(current "")
if(EXISTS ${OUTPUT})
    file(READ ${OUTPUT} current)
endif()
if(NOT current STREQUAL text)
    file(WRITE ${OUTPUT} "${text}")
endif()
