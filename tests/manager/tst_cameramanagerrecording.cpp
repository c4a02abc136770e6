// The camera manager's recording: base folders and slot overrides, profiles
// and recording information, the refusals, real MP4 recordings of test
// cameras read back with GStreamer, bulk start and stop, a full disk across
// cameras and a really full one, the recovery of recordings a killed process
// or a power cut left, opening folders, cameras that vanish during a start or a recording,
// a manager that goes while one records, and a player retired while its
// recording's file is published.
#include "camerasettings/CameraSettingsService.h"
#include "manager/CameraManager.h"
#include "manager/core/CameraPreviews.h"
#include "manager/core/ShownCameras.h"
#include "manager/discovery/DeviceDiscovery.h"
#include "manager/recording/RecordingPaths.h"
#include "manager/recording/RecordingController.h"
#include "registry/CameraIdentifiers.h"
#include "registry/CameraRegistry.h"
#include "registry/SlotLayoutController.h"
#include "settings/LocalSettingsStore.h"
#include "settings/RecordingPresets.h"

#include "AppFolders.h"
#include "CameraPreviewPlayer.h"
#include "FragmentedMp4.h"
#include "HeldThreadPool.h"
#include "H264Encoder.h"
#include "HttpCameraSimulator.h"
#include "RtspCameraSimulator.h"
#include "LogCapture.h"
#include "LoopDisk.h"
#include "ManagerFixture.h"
#include "RecordingFileFacts.h"
#include "SmallDisk.h"
#include "TestMounts.h"
#include "VideoImageProvider.h"

#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QDeadlineTimer>
#include <QMutex>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QWaitCondition>

#include <gst/gst.h>

#include <memory>

#include <fcntl.h>
#include <signal.h>
#include <functional>
#include <unistd.h>

using namespace mavo::app;
using mavo::base::recordingMetaPathFor;
using mavo::video::CameraPreviewPlayer;

namespace mavo::app {

// Puts a camera on screen the way activation does, with the manager's own
// player map and active list, so that recording can be driven before and
// apart from the slot previews.
class CameraManagerTestAccess
{
public:
    // Appends an entry straight to the shown list, with no player and no slot preview behind it.
    // Tests that only need recording information, refusals or file names can thus run without a
    // pipeline. The given status is taken as it is, so an entry can read "streaming" although
    // nothing streams.
    static void addEntry(CameraManager* m, const QString& id, const QString& name, const QString& type,
                         const QString& status, const QString& regId)
    {
        ShownCamera camera = ShownCamera::of(id, name, type, status, regId);
        if (camera.isWireless() && m->m_services.registry) {
            // A wireless entry takes its model from the registration stored under regId. An
            // unknown registration or an empty normalised model leaves the value that
            // ShownCamera::of() set.
            const QString model = normalizeCameraModel(
                m->m_services.registry->cameraById(regId).value(QStringLiteral("cameraModel")).toString());
            if (!model.isEmpty())
                camera.cameraModel = model;
        }
        m->m_shown->append(camera);
    }
    // Makes a player and puts it into the manager's own map, then wires its recording and its
    // frames as the manager does. The player is left stopped; startDevicePreview() is the separate
    // step that runs it, and startRefusals() skips that step on purpose.
    static CameraPreviewPlayer* addPlayer(CameraManager* m, const QString& id)
    {
        auto* player = new CameraPreviewPlayer(m->m_imageProvider, id, m->m_previews);
        m->m_previews->insert(id, player);
        m->m_previews->wireRecording(player);
        m->m_previews->wireFrames(player);
        // The entry was added as "connecting", and this connection moves it to "streaming" once
        // the player reports it, which is the status streamingAsWireless() polls for. The manager
        // is the context object, so the connection ends with it and the lambda cannot run on a
        // destroyed manager.
        QObject::connect(player, &CameraPreviewPlayer::streaming, m,
                         [m](const QString& cameraId) { m->m_shown->setStatus(cameraId, QStringLiteral("streaming")); });
        return player;
    }
    // Needs a discovered device and a player under the same id, so a device refresh and
    // addPlayer() come first. If either is missing the result is false and startDevice() is not
    // called.
    static bool startDevicePreview(CameraManager* m, const QString& id)
    {
        GstDevice* device = m->m_discovery->deviceObject(id);
        auto* player = m->m_previews->player(id);
        return device && player && player->startDevice(device, QString());
    }
    static CameraPreviewPlayer* player(CameraManager* m, const QString& id) { return m->m_previews->player(id); }
    // Builds the path the next recording of this camera would get, without starting one. It looks
    // at the files present: recordingLandsAndPlaysBack() gets a "-2" name once the first one is
    // taken.
    static QString buildPath(CameraManager* m, const QString& id) { return m->m_recording->folders().filePathFor(id); }
    static void emitFormatsChanged(CameraManager* m) { Q_EMIT m->formatsChanged(); }
    // The player's signals as the manager receives them.
    static void stopRequested(CameraManager* m, const QString& id, const QString& reason)
    {
        // The sender is passed as null, so the handler can be driven for ids that have no player,
        // such as "cam_late" in diskFullRowsAndTheDialogDelay().
        m->m_recording->onRecordingStopRequested(nullptr, id, reason);
    }
    // Goes past the finish handler and hands the end straight to the collector of disk-full ends.
    // A test can so choose the path and the result of each end without a recording.
    static void diskFullEnded(CameraManager* m, const QString& id, const QString& path, bool ok)
    {
        m->m_recording->diskFull().addEnded(id, path, ok);
    }
    // The session number is the caller's, so a test can deliver the report of a session that is
    // already over and check that the entry stays as it was.
    static void ready(CameraManager* m, const QString& id, qulonglong session)
    {
        m->m_recording->onRecordingReady(nullptr, id, session);
    }
    static void statusChanged(CameraManager* m, const QString& id, const QString& status)
    {
        m->m_recording->onRecordingStatusChanged(id, status);
    }
};

} // namespace mavo::app

namespace {

using Access = CameraManagerTestAccess;

// Holds the writes of the recording file sinks ("rec_sink") that join a
// pipeline from its construction on, once they were given more than the
// bytes armed, until release() (20 s at most): a disk the test fills then
// runs full at that point of the recording, whatever the machine's speed.
class FileSinkHold
{
public:
    // The emission hook sees "element-added" of every bin in the process, so the test needs no
    // access to the player's pipeline. It acts only on elements added after this point: the object
    // must exist before the recording's sink joins its pipeline.
    FileSinkHold()
    {
        m_signal = g_signal_lookup("element-added", GST_TYPE_BIN);
        m_hook = g_signal_add_emission_hook(m_signal, 0, &FileSinkHold::noteElement, this, nullptr);
    }
    // The order matters. With the hook gone no new probe is added, then release() wakes a
    // streaming thread that may still wait in onData(), and only then are the probes removed.
    // release() takes the mutex itself, so it has to run before the lock below, or this thread
    // would wait for itself.
    ~FileSinkHold()
    {
        g_signal_remove_emission_hook(m_signal, m_hook);
        release();
        QMutexLocker lock(&m_mutex);
        // Each pad still has the reference taken in noteElement(), so it is valid here even when
        // its pipeline has gone already. The reference is given back once the probe is off.
        for (const auto& [pad, probe] : std::as_const(m_probes)) {
            gst_pad_remove_probe(pad, probe);
            gst_object_unref(pad);
        }
    }
    FileSinkHold(const FileSinkHold&) = delete;
    FileSinkHold& operator=(const FileSinkHold&) = delete;

    // The first write once more than `bytes` were written waits.
    void holdAfter(qint64 bytes)
    {
        // The count runs from the sink's first write, not from this call. Calling it late with 0
        // therefore holds the very next write, as aFullDiskKeepsTheRecording() does after four
        // seconds of recording.
        QMutexLocker lock(&m_mutex);
        m_limit = bytes;
    }
    bool held()
    {
        // Tells that a write was held at some time. The flag is not cleared by release(), so it
        // does not tell whether one is waiting now.
        QMutexLocker lock(&m_mutex);
        return m_held;
    }
    void release()
    {
        // A negative limit disarms the hold, which also ends the loop condition of a woken writer.
        // Waking alone would not do: the writer would find itself still over the limit and wait
        // again.
        QMutexLocker lock(&m_mutex);
        m_limit = -1;
        m_released.wakeAll();
    }

private:
    // Runs in whichever thread adds an element to a bin. Each path returns TRUE because FALSE
    // would remove the hook, and the sink of a later recording would then go unnoticed.
    static gboolean noteElement(GSignalInvocationHint*, guint count, const GValue* values, gpointer data)
    {
        if (count < 2)
            return TRUE;
        // The first value of the emission is the bin that sent the signal and the second the
        // element added, which is why fewer than two values are passed over.
        auto* element = GST_ELEMENT(g_value_get_object(&values[1]));
        g_autofree gchar* name = gst_element_get_name(element);
        if (!name || !g_str_equal(name, "rec_sink"))
            return TRUE;
        auto* self = static_cast<FileSinkHold*>(data);
        GstPad* pad = gst_element_get_static_pad(element, "sink");
        if (!pad)
            return TRUE;
        // Both buffers and buffer lists are watched, since a sink can be handed either. Lists left
        // out of the mask would pass without being counted or held.
        const gulong probe = gst_pad_add_probe(
            pad, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST), &FileSinkHold::onData, self,
            nullptr);
        QMutexLocker lock(&self->m_mutex);
        // The reference from gst_element_get_static_pad() moves into the list and is dropped by
        // the destructor. The lock is needed because this may run in another thread than the
        // test's.
        self->m_probes.append({pad, probe});
        return TRUE;
    }

    // Called on the streaming thread for each write. Blocking here keeps the data from the sink,
    // so the file stays as long as it was when the hold began, and the muxer upstream is held back
    // with it.
    static GstPadProbeReturn onData(GstPad*, GstPadProbeInfo* info, gpointer data)
    {
        auto* self = static_cast<FileSinkHold*>(data);
        const qint64 bytes = GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER_LIST
            ? qint64(gst_buffer_list_calculate_size(GST_PAD_PROBE_INFO_BUFFER_LIST(info)))
            : qint64(gst_buffer_get_size(GST_PAD_PROBE_INFO_BUFFER(info)));
        QMutexLocker lock(&self->m_mutex);
        // One deadline for the whole wait, set before the loop, so that repeated wake-ups cannot
        // stretch it. After 20 s the write goes on and a test that forgot to release still ends.
        QDeadlineTimer limit(20000);
        // The bytes of the write at hand do not count yet. With a limit of 8192 and writes of
        // 5000, 5000 and 100 bytes, the second passes because 5000 is not above the limit, and the
        // third waits at 10000. wait() gives the mutex up meanwhile, so held() and release() can
        // be called.
        while (self->m_limit >= 0 && self->m_written > self->m_limit && !limit.hasExpired()) {
            self->m_held = true;
            self->m_released.wait(&self->m_mutex, limit);
        }
        // Counted only after the wait, so during a hold the total is what was let through to the
        // sinks before it.
        self->m_written += bytes;
        return GST_PAD_PROBE_OK;
    }

    guint m_signal = 0;
    gulong m_hook = 0;
    QMutex m_mutex;
    QWaitCondition m_released;
    // Minus one means nothing is armed. Zero is a real limit: it holds as soon as one byte has
    // been written.
    qint64 m_limit = -1;
    // One total for all sinks seen by the hook, so a limit is exact only while a single recording
    // runs.
    qint64 m_written = 0;
    bool m_held = false;
    // The pads and their probe ids, each pad with a reference of its own. The lock guards the list
    // because hook and destructor may run in different threads.
    QList<std::pair<GstPad*, gulong>> m_probes;
};

// One stored registration in the form the settings keep. The serial number is the id in capitals,
// so "reg_a" gives "REG_A" and two ids give two different serial numbers.
QVariantMap storedWired(const QString& id, const QString& key, const QString& name)
{
    return {{"registeredCameraId", id}, {"type", "wired"}, {"stableKey", key}, {"serialNumber", id.toUpper()},
            {"displayName", name},      {"nameUserEdited", true}};
}

// Captures the URLs handed to the desktop services.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    // Looked up by its name when the handler is registered, so it has to stay a slot named "open".
    // It only notes the URL: no file manager starts, and a test can compare the exact list and
    // order of the folders opened.
    void open(const QUrl& url) { urls.append(url); }
};

} // namespace

// Each test gets a fresh base folder from init(), builds its manager through newManager() or the
// fixture, and leaves the teardown to cleanup(). The helpers return an empty string or false when
// a step fails or times out, so a test checks their result before it goes on. Those that stream
// real frames use test devices added to a device provider; the others put entries into the shown
// list by hand.
class TestCameraManagerRecording : public QObject, public ManagerFixture
{
    Q_OBJECT

    std::unique_ptr<CameraSettingsService> m_settings;
    // Replaced for every test and every data row. Some tests mount a small disk over it, which
    // works because all recordings of a test are meant to land below this folder.
    std::unique_ptr<QTemporaryDir> m_base;

