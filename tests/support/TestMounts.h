#pragma once

#include <QString>
#include <QtTest>

// A test process's own mounts. The first use of this unit puts the process,
// before any thread of it exists, into a mount namespace of its own, so that
// the small file systems its tests mount stay out of everyone else's view
// and go with the process, even one that crashes. Root gets a plain mount
// namespace, in which loop devices can be mounted; a normal user gets a user
// namespace around it, in which the user keeps its own ids and may mount a
// tmpfs but no loop device.

// Empty where a test may mount a tmpfs; else why not.
QString tmpfsRefusal();
// Empty where a test may mount a file system image through a loop device;
// else why not.
QString loopDeviceRefusal();

// Writes a file until the volume has at most `leave` bytes free (0: until the
// disk refuses more).
bool fillDisk(const QString& path, qint64 leave);

// True where every test that needs what a normal user cannot have must run
// (MAVO_TEST_REQUIRE_MOUNTS, set by CI, which runs as root).
bool mountsRequired();

// Skips the running test with the reason `refusal` gives, unless that is
// empty; where the mounts are required the test fails instead.
#define MAVO_SKIP_IF_REFUSED(refusal)                                                                                   \
    do {                                                                                                                \
        const QString mavoRefusal_ = (refusal);                                                                         \
        if (!mavoRefusal_.isEmpty()) {                                                                                  \
            if (mountsRequired())                                                                                       \
                QFAIL(qPrintable(mavoRefusal_));                                                                        \
            QSKIP(qPrintable(mavoRefusal_));                                                                            \
        }                                                                                                               \
    } while (false)