    // The files of the recording child's two recordings started now in the
    // base folder.
    struct ChildRecordings
    {
        QString day;
        QString stamp;
        QString wiredPath;
        QString wirelessPath;
    };
    ChildRecordings childRecordingsNow() const
    {
        // The names follow the form the program itself gives: a day folder with dashes and a stamp
        // of eight digits, a dash and six digits, then the camera's type. The recovery reads type
        // and start time back from them, so the stamp is kept for comparing with "startedAt".
        ChildRecordings r;
        r.day = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        r.stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        r.wiredPath = m_base->path() + QStringLiteral("/Cam A/%1/%2_wired.mp4").arg(r.day, r.stamp);
        r.wirelessPath = m_base->path() + QStringLiteral("/Cam W/%1/%2_wireless.mp4").arg(r.day, r.stamp);
        return r;
    }

    // Each slot starts with a small output profile and the layout with two slots, so "slot-2" can
    // be assigned. A test that needs other values sets them after this call.
    // recordingLandsAndPlaysBack() counts on 240p30 when it expects a planned height of 240.
    CameraManager* newManager(const QVariantList& stored = {})
    {
        Setup setup;
        setup.storedCameras = stored;
        setup.withLayout = true;
        setup.attachLayout = true;
        setup.prepare = [this] {
            // Small recordings keep the encoder's share of the machine low.
            store()->setRecordingOutputProfileForSlot(1, QStringLiteral("240p30"));
            store()->setRecordingOutputProfileForSlot(2, QStringLiteral("240p30"));
            layout()->loadFromSettings();
            layout()->setLayoutMode(QStringLiteral("dual"));
        };
        CameraManager* manager = ManagerFixture::newManager(setup);
        manager->setDeviceRefreshTimings(50, 60000);
        return manager;
    }

    // A discovered test camera put into a slot, previewed by the slot
    // previews and streaming.
    QString streamingCamera(const QString& deviceName, const QString& path, const QString& tileName,
                            const QString& slotId, QString* regId = nullptr)
    {
        CameraManager* manager = this->manager();
        // The id is known only after a device refresh, so the callers run refreshAndWait() first.
        // An unknown device ends here with an empty id.
        const QString id = deviceIdOf(manager->devices(), deviceName);
        if (id.isEmpty())
            return {};
        // The last argument ends in the last character of the path, so "/dev/video7" gives "1007"
        // and "/dev/video8" gives "1008": two test cameras do not share it.
        const QString reg = registry()->registerWired(path, tileName, id, QStringLiteral("RL9+"),
                                                      QStringLiteral("100") + path.right(1));
        // The registration id is needed for both the name and the slot, hence the order. The name
        // matters later, as the recording's folder is called after the tile.
        if (reg.isEmpty() || !registry()->renameCamera(reg, tileName) || !layout()->assignCamera(slotId, reg))
            return {};
        if (regId)
            *regId = reg;
        // Assigning the slot starts the preview, and its entry appears some time later. Until then
        // entryOf() gives an empty map whose status is not "streaming", so the wait covers both
        // the entry's arrival and its first frames.
        if (!QTest::qWaitFor([&] { return entryOf(manager, id).value("status").toString() == "streaming"; }, 10000))
            return {};
        return id;
    }

    // The test camera "Cam A" (device "NOLT CAMERA") streaming in slot 1.
    QString streamingCamA(QString* regA, GstDevice** device = nullptr)
    {
        // The device has to be there before the manager refreshes its list. The pointer is handed
        // out so that unplugDuringRecording() can take the same device away again.
        GstDevice* added =
            TestDeviceProvider::addDevice(ManagerFixture::camera(QStringLiteral("NOLT CAMERA"), QStringLiteral("/dev/video7")));
        if (device)
            *device = added;
        CameraManager* manager = newManager();
        // The folder is set before the camera streams, so that no recording can end up in the
        // default folder of the account running the tests.
        if (!manager->setRecordingBasePath(m_base->path()) || !refreshAndWait(manager))
            return {};
        return streamingCamera(QStringLiteral("NOLT CAMERA"), QStringLiteral("/dev/video7"), QStringLiteral("Cam A"),
                               QStringLiteral("slot-1"), regA);
    }

    // Cam A streaming and recording for a little over a second: the path
    // its recording writes, empty when it did not get that far.
    QString recordingCamA(QString* id, QString* regA, GstDevice** device = nullptr)
    {
        *id = streamingCamA(regA, device);
        if (id->isEmpty())
            return {};
        CameraManager* manager = this->manager();
        // The start goes on after this call returns. waitRecording() is what tells that it has
        // come through.
        manager->startRecording(*id);
        if (!waitRecording(manager, *id))
            return {};
        // This is the final name. While the recording runs the data is in the same name with
        // ".part" added, and the final name appears when the file is published, which the tests
        // use as the sign of a finished end.
        const QString path = manager->recordingInfo(*id).value("filePath").toString();
        // Gives the file something to hold. Without it a test could stop a recording that has next
        // to no content, which is treated differently from a usable one.
        QTest::qWait(1200);
        return path;
    }

    // Two test cameras streaming into slots: "Cam A" (device "NOLT CAMERA")
    // into slotOfA, "Cam B" (device "AV.IO HD") into the other slot.
    bool twoStreamingCameras(const QString& slotOfA, QString* a, QString* b)
    {
        // Both devices are added before the single refresh, so one refresh lists them both.
        TestDeviceProvider::addDevice(ManagerFixture::camera(QStringLiteral("NOLT CAMERA"), QStringLiteral("/dev/video7")));
        TestDeviceProvider::addDevice(ManagerFixture::camera(QStringLiteral("AV.IO HD"), QStringLiteral("/dev/video8")));
        CameraManager* manager = newManager();
        if (!manager->setRecordingBasePath(m_base->path()) || !refreshAndWait(manager))
            return false;
        // Cam A in "slot-2" puts Cam B into "slot-1". diskFullStopsTheVolume() uses this to have
        // the slot order differ from the order of the names.
        const QString slotOfB = slotOfA == QLatin1String("slot-1") ? QStringLiteral("slot-2") : QStringLiteral("slot-1");
        *a = streamingCamera(QStringLiteral("NOLT CAMERA"), QStringLiteral("/dev/video7"), QStringLiteral("Cam A"), slotOfA);
        *b = streamingCamera(QStringLiteral("AV.IO HD"), QStringLiteral("/dev/video8"), QStringLiteral("Cam B"), slotOfB);
        return !a->isEmpty() && !b->isEmpty();
    }

    // The same camera typed wireless, shown through the manager's own player
    // map: a wireless start fetches the camera's settings, and a USB source
    // stands in for the RTSP one.
    QString streamingAsWireless(const QString& deviceName, const QString& regId, const QString& tileName)
    {
        CameraManager* manager = this->manager();
        const QString id = deviceIdOf(manager->devices(), deviceName);
        if (id.isEmpty())
            return {};
        // The entry is in no slot, so no slot preview competes for the device. The id is the one
        // of the USB device, which startDevicePreview() needs to find the source.
        Access::addEntry(manager, id, tileName, QStringLiteral("wireless"), QStringLiteral("connecting"), regId);
        Access::addPlayer(manager, id);
        if (!Access::startDevicePreview(manager, id))
            return {};
        if (!QTest::qWaitFor([&] { return entryOf(manager, id).value("status").toString() == "streaming"; }, 10000))
            return {};
        return id;
    }

    // Idle means neither recording nor pending. A camera whose entry is gone also counts as idle,
    // because the empty map reads false for both, so this cannot tell a saved recording from a
    // vanished camera.
    static bool waitIdle(CameraManager* manager, const QString& id, int timeoutMs = 15000)
    {
        return QTest::qWaitFor(
            [&] {
                const QVariantMap e = entryOf(manager, id);
                return !e.value("recording").toBool() && !e.value("recordingPending").toBool();
            },
            timeoutMs);
    }

    // Both conditions are needed: the pending flag covers the time of the start, and the status
    // alone could not tell whether that start has been settled.
    static bool waitRecording(CameraManager* manager, const QString& id)
    {
        return QTest::qWaitFor(
            [&] {
                const QVariantMap e = entryOf(manager, id);
                return e.value("recordingStatus").toString() == "recording" && !e.value("recordingPending").toBool();
            },
            10000);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(setUpCase()); }

    // QTest runs this before each test and each data row, so files of one row cannot be found by
    // the next. The template names the temporary folder explicitly, keeping its path short and
    // free of the program's name.
    void init()
    {
        m_base = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/rec-XXXXXX"));
        QVERIFY(m_base->isValid());
    }

    // The manager goes first, as it was given a bare pointer to the settings service, and the
    // service only after it. The URL handler is taken back because it refers to a catcher on the
    // stack of a test that has ended.
    void cleanup()
    {
        resetManager();
        m_settings.reset();
        tearDown(true);
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    }

    void cleanupTestCase() { tearDownCase(); }

    // ---- base folder ----

    void baseFolderChangesAndRefusals()
    {
        CameraManager* manager = newManager();
        // With nothing stored the default folder applies.
        QCOMPARE(manager->recordingBasePath(), defaultRecordingBasePath());
        QSignalSpy changed(manager, &CameraManager::recordingBasePathChanged);
        LogCapture log;

        const QString folder = m_base->path() + QStringLiteral("/rec");
        QVERIFY(manager->setRecordingBasePath(QUrl::fromLocalFile(folder).toString()));
        QCOMPARE(store()->recordingBasePath(), folder);
        QCOMPARE(manager->recordingBasePath(), folder);
        QCOMPARE(manager->recordingBasePathUrl(), QUrl::fromLocalFile(folder));
        QCOMPARE(manager->statusMessage(), QStringLiteral("녹화 경로가 변경되었습니다"));
        QCOMPARE(changed.count(), 1);

        // The same folder again, spelled differently.
        QVERIFY(manager->setRecordingBasePath(folder + QStringLiteral("/./")));
        // The trailing "/./" is cleaned away before the comparison, so the folder counts as
        // unchanged: the call succeeds with a different message and no second signal.
        QCOMPARE(manager->statusMessage(), QStringLiteral("녹화 경로가 설정되어 있습니다"));
        QCOMPARE(changed.count(), 1);

        // Two ways to fail. "/proc" exists but cannot be written, and "/dev/null/x" cannot be
        // created because its parent is no folder. The user sees one message for both, while the
        // log names the reason.
        QVERIFY(!manager->setRecordingBasePath(QStringLiteral("/proc")));
        QCOMPARE(manager->statusMessage(), QStringLiteral("녹화 경로 변경 실패"));
        QVERIFY(!manager->setRecordingBasePath(QStringLiteral("/dev/null/x")));
        QCOMPARE(manager->statusMessage(), QStringLiteral("녹화 경로 변경 실패"));
        QCOMPARE(log.count(QRegularExpression(
                     QStringLiteral("^set-recording-base-path failed path= /dev/null/x error= 폴더를 만들 수 없습니다$"))),
                 1);
        QCOMPARE(log.count(QRegularExpression(QStringLiteral("^set-recording-base-path failed path= /proc error= 쓰기 권한이 없습니다$"))), 1);
        // Blanks are trimmed first, which leaves nothing, and that has a message of its own. After
        // the three refusals the folder and the signal count are still those of the first change.
        QVERIFY(!manager->setRecordingBasePath(QStringLiteral("   ")));
        QCOMPARE(manager->statusMessage(), QStringLiteral("녹화 경로가 비어 있습니다"));
        QCOMPARE(manager->recordingBasePath(), folder);
        QCOMPARE(changed.count(), 1);

        // The default folder chosen explicitly is stored as "no choice".
        QVERIFY(manager->setRecordingBasePath(defaultRecordingBasePath()));
        // An empty string stands for the default. Storing the default path itself would pin it,
        // and the two cases could no longer be told apart.
        QCOMPARE(store()->recordingBasePath(), QString());
        QCOMPARE(manager->recordingBasePath(), defaultRecordingBasePath());
    }

    // A folder picked in the folder dialog is the folder it names, a name
    // ending in a blank included, now and after a restart; text typed by
    // hand is still trimmed.
    void chosenFolderIsTakenAsItIs()
    {
        CameraManager* manager = newManager();
        const QString trail = m_base->path() + QStringLiteral("/trail ");
        const QString trimmed = m_base->path() + QStringLiteral("/trail");
        QVERIFY(QDir().mkpath(trail));
        QSignalSpy changed(manager, &CameraManager::recordingBasePathChanged);

        QVERIFY(manager->setChosenRecordingBasePath(QUrl::fromLocalFile(trail)));
        QCOMPARE(manager->recordingBasePath(), trail);
        QCOMPARE(manager->recordingBasePathUrl(), QUrl::fromLocalFile(trail));
        QCOMPARE(store()->recordingBasePath(), trail);
        QCOMPARE(manager->statusMessage(), QStringLiteral("녹화 경로가 변경되었습니다"));
        QCOMPARE(changed.count(), 1);
        // The trimmed twin must not exist: if it did, some step had dropped the blank and created
        // another folder than the one picked.
        QVERIFY(!QFileInfo::exists(trimmed));
        // The blank has to survive down to the paths recordings are written to, not only in what
        // the manager reports.
        const QString path = Access::buildPath(manager, QStringLiteral("cam_x"));
        QVERIFY2(path.startsWith(trail + QStringLiteral("/cam_x/")), qPrintable(path));
        QVERIFY(manager->setChosenRecordingBasePath(QUrl::fromLocalFile(trail)));
        QCOMPARE(manager->statusMessage(), QStringLiteral("녹화 경로가 설정되어 있습니다"));

        // A second manager loads the settings anew, which stands for a restart. Loading must not
        // trim the value either.
        manager = newManager();
        QCOMPARE(manager->recordingBasePath(), trail);
        QCOMPARE(store()->recordingBasePath(), trail);
        QVERIFY(!QFileInfo::exists(trimmed));

        // The same name typed by hand loses its blank.
        QVERIFY(manager->setRecordingBasePath(trail));
        QCOMPARE(manager->recordingBasePath(), trimmed);
        QVERIFY(QFileInfo(trimmed).isDir());

        QVERIFY(!manager->setChosenRecordingBasePath(QUrl()));
        QCOMPARE(manager->statusMessage(), QStringLiteral("녹화 경로가 비어 있습니다"));
        // A URL that names no local file is refused, and the folder stays the one typed before.
        QVERIFY(!manager->setChosenRecordingBasePath(QUrl(QStringLiteral("http://127.0.0.1/rec"))));
        QCOMPARE(manager->recordingBasePath(), trimmed);
    }

    void baseFolderLoad_data()
    {
        // The names are relative because QTest calls the data function before init() has made the
        // row's base folder. baseFolderLoad() puts them below it. An absolute value, as in the
        // last row, is used as it stands.
        QTest::addColumn<QString>("storeValue");
        QTest::addColumn<QString>("fallbackValue");
        QTest::addColumn<bool>("usable");
        QTest::newRow("store") << QStringLiteral("store") << QString() << true;
        QTest::newRow("fallback moved into the store") << QString() << QStringLiteral("fallback") << true;
        QTest::newRow("unusable store value forgotten") << QStringLiteral("/proc/x") << QString() << false;
    }

    void baseFolderLoad()
    {
        QFETCH(QString, storeValue);
        QFETCH(QString, fallbackValue);
        QFETCH(bool, usable);
        // "store" becomes a folder of that name below the base folder, while "/proc/x" stays as it
        // is.
        const auto resolve = [&](const QString& v) { return v.startsWith('/') ? v : m_base->path() + '/' + v; };
        {
            // A store of its own, closed before the manager is made, so that the manager's store
            // has to read the value from the settings.
            LocalSettingsStore store;
            store.load();
            store.setRecordingBasePath(storeValue.isEmpty() ? QString() : resolve(storeValue));
        }
        // The fallback key is read when the store holds no folder. It is written straight through
        // QSettings because the store has no setter for it in this test.
        if (!fallbackValue.isEmpty())
            QSettings().setValue(QStringLiteral("recording/basePath"), resolve(fallbackValue));
        CameraManager* manager = newManager();
        const QString expected = usable ? resolve(storeValue.isEmpty() ? fallbackValue : storeValue)
                                        : defaultRecordingBasePath();
        QCOMPARE(manager->recordingBasePath(), expected);
        // A usable value ends up in the store wherever it came from. An unusable one is emptied
        // there, so the next start does not try it again.
        QCOMPARE(store()->recordingBasePath(), usable ? expected : QString());
        // Nothing was asked by the user during a load, so neither the move nor the forgetting may
        // show a message.
        QCOMPARE(manager->statusMessage(), QString());
    }

    // Folder text that Qt's file classes would take for a resource path,
    // typed or kept in the settings, names a folder under the working folder.
    void colonFolderTextNamesAFileSystemFolder()
    {
        const QString work = QDir::currentPath();
        // The working folder belongs to the whole process, so the guard sets it back even when a
        // comparison below fails and leaves the function early.
        QVERIFY(QDir::setCurrent(m_base->path()));
        const auto backToWork = qScopeGuard([&] { QDir::setCurrent(work); });
        // Asked from the system again instead of taken from m_base, because the path reported for
        // the working folder can be spelled differently when a part of it is a link.
        const QString here = QDir::currentPath();
        {
            LocalSettingsStore kept;
            kept.load();
            // The ".." takes away the part before it, ":e" with its line break, so what is left is
            // "kept" below the working folder. The leading colon is there because Qt's file
            // classes read such paths as resources.
            kept.setRecordingBasePath(QStringLiteral(":e\n/../kept"));
            kept.setRecordingSlotBasePath(2, QStringLiteral(":slot"));
        }
        CameraManager* manager = newManager();
        QCOMPARE(manager->recordingBasePath(), here + QStringLiteral("/kept"));
        QCOMPARE(store()->recordingBasePath(), here + QStringLiteral("/kept"));
        QCOMPARE(manager->recordingBasePathForSlot(2), here + QStringLiteral("/:slot"));
        QCOMPARE(manager->recordingBasePathUrlForSlot(2), QUrl::fromLocalFile(here + QStringLiteral("/:slot")));

        QVERIFY(manager->setRecordingBasePath(QStringLiteral(":e\n/../typed")));
        QCOMPARE(manager->recordingBasePath(), here + QStringLiteral("/typed"));
        QCOMPARE(store()->recordingBasePath(), here + QStringLiteral("/typed"));
        QCOMPARE(manager->recordingBasePathUrl(), QUrl::fromLocalFile(here + QStringLiteral("/typed")));
        // Repeated slashes collapse and the last one goes, so "://" leaves a folder named ":" in
        // the working folder. The check below makes sure it was really created on the disk.
        QVERIFY(manager->setRecordingBasePathForSlot(1, QStringLiteral("://")));
        QCOMPARE(manager->recordingBasePathForSlot(1), here + QStringLiteral("/:"));
        QVERIFY(QFileInfo(here + QStringLiteral("/:")).isDir());
    }

    void slotOverrides()
    {
        CameraManager* manager = newManager();
        // The layout has two slots, so slot 3 is refused before the folder is looked at.
        QVERIFY(!manager->setRecordingBasePathForSlot(3, m_base->path()));
        QCOMPARE(manager->statusMessage(), QStringLiteral("잘못된 슬롯입니다"));
        manager->setRecordingBasePath(m_base->path());
        // Empty text for a slot without an override succeeds. The slot then follows the global
        // folder, and the message is the general one with no slot number in it.
        QVERIFY(manager->setRecordingBasePathForSlot(1, QString()));
        QCOMPARE(manager->statusMessage(), QStringLiteral("녹화 경로가 변경되었습니다"));

        QSignalSpy relayed(manager, &CameraManager::recordingSlotBasePathsChanged);
        const QString slotFolder = m_base->path() + QStringLiteral("/slot1");
        QVERIFY(manager->setRecordingBasePathForSlot(1, QUrl::fromLocalFile(slotFolder).toString()));
        QCOMPARE(manager->statusMessage(), QStringLiteral("슬롯 1 녹화 경로가 변경되었습니다"));
        // At least one signal, not exactly one: the test fixes only that the store's change is
        // passed on by the manager.
        QVERIFY(relayed.count() >= 1);
        QCOMPARE(manager->recordingBasePathForSlot(1), slotFolder);
        QCOMPARE(manager->recordingBasePathUrlForSlot(1), QUrl::fromLocalFile(slotFolder));
        QCOMPARE(manager->recordingBasePathForSlot(2), m_base->path());
        QVERIFY(manager->setRecordingBasePathForSlot(1, slotFolder));
        QCOMPARE(manager->statusMessage(), QStringLiteral("녹화 경로가 설정되어 있습니다"));
        // The folder of a slot is checked for writing like the global one.
        QVERIFY(!manager->setRecordingBasePathForSlot(2, QStringLiteral("/proc")));
        QCOMPARE(manager->statusMessage(), QStringLiteral("녹화 경로 변경 실패"));

        // The override never moves a recording: paths are built under the global folder.
        const QString path = Access::buildPath(manager, QStringLiteral("cam_x"));
        QVERIFY2(path.startsWith(m_base->path() + QStringLiteral("/cam_x/")), qPrintable(path));

        manager->clearRecordingBasePathForSlot(1);
        QCOMPARE(manager->statusMessage(), QStringLiteral("슬롯 1 녹화 경로를 기본값으로 되돌렸습니다"));
        QCOMPARE(manager->recordingBasePathForSlot(1), m_base->path());
        QVERIFY(!manager->tryPickRecordingBasePath());
        QVERIFY(!manager->tryPickRecordingBasePathForSlot(1));
    }

    void filePathsAndNames()
    {
        CameraManager* manager = newManager({storedWired("reg_a", "/dev/video7", "Cam A")});
        manager->setRecordingBasePath(m_base->path());
        // The folder is named after the entry, not after the registered "Cam A". The outer blanks,
        // the question mark and the dots at the end are dropped, so the name becomes "Front cam".
        Access::addEntry(manager, QStringLiteral("cam_a"), QStringLiteral("  Front? cam.. "), QStringLiteral("wired"),
                         QStringLiteral("streaming"), QStringLiteral("reg_a"));
        const QString day = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        const QString first = Access::buildPath(manager, QStringLiteral("cam_a"));
        QCOMPARE(QFileInfo(first).absolutePath(), m_base->path() + QStringLiteral("/Front cam/") + day);
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{8}-\\d{6}_wired\\.mp4$")).match(QFileInfo(first).fileName()).hasMatch(),
                 qPrintable(first));

        // With stored image settings the name carries their tag.
        store()->setWiredImageSettingsFor(QStringLiteral("reg_a"), QVariantMap{{"flip", 0}, {"mirror", 1}, {"focus", 0},
                                                                                {"shading", 5}, {"sense", 3}});
        // The tag lists the values in a fixed order: flip 0 reads "Flip-Off", mirror 1
        // "Mirror-On", focus 0 "FocusAssist-Off", and shading and sense appear as their numbers 5
        // and 3. Without stored settings, as in the first path, the name ends after the type.
        const QString tagged = Access::buildPath(manager, QStringLiteral("cam_a"));
        QVERIFY2(tagged.endsWith(QStringLiteral("_wired_Flip-Off_Mirror-On_FocusAssist-Off_Shading-5_Sense-3.mp4")),
                 qPrintable(tagged));
    }

    // ---- profiles and recording information ----

    void profilesAndQuality()
    {
        CameraManager* manager =
            newManager({storedWired("reg_a", "/dev/video7", "Cam A"), storedWired("reg_b", "/dev/video8", "Cam B")});
        layout()->setLayoutMode(QStringLiteral("dual"));
        QVERIFY(layout()->assignCamera(QStringLiteral("slot-1"), QStringLiteral("reg_a")));
        QVERIFY(layout()->assignCamera(QStringLiteral("slot-2"), QStringLiteral("reg_b")));
        // Both slots get a quality other than "standard", so a registered camera that wrongly took
        // its slot's quality would show at once.
        store()->setRecordingEncodingQualityForSlot(1, QStringLiteral("lossless"));
        store()->setRecordingEncodingQualityForSlot(2, QStringLiteral("high_performance"));
        store()->setRecordingOutputProfileForSlot(2, QStringLiteral("720p30"));
        Access::addEntry(manager, QStringLiteral("cam_a"), QStringLiteral("Cam A"), QStringLiteral("wired"),
                         QStringLiteral("connecting"), QStringLiteral("reg_a"));
        Access::addEntry(manager, QStringLiteral("cam_b"), QStringLiteral("Cam B"), QStringLiteral("wired"),
                         QStringLiteral("connecting"), QStringLiteral("reg_b"));
        Access::addEntry(manager, QStringLiteral("cam_u"), QStringLiteral("Loose"), QStringLiteral("wired"),
                         QStringLiteral("connecting"), QString());

        // A registered camera never takes its slot's quality; its profile falls back to the slot's.
        QVariantMap info = manager->recordingInfo(QStringLiteral("cam_a"));
        QCOMPARE(info.value("encodingQualityPreset").toString(), QStringLiteral("standard"));
        QCOMPARE(info.value("slotIndex").toInt(), 1);
        info = manager->recordingInfo(QStringLiteral("cam_b"));
        QCOMPARE(info.value("recordingOutputProfile").toString(), QStringLiteral("720p30"));
        QCOMPARE(info.value("encodingQualityPreset").toString(), QStringLiteral("standard"));
        QCOMPARE(info.value("slotIndex").toInt(), 2);
        QCOMPARE(info.value("name").toString(), QStringLiteral("Cam B"));
        // No player has seen a frame yet, so the resolution is described by the profile instead of
        // by numbers.
        QCOMPARE(info.value("resolution").toString(), QStringLiteral("프로필 기본"));
        // An unregistered camera is in no slot and takes slot 1's quality.
        QCOMPARE(manager->recordingInfo(QStringLiteral("cam_u")).value("encodingQualityPreset").toString(),
                 QStringLiteral("lossless"));

        // A choice stored for the camera itself wins over the slot for the profile and over
        // "standard" for the quality.
        store()->setRecordingEncodingQualityForCamera(QStringLiteral("reg_b"), QStringLiteral("lossless"));
        store()->setRecordingOutputProfileForCamera(QStringLiteral("reg_b"), QStringLiteral("360p30"));
        info = manager->recordingInfo(QStringLiteral("cam_b"));
        QCOMPARE(info.value("encodingQualityPreset").toString(), QStringLiteral("lossless"));
        QCOMPARE(info.value("recordingOutputProfile").toString(), QStringLiteral("360p30"));

        // Neither an entry nor a player: the defaults only.
        info = manager->recordingInfo(QStringLiteral("cam_none"));
        // An unknown id gives a map that can still be shown: slot 1 and the global folder are
        // filled in, a dash takes the place of the resolution, and keys that need an entry or a
        // running recording are left out.
        QCOMPARE(info.value("recordingStatus").toString(), QStringLiteral("idle"));
        QCOMPARE(info.value("slotIndex").toInt(), 1);
        QCOMPARE(info.value("resolution").toString(), QStringLiteral("\u2014"));
        QCOMPARE(info.value("usesGlobalBasePath").toBool(), true);
        QCOMPARE(info.value("basePath").toString(), manager->recordingBasePath());
        QVERIFY(!info.contains("name"));
        QVERIFY(!info.contains("plannedOutputWidth"));
        // cam_a has no profile stored and its source format is not known, so there is nothing to
        // prefer and the result is empty.
        QCOMPARE(manager->preferredRecordingOutputProfileForCamera(QStringLiteral("cam_a")), QString());
        QCOMPARE(manager->recordingOutputProfileIdForSource(1920, 1080, 30), QStringLiteral("1080p30"));
    }

    // The settings drawer asks the store for the camera's registration at
    // the slot the camera's recording information names; what it is told is
    // what the camera records with, wherever the camera sits, while the
    // selected slot holds other values than slot 1.
    void drawerReadsWhatTheRecordingUses_data()
    {
        // Each row gives where the camera sits, whether it is registered, and what both the
        // recording information and the store must then answer. "drawerSlot" is 1 for a camera in
        // no slot.
        QTest::addColumn<QString>("slotId");       // "" for a camera in no slot
        QTest::addColumn<QString>("registration"); // "" for an unregistered camera
        QTest::addColumn<bool>("ownChoice");
        QTest::addColumn<int>("drawerSlot");
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("quality");
        // Slot 1 holds 720p30/lossless, the selected slot 2 480p30/high_performance,
        // reg_a's own choice is 360p30/lossless.
        QTest::newRow("no slot, own choice") << "" << "reg_a" << true << 1 << "360p30" << "lossless";
        QTest::newRow("no slot, no own choice") << "" << "reg_a" << false << 1 << "720p30" << "standard";
        QTest::newRow("no slot, unregistered") << "" << "" << false << 1 << "720p30" << "lossless";
        QTest::newRow("slot 1, own choice") << "slot-1" << "reg_a" << true << 1 << "360p30" << "lossless";
        QTest::newRow("slot 1, no own choice") << "slot-1" << "reg_a" << false << 1 << "720p30" << "standard";
        QTest::newRow("slot 2, own choice") << "slot-2" << "reg_a" << true << 2 << "360p30" << "lossless";
        QTest::newRow("slot 2, no own choice") << "slot-2" << "reg_a" << false << 2 << "480p30" << "standard";
    }
    void drawerReadsWhatTheRecordingUses()
    {
        QFETCH(QString, slotId);
        QFETCH(QString, registration);
        QFETCH(bool, ownChoice);
        QFETCH(int, drawerSlot);
        QFETCH(QString, profile);
        QFETCH(QString, quality);
        CameraManager* manager = newManager({storedWired("reg_a", "/dev/video7", "Cam A")});
        store()->setRecordingOutputProfileForSlot(1, QStringLiteral("720p30"));
        store()->setRecordingEncodingQualityForSlot(1, QStringLiteral("lossless"));
        store()->setRecordingOutputProfileForSlot(2, QStringLiteral("480p30"));
        store()->setRecordingEncodingQualityForSlot(2, QStringLiteral("high_performance"));
        // Assigning needs a registration, and the row without one has no slot, so this is passed
        // over there.
        if (!slotId.isEmpty())
            QVERIFY(layout()->assignCamera(slotId, registration));
        // The selection is moved away from slot 1 in every row. Code that asked the selected slot
        // instead of the camera's own would get 480p30 or "high_performance" and fail the rows
        // that expect slot 1's values.
        layout()->setSelectedSlotId(QStringLiteral("slot-2"));
        if (ownChoice) {
            store()->setRecordingOutputProfileForCamera(registration, QStringLiteral("360p30"));
            store()->setRecordingEncodingQualityForCamera(registration, QStringLiteral("lossless"));
        }
        // Guards the rows without an own choice: had the assignment stored a default profile for
        // the camera, they would pass for the wrong reason or test something else.
        QCOMPARE(store()->hasRecordingOutputProfileForCamera(QStringLiteral("reg_a")), ownChoice);
        Access::addEntry(manager, QStringLiteral("cam_a"), QStringLiteral("Cam A"), QStringLiteral("wired"),
                         QStringLiteral("connecting"), registration);

        // Taking "slot 2, no own choice" as an example: the slot index is 2, the profile 480p30
        // comes from that slot, and the quality is "standard" although the slot holds
        // "high_performance", as the camera is registered.
        const QVariantMap info = manager->recordingInfo(QStringLiteral("cam_a"));
        QCOMPARE(info.value("slotIndex").toInt(), drawerSlot);
        QCOMPARE(info.value("recordingOutputProfile").toString(), profile);
        QCOMPARE(info.value("encodingQualityPreset").toString(), quality);
        // The same two questions put to the store, with the slot the information named. Equal
        // answers mean that what is displayed and what is recorded cannot differ.
        QCOMPARE(store()->recordingOutputProfileFor(registration, drawerSlot), profile);
        QCOMPARE(store()->recordingEncodingQualityFor(registration, drawerSlot), quality);
    }

    void slotAssignmentGivesDefaultProfile()
    {
        QVariantMap wireless{{"registeredCameraId", "reg_w"}, {"type", "wireless"}, {"stableKey", "wireless:ssid:NOLT_X#sn:W1"},
                             {"serialNumber", "W1"},           {"displayName", "Air"}, {"wifiSsid", "NOLT_X"}};
        CameraManager* manager = newManager({wireless, storedWired("reg_a", "/dev/video7", "Cam A")});
        layout()->setLayoutMode(QStringLiteral("dual"));
        LogCapture log;
        // A wireless camera needs no known source format for its default, so the profile is stored
        // during the assignment itself.
        QVERIFY(layout()->assignCamera(QStringLiteral("slot-2"), QStringLiteral("reg_w")));
        QCOMPARE(store()->recordingOutputProfileForCamera(QStringLiteral("reg_w")), QStringLiteral("1080p30"));
        QVERIFY(store()->hasRecordingOutputProfileForCamera(QStringLiteral("reg_w")));

        // A wired camera before its format is known waits; a user's choice is never overwritten.
        QVERIFY(layout()->assignCamera(QStringLiteral("slot-1"), QStringLiteral("reg_a")));
        QVERIFY(!store()->hasRecordingOutputProfileForCamera(QStringLiteral("reg_a")));
        QCOMPARE(log.count(QRegularExpression(QStringLiteral("^recording-profile-reset-pending slot= 1 regId= reg_a$"))), 1);
        // The choice is stored while the reset of reg_a is still pending, and only then are the
        // formats announced. The pending reset has to notice the choice and give up, so the
        // profile stays 480p30 and no reset is logged.
        store()->setRecordingOutputProfileForCamera(QStringLiteral("reg_a"), QStringLiteral("480p30"));
        Access::emitFormatsChanged(manager);
        QCOMPARE(store()->recordingOutputProfileForCamera(QStringLiteral("reg_a")), QStringLiteral("480p30"));
        QCOMPARE(log.count(QRegularExpression(QStringLiteral("^recording-profile-reset camera= reg_a"))), 0);
    }

    void diskFullRowsAndTheDialogDelay()
    {
        CameraManager* manager =
            newManager({storedWired("reg_a", "/dev/video7", "Cam A"), storedWired("reg_b", "/dev/video8", "Cam B")});
        layout()->setLayoutMode(QStringLiteral("dual"));
        QVERIFY(layout()->assignCamera(QStringLiteral("slot-1"), QStringLiteral("reg_a")));
        Access::addEntry(manager, QStringLiteral("cam_a"), QStringLiteral("Cam A"), QStringLiteral("wired"),
                         QStringLiteral("streaming"), QStringLiteral("reg_a"));
        // No registration means no slot, which the dialog shows as slot index 0, and 0 sorts
        // before slot 1.
        Access::addEntry(manager, QStringLiteral("cam_n"), QStringLiteral("Nowhere"), QStringLiteral("wired"),
                         QStringLiteral("streaming"), QString());
        const QString folder = m_base->path() + QStringLiteral("/day");
        QDir().mkpath(folder);
        // Writes a file of exactly the size asked for and returns its path. The content does not
        // matter, as only the size decides here whether something was salvaged.
        const auto fileOf = [&](const QString& name, int size) {
            QFile file(folder + '/' + name);
            file.open(QIODevice::WriteOnly);
            file.write(QByteArray(size, 'x'));
            return file.fileName();
        };
        const QString usable = fileOf(QStringLiteral("a.mp4"), 4096);
        // One byte short of 2 KiB, so the end counts as not salvaged even though it is reported
        // with success.
        const QString tooSmall = fileOf(QStringLiteral("n.mp4"), 2047);
        QSignalSpy dialog(manager, &CameraManager::diskFullDialogRequested);

        // A camera in no slot sorts first; a 2047-byte file is no salvage; a
        // second end of the same camera adds no row.
        Access::stopRequested(manager, QStringLiteral("cam_a"), QStringLiteral("disk_full"));
        // The three requests make the collector expect three ends. Two arrive below, and the third
        // is missing on purpose, so the dialog has to come by its timer.
        Access::stopRequested(manager, QStringLiteral("cam_n"), QStringLiteral("disk_full"));
        Access::stopRequested(manager, QStringLiteral("cam_late"), QStringLiteral("disk_full"));
        Access::diskFullEnded(manager, QStringLiteral("cam_a"), usable, true);
        Access::diskFullEnded(manager, QStringLiteral("cam_a"), usable, true);
        Access::diskFullEnded(manager, QStringLiteral("cam_n"), tooSmall, true);
        // Two of three cameras have ended, so the dialog is still held back to gather the rest
        // into one.
        QCOMPARE(dialog.count(), 0);
        // "cam_late" never ends: the dialog comes 2500 ms after the latest end.
        QElapsedTimer clock;
        clock.start();
        QVERIFY(dialog.wait(4000));
        // The clock starts slightly after the last end and timers may fire early, so 200 ms are
        // allowed below the full 2500.
        QVERIFY2(clock.elapsed() >= 2300, qPrintable(QString::number(clock.elapsed())));
        QVariantMap payload = dialog.at(0).at(0).toMap();
        QVariantList rows = payload.value("rows").toList();
        // cam_a ended twice and still has one row. The rows follow the slot index, not the order
        // of the ends, so cam_n comes first although it ended last.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).toMap().value("cameraId").toString(), QStringLiteral("cam_n"));
        QCOMPARE(rows.at(0).toMap().value("slotIndex").toInt(), 0);
        QCOMPARE(rows.at(0).toMap().value("salvaged").toBool(), false);
        // A row without a salvaged file carries no name, so the dialog cannot point to a file too
        // small to use.
        QCOMPARE(rows.at(0).toMap().value("fileName").toString(), QString());
        QCOMPARE(rows.at(1).toMap().value("cameraName").toString(), QStringLiteral("Cam A"));
        QCOMPARE(rows.at(1).toMap().value("fileName").toString(), QStringLiteral("a.mp4"));
        QCOMPARE(payload.value("anySalvaged").toBool(), true);
        QCOMPARE(payload.value("folderPath").toString(), folder);

        // A late end gets a dialog of its own, still naming the first salvage's folder.
        Access::diskFullEnded(manager, QStringLiteral("cam_late"), QString(), false);
        // No end is awaited any more, so this one brings the dialog during the call, without the
        // timer. The folder of the first salvage is kept until the user acknowledges.
        QCOMPARE(dialog.count(), 2);
        payload = dialog.at(1).at(0).toMap();
        QCOMPARE(payload.value("anySalvaged").toBool(), false);
        QCOMPARE(payload.value("folderPath").toString(), folder);
        manager->acknowledgeDiskFullDialog();
        // With the folder forgotten and nobody awaited, the next end again gives a dialog at once.
        // Its folder is empty, which shows that the acknowledgement took effect.
        Access::stopRequested(manager, QStringLiteral("cam_n"), QStringLiteral("user_stop"));
        Access::diskFullEnded(manager, QStringLiteral("cam_n"), tooSmall, false);
        QCOMPARE(dialog.at(2).at(0).toMap().value("folderPath").toString(), QString());

        // A warning of a camera without an entry changes nothing; of a shown one it names it.
        manager->setRecordingBasePath(m_base->path());
        const QString before = manager->statusMessage();
        Access::statusChanged(manager, QStringLiteral("cam_none"), QStringLiteral("warning"));
        QCOMPARE(manager->statusMessage(), before);
        Access::statusChanged(manager, QStringLiteral("cam_a"), QStringLiteral("warning"));
        QCOMPARE(manager->statusMessage(), QStringLiteral("Cam A: 녹화 중 일부 프레임이 누락되었습니다"));
        QCOMPARE(entryOf(manager, QStringLiteral("cam_a")).value("recordingStatus").toString(), QStringLiteral("warning"));
    }

    // ---- refusals ----

    void startRefusals()
    {
        CameraManager* manager = newManager({storedWired("reg_a", "/dev/video7", "Cam A")});
        LogCapture log;
        // No entry exists yet, so the refusal comes before any player is looked up.
        manager->startRecording(QStringLiteral("cam_a"));
        QCOMPARE(manager->statusMessage(), QStringLiteral("녹화할 카메라가 없습니다"));

        Access::addEntry(manager, QStringLiteral("cam_a"), QStringLiteral("Cam A"), QStringLiteral("wired"),
                         QStringLiteral("connecting"), QStringLiteral("reg_a"));
        Access::addPlayer(manager, QStringLiteral("cam_a"));
        // The entry is still "connecting", which refuses the start and leaves no pending flag
        // behind. A flag left set would block later starts of the same camera.
        manager->startRecording(QStringLiteral("cam_a"));
        QCOMPARE(manager->statusMessage(), QStringLiteral("스트리밍 중인 카메라만 녹화할 수 있습니다"));
        QCOMPARE(entryOf(manager, QStringLiteral("cam_a")).value("recordingPending").toBool(), false);
        QCOMPARE(log.count(QRegularExpression(
                     QStringLiteral("^recording-start-failed cameraId= cam_a reason=not-streaming status= connecting$"))),
                 1);

        // The bulk calls report how many cameras they acted on. With nobody eligible the start
        // gives 0 and a message, and with nobody recording the stop gives 0.
        QCOMPARE(manager->startRecordingAllEligible(), 0);
        QCOMPARE(manager->statusMessage(), QStringLiteral("녹화 가능한 슬롯이 없습니다"));
        QVERIFY(!manager->canStopRecordingAll());
        QCOMPARE(manager->stopRecordingAll(), 0);
        // Blank, unknown and missing ids all answer "not recording" instead of failing, as the
        // registry asks this before it renames or removes a camera.
        QVERIFY(!manager->isRegisteredCameraRecording(QStringLiteral("  ")));
        QVERIFY(!manager->isRegisteredCameraRecording(QStringLiteral("reg_none")));
        QVERIFY(!manager->isRecording(QStringLiteral("cam_none")));

        // A player that refuses (no preview running) leaves the entry in "error".
        Access::addEntry(manager, QStringLiteral("cam_s"), QStringLiteral("S"), QStringLiteral("wired"),
                         QStringLiteral("streaming"), QString());
        // The entry claims to stream while its player was not started. The manager's own check
        // passes and the player's refusal has to be carried back into the entry: pending cleared,
        // status "error" and the reason in the message.
        Access::addPlayer(manager, QStringLiteral("cam_s"));
        manager->startRecording(QStringLiteral("cam_s"));
        const QVariantMap entry = entryOf(manager, QStringLiteral("cam_s"));
        QCOMPARE(entry.value("recording").toBool(), false);
        QCOMPARE(entry.value("recordingPending").toBool(), false);
        QCOMPARE(entry.value("recordingStatus").toString(), QStringLiteral("error"));
        QVERIFY2(manager->statusMessage().startsWith(QStringLiteral("녹화 시작 실패: ")), qPrintable(manager->statusMessage()));

        const QString reason = manager->h264EncoderUnavailableReason();
        // The text names the encoders in the order they are tried and then those found, so a
        // message about a missing encoder can be read without the machine at hand.
        QVERIFY2(reason.startsWith(QStringLiteral("platform=linux probeOrder=qsvh264enc,nvh264enc,openh264enc available=")),
                 qPrintable(reason));
        QCOMPARE(manager->h264EncoderAvailable(), !mavo::video::availablePreferredH264Encoders().isEmpty());
    }
    // ---- real recordings ----

    void recordingLandsAndPlaysBack()
    {
        QString regA;
        const QString id = streamingCamA(&regA);
        QVERIFY(!id.isEmpty());
        CameraManager* manager = this->manager();
        LogCapture log;

        QCOMPARE(manager->eligibleRecordingStartCount(), 1);
        manager->startRecording(id);
        QVERIFY2(manager->statusMessage().startsWith(QStringLiteral("녹화 시작: ")), qPrintable(manager->statusMessage()));
        // The file name is cut out of the message, then compared with the recording information,
        // the message at the end and the file on the disk. All of them have to agree.
        const QString fileName = manager->statusMessage().mid(QStringLiteral("녹화 시작: ").size());
        QVERIFY(entryOf(manager, id).value("recordingPending").toBool());
        // A start in flight already counts as recording for the registry, so the camera cannot be
        // renamed or removed between the request and the first frame.
        QVERIFY(manager->isRegisteredCameraRecording(regA));
        // A second start or a toggle while the start is in flight changes nothing.
        manager->toggleRecording(id);
        QVERIFY(manager->isRecording(id));
        // A ready report of an earlier session is ignored.
        Access::ready(manager, id, Access::player(manager, id)->recordingSession() - 1);
        QCOMPARE(entryOf(manager, id).value("recordingStatus").toString(), QStringLiteral("starting"));
        QVERIFY(entryOf(manager, id).value("recordingPending").toBool());
        QVERIFY(waitRecording(manager, id));
        QVERIFY(entryOf(manager, id).value("recordingStartedAtMs").toLongLong() > 0);
        QCOMPARE(manager->activeRecordingCount(), 1);
        QVERIFY(manager->canStopRecordingAll());
        // The registry asks the manager: a recording camera keeps its name and registration.
        QVERIFY(!registry()->renameCamera(regA, QStringLiteral("Other")));
        QVERIFY(!registry()->unregisterCamera(regA));
        const QVariantMap info = manager->recordingInfo(id);
        QCOMPARE(info.value("recording").toBool(), true);
        QCOMPARE(info.value("appliedOutputProfile").toString(), QStringLiteral("240p30"));
        QCOMPARE(info.value("plannedOutputHeight").toInt(), 240);
        QVERIFY(info.value("filePath").toString().endsWith(fileName));
        QTest::qWait(1500);

        // The same call that was ignored during the start now stops, since the recording is no
        // longer pending.
        manager->toggleRecording(id);
        QCOMPARE(manager->statusMessage(), QStringLiteral("녹화 저장 중…"));
        QVERIFY(waitIdle(manager, id));
        QCOMPARE(manager->statusMessage(), QStringLiteral("녹화 저장 완료: ") + fileName);
        QCOMPARE(entryOf(manager, id).value("recordingStatus").toString(), QStringLiteral("idle"));
        QCOMPARE(entryOf(manager, id).value("recordingStartedAtMs").toLongLong(), 0);

        const QString day = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        const QString path = m_base->path() + QStringLiteral("/Cam A/") + day + '/' + fileName;
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{8}-\\d{6}_wired\\.mp4$")).match(fileName).hasMatch(), qPrintable(fileName));
        const RecordingFileFacts facts = readRecordingFile(path);
        QVERIFY2(facts.readable, qPrintable(path));
        QCOMPARE(facts.videoCaps, QStringLiteral("video/x-h264"));
        // Recorded for at least 1500 ms, of which the file must hold 1000. The margin covers the
        // frames lost at the start and at the end.
        QVERIFY2(facts.durationMs >= 1000, qPrintable(QString::number(facts.durationMs)));
        // Above the size under which a disk-full end is not counted as salvaged.
        QVERIFY(QFileInfo(path).size() > 2048);
        QVERIFY(QFile::exists(recordingMetaPathFor(path)));
        // Besides the start itself the pattern pins the applied settings: 240p30 from the slot,
        // "standard" because the camera is registered, and an encoded stream instead of a copied
        // one.
        QCOMPARE(log.count(QRegularExpression(QStringLiteral("^recording-started cameraId= %1 session= \\d+ encoder= \\S+ "
                                                             "outputProfile= 240p30 encodingQuality= standard streamCopy= 0 path= ")
                                                  .arg(id))),
                 1);
        QCOMPARE(log.count(QRegularExpression(QStringLiteral("^recording-finished cameraId= %1 path= ").arg(id))), 1);

        // Two files of one camera in the same second: the second carries "-2".
        QString first, second;
        for (int attempt = 0; attempt < 3; ++attempt) {
            // Each path is built from the clock. An empty file is enough to take the first name,
            // and the second call has to step aside for it.
            first = Access::buildPath(manager, id);
            QFile taken(first);
            QVERIFY(taken.open(QIODevice::WriteOnly));
            taken.close();
            second = Access::buildPath(manager, id);
            // The first 15 characters are the stamp: eight digits, a dash and six digits. If the
            // second changed between the two calls there was no clash and thus no "-2", so the
            // pair is tried again, up to three times.
            if (QFileInfo(second).fileName().left(15) == QFileInfo(first).fileName().left(15))
                break;
        }
        // chopped(4) takes ".mp4" off, so a name ending in "_wired.mp4" has to become
        // "_wired-2.mp4".
        QCOMPARE(second, first.chopped(4) + QStringLiteral("-2.mp4"));
    }

    void bulkStartAndStop()
    {
        QString a, b;
        QVERIFY(twoStreamingCameras(QStringLiteral("slot-1"), &a, &b));
        CameraManager* manager = this->manager();

        QCOMPARE(manager->eligibleRecordingStartCount(), 2);
        // The return value counts the starts requested. Both cameras are pending afterwards, so
        // none is eligible for a second start.
        QCOMPARE(manager->startRecordingAllEligible(), 2);
        QCOMPARE(manager->statusMessage(), QStringLiteral("전체 녹화 시작: 2대"));
        QCOMPARE(manager->eligibleRecordingStartCount(), 0);
        // While a start is still in flight nothing may be stopped in bulk.
        QVERIFY(!manager->canStopRecordingAll());
        QCOMPARE(manager->stopRecordingAll(), 0);
        QVERIFY(waitRecording(manager, a));
        QVERIFY(waitRecording(manager, b));
        // The ticks grow with the frames of each preview. More than 10 new ones in 1.5 s show that
        // the preview goes on beside the recording branch.
        const int ticksA = manager->frameTicks().value(a).toInt();
        const int ticksB = manager->frameTicks().value(b).toInt();
        QTest::qWait(1500);
        // The previews keep running while both record.
        QVERIFY(manager->frameTicks().value(a).toInt() > ticksA + 10);
        QVERIFY(manager->frameTicks().value(b).toInt() > ticksB + 10);
        // Read before the stop, while the information still belongs to the running recordings.
        const QString pathA = manager->recordingInfo(a).value("filePath").toString();
        const QString pathB = manager->recordingInfo(b).value("filePath").toString();

        QCOMPARE(manager->activeRecordingCount(), 2);
        QCOMPARE(manager->stopRecordingAll(), 2);
        QCOMPARE(manager->statusMessage(), QStringLiteral("전체 녹화 종료: 2대"));
        QVERIFY(waitIdle(manager, a));
        QVERIFY(waitIdle(manager, b));
        // After the stop the preview must run on as well: taking the recording branch out may not
        // leave the pipeline blocked.
        const int afterA = manager->frameTicks().value(a).toInt();
        QTest::qWait(300);
        QVERIFY(manager->frameTicks().value(a).toInt() > afterA);
        // Both files are read back one by one, since stopping them together must not cost either
        // of them its end or its metadata.
        for (const QString& path : {pathA, pathB}) {
            const RecordingFileFacts facts = readRecordingFile(path);
            QVERIFY2(facts.readable, qPrintable(path));
            QCOMPARE(facts.videoCaps, QStringLiteral("video/x-h264"));
            QVERIFY(facts.durationMs >= 1000);
            QVERIFY(QFile::exists(recordingMetaPathFor(path)));
        }
        QCOMPARE(manager->activeRecordingCount(), 0);
    }

    void diskFullStopsTheVolume_data()
    {
        QTest::addColumn<bool>("sameVolume");
        QTest::newRow("same volume") << true;
        QTest::newRow("other volume") << false;
    }

    void diskFullStopsTheVolume()
    {
        QFETCH(bool, sameVolume);
        QTemporaryDir shm(QStringLiteral("/dev/shm/mavo-rec-XXXXXX"));
        // The second case needs a memory file system that is really another volume. Where the
        // temporary folder is on the same one, the case says nothing and is skipped.
        if (!sameVolume && (!shm.isValid() || storageRootFor(shm.path()) == storageRootFor(m_base->path())))
            QSKIP("no second volume here");
        QString a, b;
        QVERIFY(twoStreamingCameras(QStringLiteral("slot-2"), &a, &b));
        CameraManager* manager = this->manager();

        // Cam B starts under the test's folder before the base folder changes, and Cam A after it.
        // A running recording keeps its path, so the two write to different volumes at the same
        // time.
        manager->startRecording(b);
        if (!sameVolume)
            QVERIFY(manager->setRecordingBasePath(shm.path()));
        manager->startRecording(a);
        QVERIFY(waitRecording(manager, a));
        QVERIFY(waitRecording(manager, b));
        QTest::qWait(1200);

        QSignalSpy dialog(manager, &CameraManager::diskFullDialogRequested);
        LogCapture log;
        // Which recording ends first is left to the machine. The order is noted here because the
        // folder the dialog names depends on it.
        QStringList endOrder;
        for (const QString& id : {a, b})
            connect(Access::player(manager, id), &CameraPreviewPlayer::recordingFinished, this,
                    [&endOrder](const QString& cameraId) { endOrder.append(cameraId); });
        // The slot-2 camera's player finds its disk full.
        Access::player(manager, a)->stopRecording(QStringLiteral("disk_full"));
        QVERIFY(waitIdle(manager, a));
        if (!sameVolume) {
            // The signal may have come while waitIdle() ran its loop, so the count is looked at
            // before waiting for a new one.
            QVERIFY(dialog.count() == 1 || dialog.wait(5000));
            // Time for a wrong stop of Cam B to show, which is on another volume and has to go on
            // recording.
            QTest::qWait(300);
            QVERIFY(manager->isRecording(b));
            const QVariantList rows = dialog.at(0).at(0).toMap().value("rows").toList();
            QCOMPARE(rows.size(), 1);
            QCOMPARE(rows.at(0).toMap().value("cameraId").toString(), a);
            const QString pathB = manager->recordingInfo(b).value("filePath").toString();
            manager->stopRecording(b);
            QVERIFY(waitIdle(manager, b));
            // An ordinary stop afterwards must not be taken into the disk-full list, so the count
            // stays at one.
            QCOMPARE(dialog.count(), 1);
            QCOMPARE(manager->statusMessage(), QStringLiteral("녹화 저장 완료: ") + QFileInfo(pathB).fileName());
            return;
        }
        // Nobody stopped Cam B. It ends because its file is on the volume that Cam A found full.
        QVERIFY(waitIdle(manager, b));
        QVERIFY(dialog.count() == 1 || dialog.wait(5000));
        QTest::qWait(300);
        QCOMPARE(dialog.count(), 1);
        const QVariantMap payload = dialog.at(0).at(0).toMap();
        QCOMPARE(payload.value("anySalvaged").toBool(), true);
        const QVariantList rows = payload.value("rows").toList();
        // One dialog for both cameras, with the rows by slot: Cam B in slot 1 comes before Cam A
        // in slot 2, whichever ended first.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).toMap().value("slotIndex").toInt(), 1);
        QCOMPARE(rows.at(0).toMap().value("cameraId").toString(), b);
        QCOMPARE(rows.at(0).toMap().value("cameraName").toString(), QStringLiteral("Cam B"));
        QCOMPARE(rows.at(1).toMap().value("slotIndex").toInt(), 2);
        QCOMPARE(rows.at(1).toMap().value("cameraId").toString(), a);
        for (const QVariant& row : rows) {
            const QVariantMap r = row.toMap();
            QVERIFY(r.value("salvaged").toBool());
            const QString file = r.value("folderPath").toString() + '/' + r.value("fileName").toString();
            QVERIFY2(readRecordingFile(file).readable, qPrintable(file));
        }
        // The folder of the first file salvaged.
        QCOMPARE(endOrder.size(), 2);
        // Row 0 is Cam B and row 1 is Cam A, so the first entry of endOrder picks the row whose
        // folder the payload has to name.
        QCOMPARE(payload.value("folderPath").toString(),
                 rows.at(endOrder.constFirst() == b ? 0 : 1).toMap().value("folderPath").toString());
        QCOMPARE(log.count(QRegularExpression(QStringLiteral("^recording-disk-full cameraId= (%1|%2) salvaged= true path= ").arg(a, b))), 2);

        // The salvage folder opens through the desktop services until the dialog is acknowledged.
        UrlCatcher catcher;
        // Opening goes to the catcher instead of the desktop. After the acknowledgement there is
        // no folder left to open, so the list stays at one URL.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        manager->openDiskFullSalvageFolder();
        QCOMPARE(catcher.urls, QList<QUrl>{QUrl::fromLocalFile(payload.value("folderPath").toString())});
        manager->acknowledgeDiskFullDialog();
        manager->openDiskFullSalvageFolder();
        QCOMPARE(catcher.urls.size(), 1);
    }

    // A recording process killed mid-recording (a crash, a power cut)
    // leaves its staging files; the scan of the recording folder when the
    // next run loads it publishes each under its final name, playable to its
    // last second but one, with "recovered" metadata. Choosing a folder scans
    // it too. After a power cut the disk holds only what had reached storage,
    // and the kernel alone writes a file back half a minute or more later:
    // the recording's own syncs keep all but about its last fragment.
    void aKilledRecordingIsRecoveredByTheFolderScan_data()
    {
        // "lossMs" is how much of the recording may be missing. The power cut gets a second more,
        // because what was written after the last sync is lost with it.
        QTest::addColumn<bool>("powerCut");
        QTest::addColumn<qint64>("lossMs");
        QTest::newRow("process killed") << false << qint64(2000);
        QTest::newRow("power cut") << true << qint64(3000);
    }

    void aKilledRecordingIsRecoveredByTheFolderScan()
    {
        QFETCH(bool, powerCut);
        QFETCH(qint64, lossMs);
        QTemporaryDir images;
        const QString image = images.filePath(QStringLiteral("disk.img"));
        const QString cutImage = images.filePath(QStringLiteral("cut.img"));
        std::unique_ptr<LoopDisk> disk;
        if (powerCut) {
            // Mounting needs rights that not every machine gives, so the row is skipped there
            // instead of failing.
            MAVO_SKIP_IF_REFUSED(loopDeviceRefusal());
            // Room for the recordings above the low-space limit.
            disk = std::make_unique<LoopDisk>(m_base->path(), image, 256LL * 1024 * 1024);
            QVERIFY2(disk->error().isEmpty(), qPrintable(disk->error()));
        }
        RtspCameraSimulator camera;
        QVERIFY(camera.start());
        // Taken once and handed to the child, so the test knows both names beforehand and can
        // place a file in the way of one of them.
        const ChildRecordings started = childRecordingsNow();
        const QString& day = started.day;
        const QString& stamp = started.stamp;
        const QString& wiredPath = started.wiredPath;
        const QString& wirelessPath = started.wirelessPath;
        // A staging file whose final name another recording took meanwhile,
        // and one of a run that died before its first fragment was written.
        QVERIFY(QDir().mkpath(QFileInfo(wiredPath).absolutePath()));
        // This file holds 17 bytes. Their count is checked after the recovery to show that an
        // existing recording is not written over.
        QFile taken(wirelessPath);
        QVERIFY(QDir().mkpath(QFileInfo(wirelessPath).absolutePath()) && taken.open(QIODevice::WriteOnly));
        taken.write("another recording");
        taken.close();
        QTemporaryDir chosen(QDir::tempPath() + QStringLiteral("/rec-XXXXXX"));
        // An empty staging file in a folder that is chosen only later. It has nothing worth
        // publishing, so the scan has to remove it and not make a recording of it.
        const QString empty = chosen.path() + QStringLiteral("/Cam A/%1/20000101-000000_wired.mp4.part").arg(day);
        QFile emptyStaging(empty);
        QVERIFY(QDir().mkpath(QFileInfo(empty).absolutePath()) && emptyStaging.open(QIODevice::WriteOnly));
        emptyStaging.close();
        // What was there before the recording has reached the disk.
        {
            // Without this sync the day folders and the 17-byte file could be missing from the
            // copied image, and the recovery would be tested on a disk that no recording could
            // have left.
            const int base = ::open(QFile::encodeName(m_base->path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            QVERIFY(base >= 0 && ::syncfs(base) == 0);
            ::close(base);
        }

        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QStringLiteral(MAVO_RECORDING_CHILD), {wiredPath, camera.url(), wirelessPath});
        QVERIFY(child.waitForStarted(10000));
        QStringList ready;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         // Ends early when the child is no longer running, so a child that fails
                         // to start its recordings does not cost the full 30 s.
                         while (child.canReadLine())
                             ready.append(QString::fromUtf8(child.readLine()).trimmed());
                         return ready.size() == 2 || child.state() != QProcess::Running;
                     },
                     30000),
                 qPrintable(ready.join(' ')));
        QCOMPARE(ready.size(), 2);
        // The clock starts once both recordings are reported ready, so the time measured is time
        // in which both were running.
        QElapsedTimer recorded;
        recorded.start();
        QTest::qWait(5000);
        if (powerCut)
            QVERIFY(disk->copyImage(image, cutImage));
        ::kill(pid_t(child.processId()), SIGKILL);
        // The expected length is fixed right after the kill. Waiting for the process to end must
        // not add to it.
        const qint64 recordedMs = recorded.elapsed();
        QVERIFY(child.waitForFinished(10000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        // Both recordings are still in their staging files, so whatever appears under a final name
        // later comes from the recovery.
        for (const QString& path : {wiredPath, wirelessPath})
            QVERIFY2(QFileInfo(path + ".part").size() > 0, qPrintable(path));
        // The next start finds the disk as the power cut left it.
        if (powerCut)
            QVERIFY2(disk->remount(cutImage), qPrintable(disk->error()));

        LogCapture log;
        Setup setup;
        // The folder is in the store before the manager loads it, so the scan is set off by the
        // start alone, without a call from the test.
        setup.prepare = [this] { store()->setRecordingBasePath(m_base->path()); };
        // The scan of the loaded folder reports back through the event loop,
        // so a spy attached at once hears it.
        CameraManager* manager = ManagerFixture::newManager(setup);
        QStringList files;
        QStringList scanned;
        // Several scans may report, the one of the default folder among them, so the folders are
        // collected and the wait below asks for the one it needs.
        connect(manager, &CameraManager::interruptedRecordingsRecovered, this,
                [&](const QString& base, const QStringList& published) {
                    scanned.append(base);
                    files += published;
                });
        QVERIFY(QTest::qWaitFor([&] { return scanned.contains(m_base->path()); }, 20000));
        files.sort();
        // The wireless name is taken, so its recording is published with "-1" before the ending.
        // The taken file keeps its 17 bytes.
        const QString wirelessFree = wirelessPath.chopped(4) + QStringLiteral("-1.mp4");
        QCOMPARE(files, (QStringList{wiredPath, wirelessFree}));
        QCOMPARE(QFileInfo(wirelessPath).size(), qint64(17));
        QVERIFY(!QFile::exists(wiredPath + ".part"));
        QVERIFY(!QFile::exists(wirelessPath + ".part"));
        for (const QString& file : files) {
            const RecordingFileFacts facts = readRecordingFile(file);
            QVERIFY2(facts.readable, qPrintable(file));
            QCOMPARE(facts.videoCaps, QStringLiteral("video/x-h264"));
            // Example for the killed process: after 5100 ms of recording the file has to play at
            // least 3100 ms.
            QVERIFY2(facts.durationMs >= recordedMs - lossMs,
                     qPrintable(QStringLiteral("%1: %2 ms of %3").arg(file).arg(facts.durationMs).arg(recordedMs)));
            QFile metaFile(recordingMetaPathFor(file));
            QVERIFY2(metaFile.open(QIODevice::ReadOnly), qPrintable(metaFile.fileName()));
            const QJsonObject meta = QJsonDocument::fromJson(metaFile.readAll()).object();
            QCOMPARE(meta.value("stop_reason").toString(), QStringLiteral("recovered"));
            QCOMPARE(meta.value("stopReason").toString(), QStringLiteral("recovered"));
            QCOMPARE(meta.value("ok").toBool(), true);
            QCOMPARE(meta.value("filePath").toString(), file);
            // Whole seconds, rounded down: a file of 4700 ms is listed with 4.
            QCOMPARE(meta.value("durationSec").toInteger(), facts.durationMs / 1000);
            // Type and start time are no longer known to any running process. They have to be read
            // from the file name, which is why the start is compared with the stamp and not with
            // the time of the file.
            QCOMPARE(meta.value("cameraType").toString(),
                     file == wiredPath ? QStringLiteral("wired") : QStringLiteral("wireless"));
            QCOMPARE(meta.value("startedAt").toString(),
                     QDateTime::fromString(stamp, QStringLiteral("yyyyMMdd-HHmmss")).toString(Qt::ISODate));
            QCOMPARE(log.count(QRegularExpression(QStringLiteral("^recording-recovery published staging=%1 output=%2 ")
                                                      .arg(QRegularExpression::escape(file == wiredPath ? wiredPath + ".part"
                                                                                                        : wirelessPath + ".part"),
                                                           QRegularExpression::escape(file)))),
                     1);
        }

        // Choosing a folder sets off a scan just as loading one does. The only file there is the
        // empty one, so it disappears and the log says so.
        QVERIFY(manager->setRecordingBasePath(chosen.path()));
        QVERIFY(QTest::qWaitFor([&] { return scanned.contains(chosen.path()); }, 20000));
        QVERIFY(!QFile::exists(empty));
        QCOMPARE(log.count(QRegularExpression(QStringLiteral("^recording-recovery removed-empty staging=%1 bytes=0$")
                                                  .arg(QRegularExpression::escape(empty)))),
                 1);
    }

    // A process killed right after a recording was moved to its final name,
    // in its own end or in the start-up recovery of a run that died before:
    // every recording the next start finds has its metadata document.
    void aRecordingKilledAsItIsPublishedKeepsItsMetadata_data()
    {
        QTest::addColumn<bool>("recovery");
        QTest::newRow("the recording's publish") << false;
        QTest::newRow("the recovery's publish") << true;
    }

    void aRecordingKilledAsItIsPublishedKeepsItsMetadata()
    {
        // In the first case one child run is enough. In the second, one run leaves staging files
        // and another one, started to recover them, is killed in turn.
        QFETCH(bool, recovery);
        RtspCameraSimulator camera;
        QVERIFY(camera.start());
        const ChildRecordings started = childRecordingsNow();
        const QString& wiredPath = started.wiredPath;
        const QString& wirelessPath = started.wirelessPath;
        // Runs the child until it reports `count` lines starting with `prefix`
        // and kills it there.
        const auto runAndKill = [](const QStringList& arguments, bool hold, const QString& prefix, int count,
                                   const std::function<bool()>& andThen) {
            // Each run has a process of its own. It is killed whether or not the lines came, so
            // that no child outlives the test, and an empty list tells the caller that something
            // was missing.
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            // The variable makes the child report "held" with the path of a recording just
            // published, so the kill can be placed right after the move to the final name.
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            if (hold)
                env.insert(QStringLiteral("MAVO_RECORDING_CHILD_HOLD_PUBLISHED"), QStringLiteral("1"));
            child.setProcessEnvironment(env);
            child.start(QStringLiteral(MAVO_RECORDING_CHILD), arguments);
            QStringList lines;
            // The chain stops at the first failure: started, enough lines seen, then the caller's
            // own condition. The lines are counted again after the wait, because the wait also
            // ends when the child has died.
            const bool reported = child.waitForStarted(10000)
                && QTest::qWaitFor(
                                      [&] {
                                          while (child.canReadLine())
                                              lines.append(QString::fromUtf8(child.readLine()).trimmed());
                                          return lines.filter(QRegularExpression(QStringLiteral("^") + prefix)).size() >= count
                                              || child.state() != QProcess::Running;
                                      },
                                      30000)
                && lines.filter(QRegularExpression(QStringLiteral("^") + prefix)).size() >= count && andThen();
            ::kill(pid_t(child.processId()), SIGKILL);
            child.waitForFinished(10000);
            return reported ? lines : QStringList();
        };
        const auto bothStaged = [&] {
            return QTest::qWaitFor(
                [&] {
                    // Two whole fragments in each file make sure that the recovery has footage to
                    // publish. A kill before that could leave a file with nothing to recover.
                    return mavo::video::inspectMp4File(wiredPath + ".part").completeFragments >= 2
                        && mavo::video::inspectMp4File(wirelessPath + ".part").completeFragments >= 2;
                },
                20000);
        };
        const QStringList recordingArgs{wiredPath, camera.url(), wirelessPath};
        QStringList lines;
        if (recovery) {
            // The first run is not held and is killed in the middle of recording. Only then does
            // the second run find staging files it can publish and be held at the first of them.
            QVERIFY(!runAndKill(recordingArgs, false, QStringLiteral("ready "), 2, bothStaged).isEmpty());
            lines = runAndKill({QStringLiteral("--recover"), m_base->path()}, true, QStringLiteral("held "), 1,
                               [] { return true; });
        } else {
            lines = runAndKill(recordingArgs, true, QStringLiteral("held "), 1, [] { return true; });
        }
        const QStringList held = lines.filter(QRegularExpression(QStringLiteral("^held ")));
        // The child stops at its first publish, so one line is expected, and the text after the
        // five characters of "held " is the path.
        QCOMPARE(held.size(), 1);
        const QString heldPath = held.first().mid(5);
        QVERIFY2(heldPath == wiredPath || heldPath == wirelessPath, qPrintable(heldPath));
        QVERIFY(QFile::exists(heldPath));

        Setup setup;
        setup.prepare = [this] { store()->setRecordingBasePath(m_base->path()); };
        // The start that follows the kill. It scans the folder, recovers what is still in a
        // staging file and leaves what is published already.
        CameraManager* manager = ManagerFixture::newManager(setup);
        QStringList scanned;
        connect(manager, &CameraManager::interruptedRecordingsRecovered, this,
                [&](const QString& base, const QStringList&) { scanned.append(base); });
        QVERIFY(QTest::qWaitFor([&] { return scanned.contains(m_base->path()); }, 20000));
        // What either run had not published yet is the next start's to
        // recover; whatever is published has its document.
        QStringList published;
        // Which of the two was published before the kill is not fixed. The held one has to be
        // there; the other is checked when it is present.
        for (const QString& path : {wiredPath, wirelessPath}) {
            if (QFile::exists(path))
                published.append(path);
        }
        QVERIFY(published.contains(heldPath));
        for (const QString& path : std::as_const(published)) {
            // The point of the test: a recording under its final name without its document would
            // mean that the kill fell between the two, so the document has to be in place before
            // the move.
            QFile metaFile(recordingMetaPathFor(path));
            QVERIFY2(metaFile.open(QIODevice::ReadOnly), qPrintable(metaFile.fileName()));
            const QJsonObject meta = QJsonDocument::fromJson(metaFile.readAll()).object();
            QCOMPARE(meta.value("filePath").toString(), path);
            QCOMPARE(meta.value("ok").toBool(), true);
            QVERIFY2(readRecordingFile(path).readable, qPrintable(path));
        }
    }

    // A disk whose writes fail beneath its file system (the store behind
    // the device is full, while the file system still has room, so the file
    // sink goes on writing into memory): the staging file's sync fails at
    // every fragment, which is logged once, and the recording goes on until
    // it is stopped.
    void aFailingSyncIsLoggedOnceAndTheRecordingGoesOn()
    {
        MAVO_SKIP_IF_REFUSED(loopDeviceRefusal());
        QTemporaryDir store;
        // The image claims 256 MB but lies on a memory disk of 8 MB. The file system inside still
        // sees room, while the blocks beneath it run out.
        SmallDisk backing(store.path(), "8m");
        QVERIFY2(backing.mounted(), qPrintable(backing.error()));
        // No journal: ext4 would turn read-only at its first failed write.
        LoopDisk disk(m_base->path(), store.filePath(QStringLiteral("disk.img")), 256LL * 1024 * 1024,
                      QStringLiteral("ext2"));
        QVERIFY2(disk.error().isEmpty(), qPrintable(disk.error()));
        // Leaves 64 KB beneath the image, so the camera's first fragments soon find no block to be
        // stored in.
        QVERIFY(fillDisk(store.filePath(QStringLiteral("filler")), 64 * 1024));
        QString regA;
        const QString id = streamingCamA(&regA);
        QVERIFY(!id.isEmpty());
        CameraManager* manager = this->manager();
        LogCapture log;
        manager->startRecording(id);
        QVERIFY(waitRecording(manager, id));
        // The pattern names the camera, the step and the folder. Waiting for it shows that the
        // failure was noticed at all before its count is checked.
        const QRegularExpression failed(QStringLiteral("^recording staging-sync failed camera=%1 step=data error=.+ staging=%2")
                                            .arg(id, QRegularExpression::escape(m_base->path())));
        QVERIFY(!log.waitFor(failed, 10000).isEmpty());
        // Several fragments later.
        QTest::qWait(3000);
        // One line for this camera and one in total: after three more seconds with failing syncs
        // neither a repeat nor another step's failure has been logged.
        QCOMPARE(log.count(failed), 1);
        QCOMPARE(log.count(QRegularExpression(QStringLiteral("^recording staging-sync failed "))), 1);
        QCOMPARE(entryOf(manager, id).value("recordingStatus").toString(), QStringLiteral("recording"));
        // Only the end itself is awaited. What the file holds cannot be asked here, as its blocks
        // never found a place.
        manager->stopRecording(id);
        QVERIFY(waitIdle(manager, id, 20000));
    }

    // A disk that runs full: what was recorded is kept and listed in the
    // disk-full dialog, whether the disk fills at once (the muxer cannot
    // write, nor finish the file; also before it wrote any header, inside
    // the first fragment) or the low-space check stops a recording larger
    // than the space that is left.
    void aFullDiskKeepsTheRecording_data()
    {
        // "sudden" fills the disk with the low-space check out of the way. "firstFragment" does so
        // before the file has a header, the hardest point to save anything from.
        QTest::addColumn<bool>("sudden");
        QTest::addColumn<bool>("firstFragment");
        QTest::newRow("filled at once") << true << false;
        QTest::newRow("filled at once inside the first fragment") << true << true;
        QTest::newRow("low-space stop of a recording larger than the space left") << false << false;
    }

    void aFullDiskKeepsTheRecording()
    {
        QFETCH(bool, sudden);
        QFETCH(bool, firstFragment);
        // Above the low-space limit by a few megabytes.
        MAVO_SKIP_IF_REFUSED(tmpfsRefusal());
        SmallDisk disk(m_base->path(), "72m");
        QVERIFY2(disk.mounted(), qPrintable(disk.error()));
        // Has to exist before the recording is started, because its hook notices only sinks that
        // join a pipeline later.
        FileSinkHold writes;
        QString regA;
        const QString id = streamingCamA(&regA);
        QVERIFY(!id.isEmpty());
        CameraManager* manager = this->manager();
        CameraPreviewPlayer::RecordingTimings timings;
        // The sudden case leaves the low-space check out of the way.
        timings.diskCheckMs = sudden ? 600000 : 250;
        Access::player(manager, id)->setRecordingTimings(timings);
        QSignalSpy dialog(manager, &CameraManager::diskFullDialogRequested);
        LogCapture log;
        manager->startRecording(id);
        QVERIFY(waitRecording(manager, id));
        // The data is looked for under the staging name, as the final name does not exist before
        // the publish.
        const QString staging = manager->recordingInfo(id).value("filePath").toString() + QStringLiteral(".part");
        QElapsedTimer recorded;
        recorded.start();
        if (firstFragment) {
            // A few frames in: the muxer writes the first header only once
            // the first fragment is whole. The writes wait there until the
            // disk is full.
            writes.holdAfter(8 * 1024);
            // Once a write is held the file no longer grows, so the disk can be filled at a known
            // point of the recording.
            QTRY_VERIFY_WITH_TIMEOUT(writes.held(), 10000);
            QCOMPARE(mavo::video::inspectMp4File(staging).completeFragments, 0);
        } else {
            QTest::qWait(4000);
            // The low-space check, not the disk, stops the recording: the
            // writes wait from the fill until it did.
            if (!sudden) {
                // Something has been written by now, so a limit of zero stops the next write. The
                // recording can then not run into the full disk before the check has seen it.
                writes.holdAfter(0);
                QTRY_VERIFY_WITH_TIMEOUT(writes.held(), 10000);
            }
        }
        // Taken before the fill, since the room to leave is worked out from it.
        const qint64 recordedBytes = QFileInfo(staging).size();
        QVERIFY2(recordedBytes > (firstFragment ? 8 : 64) * 1024, qPrintable(QString::number(recordedBytes)));
        // What the held writes keep ends where they were held.
        const qint64 heldAtMs = recorded.elapsed();
        // The low-space case leaves less room than the recording holds, but
        // enough for its index.
        QVERIFY(fillDisk(m_base->path() + QStringLiteral("/filler"), sudden ? 0 : recordedBytes / 2));
        // Inside the first fragment only the footage up to the hold can be in the file, so the
        // expected length ends there. In the other cases it runs up to the end of the fill.
        const qint64 recordedMs = firstFragment ? heldAtMs : recorded.elapsed();
        if (!sudden)
            QVERIFY(!log.waitFor(QRegularExpression(QStringLiteral("^recording disk-low camera=%1 ").arg(id)), 10000).isEmpty());
        // In the low-space case this comes after the check has logged its stop. Released earlier,
        // the writes could fill the disk themselves and the test would show the sudden case again.
        writes.release();

        QVERIFY(waitIdle(manager, id, 20000));
        QVERIFY(dialog.count() == 1 || dialog.wait(5000));
        const QVariantMap payload = dialog.at(0).at(0).toMap();
        QCOMPARE(payload.value("anySalvaged").toBool(), true);
        const QVariantList rows = payload.value("rows").toList();
        QCOMPARE(rows.size(), 1);
        const QVariantMap row = rows.at(0).toMap();
        QCOMPARE(row.value("cameraId").toString(), id);
        QVERIFY(row.value("salvaged").toBool());
        const QString file = row.value("folderPath").toString() + '/' + row.value("fileName").toString();
        // The salvaged file is the staging file under its final name, so it lies in the same
        // folder and nothing is left behind.
        QCOMPARE(file + ".part", staging);
        QVERIFY(!QFile::exists(staging));
        const RecordingFileFacts facts = readRecordingFile(file);
        QVERIFY2(facts.readable, qPrintable(file));
        // Reading the length alone would not show a broken tail. The file has to play to its end
        // and begin with a frame that can be decoded by itself.
        QVERIFY(facts.playsToEnd);
        QVERIFY(facts.firstSampleHasIdr);
        QVERIFY2(facts.durationMs >= recordedMs - 2000,
                 qPrintable(QStringLiteral("%1 ms of %2").arg(facts.durationMs).arg(recordedMs)));
        if (sudden) {
            // The sudden cases log the disk-full end of the camera. The low-space case instead has
            // to show an ordinary finish with the end of stream processed, which means the muxer
            // closed the file itself.
            QCOMPARE(log.count(QRegularExpression(QStringLiteral("^recording-disk-full camera=%1 ").arg(id))), 1);
        } else {
            // Finished in place: the muxer's own end, with no second copy.
            QVERIFY(log.count(QRegularExpression(QStringLiteral("^recording disk-low camera=%1 ").arg(id))) >= 1);
            QCOMPARE(log.count(QRegularExpression(QStringLiteral("^recording finalize camera=%1 session=\\d+ eosProcessed=1 "
                                                                 "branchClosed=1 hasContent=1 published=1 ok=1 ")
                                                      .arg(id))),
                     1);
        }
        QFile::remove(m_base->path() + QStringLiteral("/filler"));
        // Done here and not left to cleanup(), because the disk and the hold are locals and end
        // with this function, while the manager may still have files open on that disk.
        resetManager();
    }

    void openingFolders()
    {
        CameraManager* manager = newManager();
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        const QString base = m_base->path() + QStringLiteral("/made");
        QVERIFY(manager->setRecordingBasePath(base));
        LogCapture log;
        // The folder is handed over and logged with its path, so message, log and URL can be
        // compared for the same call.
        manager->openRecordingFolder();
        QCOMPARE(manager->statusMessage(), QStringLiteral("녹화 폴더를 열었습니다"));
        QCOMPARE(log.count(QRegularExpression(QStringLiteral("^open-recording-folder path= %1$").arg(base))), 1);
        // There is no slot 3, and the global folder opens instead: it is the second URL in the
        // list below, before the folder of slot 2.
        manager->openRecordingFolderForSlot(3);
        const QString slotFolder = m_base->path() + QStringLiteral("/slot2");
        QVERIFY(manager->setRecordingBasePathForSlot(2, slotFolder));
        manager->openRecordingFolderForSlot(2);
        QCOMPARE(catcher.urls, (QList<QUrl>{QUrl::fromLocalFile(base), QUrl::fromLocalFile(base), QUrl::fromLocalFile(slotFolder)}));

        // A slot folder that cannot be written any more is not opened.
        QVERIFY(QDir(slotFolder).removeRecursively());
        // A file under the folder's name keeps it from being created again. Removing the folder
        // alone would not be enough, as it could simply be made anew.
        QFile blocker(slotFolder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        manager->openRecordingFolderForSlot(2);
        QCOMPARE(manager->statusMessage(), QStringLiteral("녹화 폴더를 열 수 없습니다"));
        // Still the three from before, so nothing was handed to the desktop for the failed slot.
        QCOMPARE(catcher.urls.size(), 3);
        QCOMPARE(log.count(QRegularExpression(QStringLiteral("^open-recording-slot-folder failed slot= 2 path= "))), 1);
    }

    // ---- cameras that go away ----

    void unplugDuringSettingsFetch()
    {
        HttpCameraSimulator camera;
        QVERIFY(camera.start());
        HttpCameraSimulator::Reply slow;
        slow.body = R"({"flip":0,"mirror":1,"showGrid":0,"shading":2,"sense":4})";
        // Long enough for both timers below to fire while the start waits for the reply: 100 ms,
        // then 300 ms, then the answer at 800.
        slow.delayMs = 800;
        camera.setReply(QStringLiteral("/httpapi/disp"), slow);
        // The simulator picks its port when it starts, so the port is passed through the
        // environment. It is set before the settings service is made.
        env()->set(QStringLiteral("MAVO_CAMERA_HTTP_PORT"), QString::number(camera.port()));
        env()->applyToCurrentProcess();

        TestDeviceProvider::addDevice(ManagerFixture::camera(QStringLiteral("NOLT CAMERA"), QStringLiteral("/dev/video7")));
        CameraManager* manager = newManager({storedWired("reg_a", "/dev/video7", "Cam A")});
        m_settings = std::make_unique<CameraSettingsService>();
        manager->setCameraSettingsService(m_settings.get());
        QVERIFY(manager->setRecordingBasePath(m_base->path()));
        QVERIFY(refreshAndWait(manager));
        // Typed wireless so that the start fetches the camera's settings.
        const QString id = streamingAsWireless(QStringLiteral("NOLT CAMERA"), QStringLiteral("reg_a"), QStringLiteral("Air"));
        QVERIFY(!id.isEmpty());
        LogCapture log;

        bool secondStartIgnored = false;
        // Runs inside the first start, which handles events while it waits for the camera's
        // settings. The pending flag has to turn the second start away, or two starts of one
        // camera would be under way.
        QTimer::singleShot(100, manager, [&] {
            manager->startRecording(id);
            secondStartIgnored = log.count(QRegularExpression(
                                     QStringLiteral("^recording-start-ignored cameraId= %1 reason=pending$").arg(id)))
                == 1;
        });
        // Takes the camera away in the middle of the fetch. When the reply comes the start has to
        // look the entry up again instead of using what it held before.
        QTimer::singleShot(300, manager, [&] { manager->deactivateCamera(id); });
        // Returns only when the fetch is over, so both timers have fired by the checks that
        // follow, and the locals they refer to are still there.
        manager->startRecording(id);
        QVERIFY(secondStartIgnored);
        QVERIFY(!manager->isRecording(id));
        QVERIFY(entryOf(manager, id).isEmpty());
        QCOMPARE(log.count(QRegularExpression(QStringLiteral("^recording-start-failed cameraId= %1 reason=gone-during-settings-fetch").arg(id))), 1);
        QCOMPARE(log.count(QRegularExpression(QStringLiteral("^recording-started "))), 0);
        // Not even the camera's folder may have been made, so the paths are created only after the
        // camera is known to be still there.
        QCOMPARE(QDir(m_base->path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
        env()->unset(QStringLiteral("MAVO_CAMERA_HTTP_PORT"));
    }

    void unplugDuringRecording()
    {
        QString id;
        QString regA;
        GstDevice* device = nullptr;
        const QString path = recordingCamA(&id, &regA, &device);
        QVERIFY(!path.isEmpty());
        CameraManager* manager = this->manager();
        LogCapture log;

        // The device goes while its recording runs. The entry disappears first, and the file is
        // published in its own time, hence two waits.
        TestDeviceProvider::removeDevice(device);
        QVERIFY(QTest::qWaitFor([&] { return entryOf(manager, id).isEmpty(); }, 10000));
        QVERIFY(QTest::qWaitFor([&] { return QFile::exists(path); }, 10000));
        const RecordingFileFacts facts = readRecordingFile(path);
        QVERIFY2(facts.readable, qPrintable(path));
        QCOMPARE(facts.videoCaps, QStringLiteral("video/x-h264"));
        // With the recording over the registration is free again, so the camera could be renamed
        // or removed.
        QVERIFY(!manager->isRegisteredCameraRecording(regA));
        // The end of the recording still reaches the user, once: the retired
        // player is wired again for it, not twice.
        QCOMPARE(manager->statusMessage(), QStringLiteral("녹화 저장 완료: ") + QFileInfo(path).fileName());
        QCOMPARE(log.count(QRegularExpression(QStringLiteral("^recording-finished cameraId= %1 ").arg(id))), 1);
    }

    void shutdownDuringRecording()
    {
        QString id;
        QString regA;
        const QString path = recordingCamA(&id, &regA);
        QVERIFY(!path.isEmpty());
        LogCapture log;

        // The players stop while the manager goes; their recording ends must
        // reach nothing of it, and the file is still published.
        resetManager();
        QVERIFY(QFile::exists(path));
        const RecordingFileFacts facts = readRecordingFile(path);
        QVERIFY2(facts.readable, qPrintable(path));
        QCOMPARE(facts.videoCaps, QStringLiteral("video/x-h264"));
        // The line is written by the manager's handler. Its absence shows that the end did not
        // reach an object that was being destroyed.
        QCOMPARE(log.count(QRegularExpression(QStringLiteral("^recording-finished"))), 0);
    }

    // A camera taken off its slot while the file of a recording the user
    // stopped is still being published on a pool worker: the retired player
    // waits for the worker's result, so the end reaches the manager, and a
    // manager that goes meanwhile waits for the file to be in place.
    void aRetiredPlayerFinishesItsPublish_data()
    {
        // The same held publish is met by two ends: in one the manager lives on and hears the
        // result, in the other it has to wait for the file before it goes.
        QTest::addColumn<bool>("managerGoes");
        QTest::newRow("the slot cleared") << false;
        QTest::newRow("the slot cleared, then the manager goes") << true;
    }

    void aRetiredPlayerFinishesItsPublish()
    {
        QFETCH(bool, managerGoes);
        QString id;
        QString regA;
        const QString path = recordingCamA(&id, &regA);
        QVERIFY(!path.isEmpty());
        CameraManager* manager = this->manager();
        CameraPreviewPlayer* player = Access::player(manager, id);
        QVERIFY(player);
        LogCapture log;

        // The pool's thread is held before the stop, so that the branch's
        // close is queued; the close then runs and the thread is held again
        // behind it, before the publish that the close's end queues.
        HeldThreadPool pool;
        // The test goes on only once the pool's thread is really occupied. Otherwise the close
        // could run straight through and the publish behind it could not be caught.
        QVERIFY(pool.held());
        // Gives the reason "user_stop", which the metadata has to carry at the end even though the
        // slot is cleared before the file is in place.
        manager->stopRecording(id);
        QVERIFY(!log.waitFor(QRegularExpression(QStringLiteral("^recording-branch-close-unlink camera=%1 ").arg(id)), 10000)
                     .isEmpty());
        // The spy is set up before the thread is let go, so the change made at the close's end
        // cannot be missed.
        QSignalSpy busy(player, &CameraPreviewPlayer::recordingBusyChanged);
        // Lets the queued close run and takes the thread again right behind it. The publish is
        // queued later, so it waits behind this second hold.
        pool.holdAgainAfterQueued();
        QVERIFY(pool.held());
        // The close's end, on the GUI thread, queued the publish.
        QVERIFY(busy.count() > 0 || busy.wait(10000));
        // The state the test needs: the recording is closed and being saved, while the data is
        // still under the staging name.
        QVERIFY(player->isSavingRecording());
        QVERIFY(QFile::exists(path + ".part"));

        // Its slot cleared: the tile ends and its player is retired. The
        // player's stop waits its bound for the recording's end, which the
        // held publish keeps back, and then leaves the file to the worker.
        QVERIFY(layout()->clearSlot(QStringLiteral("slot-1")));
        // The limit is generous because the player's stop first waits for a recording end that
        // cannot come while the pool is held.
        QVERIFY(QTest::qWaitFor([&] { return entryOf(manager, id).isEmpty(); }, 20000));
        // What the retirement left to the event loop to delete goes now, as
        // the program's own loop deletes it long before a slow disk is done.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!QFile::exists(path));

        if (managerGoes) {
            // Released once the manager's end waits for the retired player.
            static HeldThreadPool* waitingFor = nullptr;
            static QtMessageHandler previous = nullptr;
            waitingFor = &pool;
            previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
                // Passed on first, so the log capture set up earlier still sees each message, the
                // one waited for included.
                if (previous)
                    previous(type, context, message);
                if (waitingFor && message.startsWith(QLatin1String("recording-shutdown-wait saving=")))
                    std::exchange(waitingFor, nullptr)->release();
            });
            // Puts the former handler back on each way out, and clears the pointer so that it
            // cannot outlive the pool on this function's stack.
            const auto restore = qScopeGuard([] {
                qInstallMessageHandler(previous);
                waitingFor = nullptr;
            });
            // Blocks this thread until the file is in place, so only the handler above can free
            // the pool. The wait line is therefore both the trigger and what is checked next.
            resetManager();
            QCOMPARE(log.count(QRegularExpression(QStringLiteral("^recording-shutdown-wait saving= 1$"))), 1);
            // Its end reaches nothing of the manager that goes.
            QCOMPARE(log.count(QRegularExpression(QStringLiteral("^recording-finished"))), 0);
        } else {
            // The manager is still there, so the publish result has to travel through the retired
            // player to its handler, and arrive once.
            pool.release();
            QVERIFY(!log.waitFor(QRegularExpression(QStringLiteral("^recording-finished cameraId= %1 ").arg(id)), 20000)
                         .isEmpty());
            QCOMPARE(manager->statusMessage(), QStringLiteral("녹화 저장 완료: ") + QFileInfo(path).fileName());
            QCOMPARE(log.count(QRegularExpression(QStringLiteral("^recording-finished cameraId= %1 ").arg(id))), 1);
        }
        // In place and whole, with the user's reason.
        QVERIFY(QFile::exists(path));
        QVERIFY(!QFile::exists(path + ".part"));
        const RecordingFileFacts facts = readRecordingFile(path);
        QVERIFY2(facts.readable, qPrintable(path));
        QVERIFY(facts.playsToEnd);
        QFile metaFile(recordingMetaPathFor(path));
        QVERIFY2(metaFile.open(QIODevice::ReadOnly), qPrintable(metaFile.fileName()));
        const QJsonObject meta = QJsonDocument::fromJson(metaFile.readAll()).object();
        // The reason is the user's stop and not the later clearing of the slot, which must not
        // overwrite it.
        QCOMPARE(meta.value("stopReason").toString(), QStringLiteral("user_stop"));
        QCOMPARE(meta.value("ok").toBool(), true);
        QCOMPARE(meta.value("filePath").toString(), path);
        // One finalize line with each step reported as done: the stop during the retirement did
        // not finish the recording a second time.
        QCOMPARE(log.count(QRegularExpression(QStringLiteral("^recording finalize camera=%1 session=\\d+ eosProcessed=1 "
                                                             "branchClosed=1 hasContent=1 published=1 ok=1 ")
                                                  .arg(id))),
                 1);
    }
};

// The classes with Q_OBJECT are defined in this source file, so the moc output has to be included
// after them.
QTEST_MAIN(TestCameraManagerRecording)
#include "tst_cameramanagerrecording.moc"
