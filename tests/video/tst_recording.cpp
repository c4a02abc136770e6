// Recording against real encoders, muxer and file sink, with the files read
// back through GStreamer.
#include "BranchElementWatch.h"
#include "CameraPreviewPlayer.h"
#include "AppFolders.h"
#include "EncoderPeers.h"
#include "LogCapture.h"
#include "RecordingFileFacts.h"
#include "FragmentedMp4.h"
#include "RecordingPtsRebase.h"
#include "RecordingPtsRebaseProbe.h"
#include "RecordingRecovery.h"
#include "RtspCameraSimulator.h"
#include "StandardErrorCapture.h"
#include "TestDeviceProvider.h"
#include "TestEnvironment.h"
#include "VideoImageProvider.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QScopeGuard>
#include <QThreadPool>
#include <QWaitCondition>
#include <QtEndian>

#include <csignal>
#include <cstdarg>
#include <cstring>
#include <fcntl.h>
#include <dlfcn.h>
#include <sys/resource.h>
#include <unistd.h>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include <gst/app/gstappsink.h>
#include <gst/base/gstbasesink.h>
#include <gst/pbutils/pbutils.h>

using mavo::video::CameraPreviewPlayer;
using mavo::video::Mp4FileFacts;
using mavo::video::PreviewPlayerContext;
using mavo::video::PtsRebaseState;
using mavo::video::VideoImageProvider;

namespace {

// Holds a thread until the test lets it go (standard locks, which a race
// detector sees).
struct ThreadHold
{
    // Guards both flags. One condition variable serves the two directions (thread to test, test to
    // thread), which is why the signalling calls use notify_all and each wait has its own
    // predicate.
    std::mutex lock;
    std::condition_variable changed;
    // Both flags only go from false to true, so a hold serves one meeting. A thread that arrives
    // after the release does not stop at all, and a test that asks late still learns that the
    // thread has entered.
    bool entered = false;
    bool released = false;

    // The flag is set under the lock before the wait starts, so a test in waitEntered() either
    // finds it set or is woken by it. The wait ends after 10 seconds whatever happens and its
    // result is dropped: a test that fails before releasing delays the held thread but cannot hang
    // it for good.
    void enterAndWait()
    {
        std::unique_lock<std::mutex> locked(lock);
        entered = true;
        changed.notify_all();
        changed.wait_for(locked, std::chrono::seconds(10), [this] { return released; });
    }
    // Returns the state of the flag when the wait ends, so a timeout gives false. With a timeout
    // of 0 it is a plain poll, which lets a caller keep its event loop turning between two checks.
    bool waitEntered(int timeoutMs)
    {
        std::unique_lock<std::mutex> locked(lock);
        return changed.wait_for(locked, std::chrono::milliseconds(timeoutMs), [this] { return entered; });
    }
    // May be called more than once. Tests release the hold in their own flow and again from a
    // scope guard, which covers the early return of a failed check.
    void release()
    {
        const std::lock_guard<std::mutex> locked(lock);
        released = true;
        changed.notify_all();
    }
};

// A buffer meta whose copy holds the copying thread: a probe that makes a
// shared buffer writable copies it, so the probe is held inside its callback.
struct HoldMeta
{
    // Has to stay the first member: GStreamer allocates sizeof(HoldMeta) bytes and hands out a
    // GstMeta pointer to their start, which the callbacks and the test cast back to HoldMeta.
    GstMeta meta;
    // Borrowed from the test, which must keep the hold alive for as long as the buffer can still
    // be copied. Null means that a copy passes without stopping.
    ThreadHold* hold;
};

// The registration sits in a function-local static because a type name can be registered once in a
// process. The first caller registers it and later callers get the same info.
const GstMetaInfo* holdMetaInfo()
{
    static const GstMetaInfo* info = [] {
        static const gchar* tags[] = {nullptr};
        return gst_meta_register(
            gst_meta_api_type_register("MavoTestHoldMetaAPI", tags), "MavoTestHoldMeta", sizeof(HoldMeta),
            [](GstMeta* meta, gpointer, GstBuffer*) -> gboolean {
                // The meta starts without a hold, and the test sets the pointer after
                // gst_buffer_add_meta() has returned. Without this line the transform callback
                // could follow whatever the fresh memory held.
                reinterpret_cast<HoldMeta*>(meta)->hold = nullptr;
                return TRUE;
            },
            nullptr,
            [](GstBuffer*, GstMeta* meta, GstBuffer*, GQuark, gpointer) -> gboolean {
                // GStreamer calls this transform on the thread that copies the buffer, which is
                // what stops a probe in the middle of its callback. No meta is added to the
                // destination buffer, so the copy carries no hold and can itself be copied freely
                // afterwards.
                if (ThreadHold* hold = reinterpret_cast<HoldMeta*>(meta)->hold)
                    hold->enterAndWait();
                return TRUE;
            });
    }();
    return info;
}

// An active source pad linked to a sink pad that keeps the timestamp of the
// last buffer it got.
class LinkedPads
{
public:
    // New pads have a floating reference. gst_object_ref_sink() turns it into one this object
    // owns, which the destructor gives back. The pads have no parent element, so nothing else
    // keeps them alive.
    LinkedPads()
        : m_src(GST_PAD(gst_object_ref_sink(gst_pad_new("src", GST_PAD_SRC)))),
          m_sink(GST_PAD(gst_object_ref_sink(gst_pad_new("sink", GST_PAD_SINK))))
    {
        // The object's own address is stored as the pad's chain data, so the object must stay
        // where it is while the pads live. That is why copying is deleted, and the null argument
        // says that there is nothing to free with the data.
        gst_pad_set_chain_function_full(
            m_sink,
            [](GstPad* pad, GstObject*, GstBuffer* buffer) {
                // The timestamp is read before the unref, because the chain function owns the
                // buffer and this may be its last reference. A probe on the source pad has run by
                // now, so the stored value is the one the probe left.
                static_cast<LinkedPads*>(pad->chaindata)->m_lastPts.store(GST_BUFFER_PTS(buffer));
                gst_buffer_unref(buffer);
                return GST_FLOW_OK;
            },
            this, nullptr);
        // An event function owns the event it gets, hence the unref. Returning TRUE for each event
        // makes the pushes of stream-start and segment below count as delivered.
        gst_pad_set_event_function(m_sink, [](GstPad*, GstObject*, GstEvent* event) -> gboolean {
            gst_event_unref(event);
            return TRUE;
        });
        gst_pad_link(m_src, m_sink);
        // A pad refuses data until it is active. The receiving side is activated first, so that
        // nothing sent from the source meets a pad that is still flushing.
        gst_pad_set_active(m_sink, TRUE);
        gst_pad_set_active(m_src, TRUE);
        // GStreamer expects stream-start, then a segment, then buffers on a pad. Both events go
        // out here, so that push() can send a buffer straight away. The segment is in time format
        // because the buffers carry nanosecond timestamps.
        gst_pad_push_event(m_src, gst_event_new_stream_start("rebase"));
        GstSegment segment;
        gst_segment_init(&segment, GST_FORMAT_TIME);
        gst_pad_push_event(m_src, gst_event_new_segment(&segment));
    }
    ~LinkedPads()
    {
        gst_pad_set_active(m_src, FALSE);
        gst_pad_set_active(m_sink, FALSE);
        gst_object_unref(m_src);
        gst_object_unref(m_sink);
    }
    LinkedPads(const LinkedPads&) = delete;
    LinkedPads& operator=(const LinkedPads&) = delete;

    GstPad* src() const { return m_src; }
    // Holds GST_CLOCK_TIME_NONE until a first buffer has come through, so a buffer that never
    // arrived cannot be mistaken for one at time 0.
    quint64 lastPts() const { return m_lastPts.load(); }
    // Pushes a buffer at that time.
    GstFlowReturn push(quint64 pts)
    {
        // The new buffer has one reference and gst_pad_push() takes it over, so there is nothing
        // to unref. Being unshared, it can be changed in place by a probe, unlike the shared
        // buffer the probe test makes on purpose.
        GstBuffer* buffer = gst_buffer_new();
        GST_BUFFER_PTS(buffer) = pts;
        return gst_pad_push(m_src, buffer);
    }

private:
    // Atomic because the chain function runs on whichever thread pushes, and the probe test pushes
    // from a second thread while it reads from its own.
    std::atomic<quint64> m_lastPts{GST_CLOCK_TIME_NONE};
    GstPad* const m_src;
    GstPad* const m_sink;
};

// A missing file, an unreadable one and invalid JSON all give an empty object. A lookup in it then
// yields the default value, which is why checks that expect false for "ok" pass true as the
// default: a document that is not there must fail them.
QJsonObject readJson(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// How many lines OpenH264 prints for one stream through a bare openh264enc,
// from its first frame to its end of stream; -1 when the stream did not end.
int openH264LinesOfABareStream()
{
    // The capture starts before the pipeline is built, so that what the encoder prints from its
    // creation on is counted too.
    StandardErrorCapture capture;
    GstElement* launched = gst_parse_launch("videotestsrc num-buffers=30 "
                                            "! video/x-raw,format=I420,width=320,height=240,framerate=30/1 "
                                            "! openh264enc ! fakesink",
                                            nullptr);
    if (!capture.isActive() || !launched)
        return -1;
    // gst_parse_launch() returns a floating reference. Sinking it makes it one that g_autoptr can
    // drop at the end of the function.
    g_autoptr(GstElement) pipeline = GST_ELEMENT(gst_object_ref_sink(launched));
    g_autoptr(GstBus) bus = gst_element_get_bus(pipeline);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    // Waits 10 seconds at most for the end of the 30 frames or for an error. A timeout gives a
    // null message, and both that and an error end in -1, so a broken run is not taken for a
    // stream that printed nothing.
    g_autoptr(GstMessage) message =
        gst_bus_timed_pop_filtered(bus, 10 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool ended = message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
    // Going to NULL stops the streaming threads before the lines are counted, and an element has
    // to be in NULL before its last reference goes.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    return ended ? capture.count("[OpenH264]") : -1;
}

// The types of a file's top-level boxes, in order.
QStringList topLevelBoxes(const QString& path)
{
    QFile file(path);
    QStringList types;
    if (!file.open(QIODevice::ReadOnly))
        return types;
    // The walk adds up box sizes from offset 0. Seeking past the end of the file still succeeds,
    // so it is the short read of fewer than 8 bytes that ends the walk on a well-formed file. A
    // header that was cut off ends it the same way and is not listed.
    qint64 at = 0;
    while (file.seek(at)) {
        const QByteArray header = file.read(16);
        if (header.size() < 8)
            break;
        // A box starts with a big-endian 32-bit size that includes its own header, then four type
        // bytes. The size 1 says that the real size is in the eight bytes after the type, which is
        // why 16 bytes are read. A first box of size 32, for example, puts the next header at
        // offset 32.
        qint64 size = qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(header.constData()));
        if (size == 1 && header.size() == 16)
            size = qint64(qFromBigEndian<quint64>(reinterpret_cast<const uchar*>(header.constData() + 8)));
        types.append(QString::fromLatin1(header.mid(4, 4)));
        // The type is already in the list here, so a last box with size 0, which in MP4 runs to
        // the end of the file, is still reported. Stopping on sizes under 8 also keeps the walk
        // from standing still on zero bytes.
        if (size < 8)
            break;
        at += size;
    }
    return types;
}

// A staging file of a few seconds in one-second fragments, by a muxer that
// never saw the end of its stream (what a process that died leaves).
bool recordUnfinishedStagingFile(const QString& staging, const QString& encoder = QStringLiteral("openh264enc"))
{
    // The two-argument arg() fills both places in one pass, so a percent sign in the path is not
    // taken for a place marker. The encoder text may be a longer chain with its own caps, as one
    // test passes. The live source writes in real time, so two fragments take about two seconds.
    const QString launch = QStringLiteral("videotestsrc is-live=true ! video/x-raw,width=160,height=120,framerate=30/1 "
                                          "! %2 ! h264parse ! mp4mux fragment-duration=1000 "
                                          "fragment-mode=first-moov-then-finalise ! filesink location=\"%1\"")
                               .arg(staging, encoder);
    GstElement* launched = gst_parse_launch(launch.toUtf8().constData(), nullptr);
    if (!launched)
        return false;
    g_autoptr(GstElement) pipeline = GST_ELEMENT(gst_object_ref_sink(launched));
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    // Looks at the growing file until two fragments are whole, 15 seconds at most. The callers cut
    // the last or the first fragment and count on another being there. On a timeout the pipeline
    // is still taken down and the function returns false.
    const bool written = QTest::qWaitFor(
        [&staging] { return mavo::video::inspectMp4File(staging).completeFragments >= 2; }, 15000);
    // Goes straight to NULL without an end of stream. With one, the muxer would finalise the file
    // into a plain MP4 and there would be nothing left to recover.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    return written;
}

// Completes a staging file that may not grow: the kernel refuses any write
// past its size as it refuses one on a full disk.
bool completeWithoutGrowing(const QString& staging, int frameRate = 0)
{
    // A write past the size limit raises SIGXFSZ, which kills the process by default. Ignored, the
    // signal leaves the write to fail with an error, and that failure is what the completion code
    // has to cope with.
    const auto previousHandler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    if (::getrlimit(RLIMIT_FSIZE, &previous) != 0)
        return false;
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again afterwards without special rights.
    rlimit capped = previous;
    // The limit is the file's present size: bytes inside the file may be overwritten, but it
    // cannot get longer. It holds for every file the process writes, so it is lifted again right
    // after the one call it is meant for.
    capped.rlim_cur = rlim_t(QFileInfo(staging).size());
    bool completed = false;
    if (::setrlimit(RLIMIT_FSIZE, &capped) == 0) {
        completed = mavo::video::completeFragmentedMp4(staging, nullptr, frameRate);
        ::setrlimit(RLIMIT_FSIZE, &previous);
    }
    ::signal(SIGXFSZ, previousHandler);
    return completed;
}

// Where the first (or last) top-level box of that type begins; -1 for none.
qint64 topLevelBoxOffset(const QString& path, const QByteArray& type, bool last = false)
{
    // A simpler walk than topLevelBoxes(): it reads 8 bytes per box and knows 32-bit sizes only.
    // That does for the short test files, and a 64-bit size would end the search.
    QFile file(path);
    qint64 found = -1;
    if (!file.open(QIODevice::ReadOnly))
        return found;
    qint64 at = 0;
    while (file.seek(at)) {
        const QByteArray header = file.read(8);
        const qint64 size = header.size() == 8
            ? qint64(qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(header.constData())))
            : 0;
        // The type is compared before the size is judged, so a box whose size field is 0 is still
        // found. When the last match is wanted, the walk goes on and each later match replaces the
        // offset before it.
        if (header.mid(4, 4) == type) {
            found = at;
            if (!last)
                break;
        }
        if (size < 8)
            break;
        at += size;
    }
    return found;
}

// The paths this process flushed to storage, in order: the test's own
// fsync stands in front of the C library's and notes what it flushes.
QMutex g_flushedMutex;
// Grows for the whole run of the process and is not emptied between tests. A test therefore looks
// for the paths of its own recording, which no other test uses, and not for a count.
QStringList g_flushed;

// Returns a copy made under the lock, because fsync() may be called on other threads while the
// test looks through the list.
QStringList flushedPaths()
{
    QMutexLocker lock(&g_flushedMutex);
    return g_flushed;
}

// A disk that is slow or fails on one file: the flush of that path is held
// until the test lets it go, or reports an I/O error.
struct SyncFault
{
    // Compared with the path the kernel reports for the descriptor at the moment of the flush. A
    // file that was renamed while open appears under its new name, so a published path does not
    // match the flushes the staging file got earlier.
    QString heldPath;
    // Borrowed: the hold must outlive any flush that may still be waiting in it. Tests release it
    // before they clear the fault.
    ThreadHold* hold = nullptr;
    // Filled in by fsync() when it takes the hold, under the flush lock. It lets a test tell which
    // thread does the waiting.
    QThread* heldOn = nullptr;
    // Makes fsync() of this path report an error, while the data path below concerns fdatasync().
    // Keeping them apart allows a failed sync during the recording without a failed flush at its
    // end, and the other way round.
    QString failedPath;
    // Every sync of this file's data reports an I/O error.
    QString failedDataPath;
};
SyncFault g_syncFault;

// Sets the fault under the flush's lock; an empty one clears it.
void setSyncFault(const SyncFault& fault)
{
    // The whole struct is replaced, so the thread noted by an earlier hold is forgotten as well. A
    // flush that is already waiting keeps its own pointer to the hold and still needs its release.
    QMutexLocker lock(&g_flushedMutex);
    g_syncFault = fault;
}

// Null until a flush has been held since the last setSyncFault(). It takes the lock because the
// field is written on the flushing thread.
QThread* heldSyncThread()
{
    QMutexLocker lock(&g_flushedMutex);
    return g_syncFault.heldOn;
}

// Every key of a document, nested ones as "outer.inner", sorted.
QStringList keyPaths(const QJsonObject& object, const QString& prefix = QString())
{
    // An object contributes its own key and then its children's, so {"a": {"b": 1}} gives "a" and
    // "a.b". Arrays and nulls count as plain values. The outermost call sorts last, so the result
    // can be compared with a sorted list of expected keys.
    QStringList paths;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString path = prefix + it.key();
        paths.append(path);
        if (it.value().isObject())
            paths += keyPaths(it.value().toObject(), path + QLatin1Char('.'));
    }
    paths.sort();
    return paths;
}

// A file sink on a slow disk: while armed, every write takes its time, and
// its way down from PLAYING waits until what the muxer still sends (up to its
// end of stream) is written, so the change to NULL outlasts a short close
// limit while the file is still being written. While held, its way down waits
// until the test lets it go (20 s at most).
constexpr int kSlowWriteMs = 150;
// Set by a test and cleared by the sink itself once its way down has begun, so that what follows
// runs at full speed. Atomic, as are the other two flags, because test, streaming and state-change
// threads share them.
std::atomic<bool> g_slowSinkArmed{false};
// Set by any end of stream that passes a sink of this type, armed or not. A test has to clear it
// before arming, or the flag of an earlier recording would end the wait at once.
std::atomic<bool> g_slowSinkEos{false};
// Works without arming: writes stay fast and only the step down from PLAYING waits. This is how a
// close limit can be made to run out without slowing the recording before it.
std::atomic<bool> g_fileSinkDownHeld{false};
// The real file sink's class, through which the overrides below forward their calls. It is set
// when the derived class is initialised, which happens before the first instance exists.
GstBaseSinkClass* g_fileSinkClass = nullptr;

// Sleeps on the streaming thread before the write, so the muxer upstream is held back as it would
// be by a slow disk. The data then goes to the real sink unchanged.
GstFlowReturn slowFileSinkRender(GstBaseSink* sink, GstBuffer* buffer)
{
    if (g_slowSinkArmed.load())
        g_usleep(kSlowWriteMs * 1000);
    return g_fileSinkClass->render(sink, buffer);
}

// A base sink hands buffer lists to this method and not to render(), so both need the delay. A
// list costs one delay however many buffers it holds.
GstFlowReturn slowFileSinkRenderList(GstBaseSink* sink, GstBufferList* list)
{
    if (g_slowSinkArmed.load())
        g_usleep(kSlowWriteMs * 1000);
    return g_fileSinkClass->render_list(sink, list);
}

gboolean slowFileSinkEvent(GstBaseSink* sink, GstEvent* event)
{
    // The type is read before the event is passed on, because the parent's handler takes the event
    // over. The flag is set after the parent has dealt with the end of stream, so whoever waits
    // for it resumes only when that work is done.
    const bool eos = GST_EVENT_TYPE(event) == GST_EVENT_EOS;
    const gboolean handled = g_fileSinkClass->event(sink, event);
    if (eos)
        g_slowSinkEos.store(true);
    return handled;
}

GstStateChangeReturn slowFileSinkChangeState(GstElement* element, GstStateChange transition)
{
    // The wait comes before the parent sees the transition, so the sink still works as a playing
    // one and takes what the muxer sends. It ends with the end of stream or after 10 seconds, and
    // then disarms the sink.
    if (transition == GST_STATE_CHANGE_PLAYING_TO_PAUSED && g_slowSinkArmed.load()) {
        QElapsedTimer waited;
        waited.start();
        while (!g_slowSinkEos.load() && waited.elapsed() < 10000)
            g_usleep(10 * 1000);
        g_slowSinkArmed.store(false);
    }
    // The second hold is independent of the first and may follow it in the same transition. It
    // polls every 10 ms, so a release takes effect almost at once, and the 20 seconds bound a test
    // that never releases.
    if (transition == GST_STATE_CHANGE_PLAYING_TO_PAUSED) {
        QElapsedTimer held;
        held.start();
        while (g_fileSinkDownHeld.load() && held.elapsed() < 20000)
            g_usleep(10 * 1000);
    }
    return GST_ELEMENT_CLASS(g_fileSinkClass)->change_state(element, transition);
}

// Runs once, when the type is first used. The four methods replaced here all end in the parent's
// own, so nothing changes in what is written to the file.
void slowFileSinkClassInit(gpointer klass, gpointer)
{
    g_fileSinkClass = GST_BASE_SINK_CLASS(g_type_class_peek_parent(klass));
    GST_ELEMENT_CLASS(klass)->change_state = slowFileSinkChangeState;
    GST_BASE_SINK_CLASS(klass)->render = slowFileSinkRender;
    GST_BASE_SINK_CLASS(klass)->render_list = slowFileSinkRenderList;
    GST_BASE_SINK_CLASS(klass)->event = slowFileSinkEvent;
}

// Puts the slow sink in the place of "filesink"; unarmed it is the file
// sink itself.
bool installSlowFileSink()
{
    // Static, so the type and the factory are registered on the first call and later calls return
    // that first result. Registering the same type name twice would fail.
    static const bool installed = [] {
        g_autoptr(GstElementFactory) factory = gst_element_factory_find("filesink");
        if (!factory)
            return false;
        // A factory found in the registry may come from the cache, with its plugin not loaded yet
        // and its element type not known. Loading returns the usable feature, and the type has to
        // be read from that one.
        g_autoptr(GstPluginFeature) loaded = gst_plugin_feature_load(GST_PLUGIN_FEATURE(factory));
        if (!loaded)
            return false;
        const GType parent = gst_element_factory_get_element_type(GST_ELEMENT_FACTORY(loaded));
        // The file sink's structs are not in a public header, so their sizes are asked of the type
        // system. The derived type adds no fields and takes both sizes as they are. A query of an
        // unknown type leaves the type field at 0.
        GTypeQuery query;
        g_type_query(parent, &query);
        if (query.type == 0)
            return false;
        GTypeInfo info = {};
        info.class_size = guint16(query.class_size);
        info.class_init = slowFileSinkClassInit;
        info.instance_size = guint16(query.instance_size);
        const GType type = g_type_register_static(parent, "MavoTestSlowFileSink", &info, GTypeFlags(0));
        // Registering under an existing name puts the new factory in the place of the old one.
        // Elements made as "filesink" from now on are of the derived type, those made before are
        // not, so a test has to install it before its recording starts.
        return gst_element_register(nullptr, "filesink", GST_RANK_NONE, type) == TRUE;
    }();
    return installed;
}

} // namespace

// A medium that went read-only under a file (as a file system does that
// meets an error): opening that path for writing is refused from then on,
// while a writer that has it open already goes on.
QString g_readOnlyPath;

// Read-only opens always pass, so the file can still be inspected and played while writing is
// refused. The name must match exactly as the caller spelled it: a relative path to the same file
// would not be caught.
bool refusesWriting(const char* path, int flags)
{
    if ((flags & O_ACCMODE) == O_RDONLY || !path)
        return false;
    QMutexLocker lock(&g_flushedMutex);
    return !g_readOnlyPath.isEmpty() && QFile::decodeName(path) == g_readOnlyPath;
}

// An empty path turns the refusal off. The tests that set one clear it again from a scope guard,
// since the path is global to the process.
void setReadOnlyPath(const QString& path)
{
    QMutexLocker lock(&g_flushedMutex);
    g_readOnlyPath = path;
}

// The template argument is the pointer type of the C library function to forward to. The work is
// done with a va_list because the variadic function below cannot hand its own arguments on.
template <typename Open>
int openUnlessRefused(const char* path, int flags, va_list args)
{
    // A caller passes the mode only when a file may be created, and reading an argument that was
    // not passed is undefined. O_TMPFILE consists of several bits, one of them shared with
    // O_DIRECTORY, so it is compared as a whole and not just tested for non-zero.
    const bool needsMode = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
    const mode_t mode = needsMode ? mode_t(va_arg(args, int)) : 0;
    // Answers as the kernel does on a read-only file system: -1 with errno EROFS, and no file
    // touched. The caller then goes through its ordinary error path.
    if (refusesWriting(path, flags)) {
        errno = EROFS;
        return -1;
    }
    // RTLD_NEXT finds the next definition after this program's own, which is the C library's. A
    // plain call to open() here would come back to this very function. The lookup is done once and
    // kept.
    static const auto real = reinterpret_cast<Open>(::dlsym(RTLD_NEXT, "open"));
    return real ? real(path, flags, mode) : -1;
}

// A function the program defines with C linkage comes before the C library's in the dynamic
// lookup, so Qt and GStreamer reach this one too when they open a file through that symbol.
extern "C" int open(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const int fd = openUnlessRefused<int (*)(const char*, int, ...)>(path, flags, args);
    va_end(args);
    return fd;
}

// The large-file name of the same call, which some callers use.
extern "C" int open64(const char* path, int flags, ...) __attribute__((alias("open")));

// The order inside matters: the path is noted, then the failure is tried, then the hold. A failing
// path therefore appears in the list and is not held, and a held path goes through to the real
// flush after its release.
extern "C" int fsync(int fd)
{
    char target[4096];
    // Turns the descriptor into a path through the link the kernel keeps for it. readlink() adds
    // no terminating zero, so the returned length is used. If it fails, the flush is simply
    // forwarded without a note.
    const ssize_t length = ::readlink(QByteArray("/proc/self/fd/" + QByteArray::number(fd)).constData(), target,
                                      sizeof target - 1);
    ThreadHold* hold = nullptr;
    if (length > 0) {
        const QString path = QFile::decodeName(QByteArray(target, int(length)));
        QMutexLocker lock(&g_flushedMutex);
        // Noted before the flush is carried out, so an entry says that the flush was asked for.
        // Whether it went well shows in the result the caller got.
        g_flushed.append(path);
        if (!g_syncFault.failedPath.isEmpty() && path == g_syncFault.failedPath) {
            errno = EIO;
            return -1;
        }
        // Only the pointer is taken here, under the lock. Waiting at this point would keep the
        // lock, and then other flushes, heldSyncThread() and setSyncFault() would all block until
        // the hold is let go.
        if (g_syncFault.hold && path == g_syncFault.heldPath) {
            hold = g_syncFault.hold;
            g_syncFault.heldOn = QThread::currentThread();
        }
    }
    // The lock is gone by now. The thread stays here until the release or the hold's own 10
    // seconds, and then does the real flush.
    if (hold)
        hold->enterAndWait();
    using Fsync = int (*)(int);
    static const auto real = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
    return real ? real(fd) : -1;
}

// The sync of a file's data (what a recording's staging file gets while it
// is written) fails where the test says.
extern "C" int fdatasync(int fd)
{
    // Works like fsync() above but notes nothing, so flushedPaths() tells of full flushes only. A
    // test that looks for a path there cannot be satisfied by a mere data sync.
    char target[4096];
    const ssize_t length = ::readlink(QByteArray("/proc/self/fd/" + QByteArray::number(fd)).constData(), target,
                                      sizeof target - 1);
    if (length > 0) {
        const QString path = QFile::decodeName(QByteArray(target, int(length)));
        QMutexLocker lock(&g_flushedMutex);
        // Fails every data sync of that path, not just the first, until the fault is cleared. The
        // real function is not called for it, though the data itself has been written normally.
        if (!g_syncFault.failedDataPath.isEmpty() && path == g_syncFault.failedDataPath) {
            errno = EIO;
            return -1;
        }
    }
    using Fdatasync = int (*)(int);
    static const auto real = reinterpret_cast<Fdatasync>(::dlsym(RTLD_NEXT, "fdatasync"));
    return real ? real(fd) : -1;
}

class TestRecording : public QObject
{
    Q_OBJECT

private:
    // Supplies the folders of the whole run. Recordings go under its root, and the metadata
    // documents are read from its application data folder.
    TestEnvironment m_env;
    // Empty until initTestCase() has set it. Every recording of the run goes below this folder,
    // which is also what the recovery test scans, so a staging file left behind by one slot would
    // show up in another.
    QString m_recordDir;
    // The identity of the wired test camera. The expected log lines are built from it, so a line
    // of another camera does not match. Tests with a network camera pass an id of their own.
    const QString m_id = QStringLiteral("cam_0123456789ab");

    // Shortens just the interval of the disk check to 250 ms, so that a disk reported low in the
    // middle of a recording is noticed soon. The other limits keep their defaults unless a test
    // changes them.
    CameraPreviewPlayer::RecordingTimings fastTimings() const
    {
        CameraPreviewPlayer::RecordingTimings t;
        t.diskCheckMs = 250;
        return t;
    }

    // A wired preview that has started streaming, with its source format known.
    bool startWired(CameraPreviewPlayer& player, GstDevice* device, const QString& caps)
    {
        // The spy is connected before the start so that an early signal is not lost. wait() looks
        // for a new signal and would return false if the one came before it, so the count is
        // checked as well. The same pattern follows wherever a test waits for readiness.
        QSignalSpy streaming(&player, &CameraPreviewPlayer::streaming);
        if (!player.startDevice(device, caps))
            return false;
        return streaming.wait(20000) || streaming.size() > 0;
    }

    // The simulator's stream, previewed by the player until its first frame.
    bool startRtspPreview(CameraPreviewPlayer& player, RtspCameraSimulator& camera)
    {
        // The simulator has to be listening before the player connects, which the order of the two
        // calls in the condition ensures: the second is not made when the first fails.
        QSignalSpy streaming(&player, &CameraPreviewPlayer::streaming);
        if (!camera.start() || !player.startRtsp(camera.url(), 8000))
            return false;
        return streaming.wait(30000) || streaming.size() > 0;
    }

    // A live test camera of that format, previewed by the player; the caller unrefs it.
    GstDevice* startTestCamera(CameraPreviewPlayer& player, const QString& caps)
    {
        // The device is created here and released here when the preview does not start. A caller
        // therefore has something to unref exactly when it gets a non-null pointer.
        TestDeviceProvider::DeviceConfig pspec;
        pspec.caps = caps;
        GstDevice* device = TestDeviceProvider::createDevice(pspec);
        if (!startWired(player, device, caps)) {
            gst_object_unref(device);
            return nullptr;
        }
        return device;
    }

    // A 320x240 test camera previewed and recording to that path for about
    // recordMs; the caller unrefs the device.
    GstDevice* recordTestCamera(CameraPreviewPlayer& player, const QString& path, int recordMs)
    {
        GstDevice* device = startTestCamera(player, QStringLiteral("video/x-raw,format=I420,width=320,height=240,framerate=30/1"));
        if (!device)
            return nullptr;
        // Connected after the preview runs and before the recording is asked for. With a recordMs
        // of 0 the function returns as soon as the recording is ready, for tests that then wait
        // for whole fragments instead of a time.
        QSignalSpy ready(&player, &CameraPreviewPlayer::recordingReady);
        if (!player.startRecording(path, QStringLiteral("original"), QStringLiteral("standard"))
            || !(ready.wait(10000) || ready.size() == 1)) {
            gst_object_unref(device);
            return nullptr;
        }
        // qWait() keeps the event loop turning. A plain sleep would stop the delivery of the
        // signals and timers of this thread for the length of the recording.
        QTest::qWait(recordMs);
        return device;
    }

    // A failed close's published file: it plays to its end from a key frame
    // and its metadata names it with its size, the stop reason and ok false.
    void verifyKeptFailedClose(const QString& path, const QString& reason) const
    {
        // A failed check leaves this helper but not the test that called it. Callers ask
        // QTest::currentTestFailed() right afterwards and return themselves.
        QVERIFY(QFile::exists(path));
        QVERIFY(!QFile::exists(path + QStringLiteral(".part")));
        const RecordingFileFacts facts = readRecordingFile(path);
        QVERIFY(facts.readable);
        QVERIFY(facts.playsToEnd);
        // 60 samples are two seconds at the cameras' 30 frames a second. The callers start the
        // close after two whole fragments are in the staging file, so fewer samples would mean
        // that finished data was lost.
        QVERIFY2(facts.samples >= 60, qPrintable(QString::number(facts.samples)));
        QCOMPARE(facts.leadingDeltaSamples, 0);
        QVERIFY(facts.firstSampleHasIdr);
        const QJsonObject meta = metadataFor(QFileInfo(path).fileName());
        QCOMPARE(meta["filePath"].toString(), path);
        // Compared with the file on disk at this moment. A size written into the document before
        // the last bytes landed would differ here.
        QCOMPARE(meta["fileSizeBytes"].toInteger(), QFileInfo(path).size());
        QCOMPARE(meta["stop_reason"].toString(), reason);
        QCOMPARE(meta["ok"].toBool(), false);
    }

    // Looks in the folder of the current day, the same day that dayFolder() puts the recordings
    // under. When no document is there the result is an empty object and not an error.
    QJsonObject metadataFor(const QString& fileName) const
    {
        return readJson(m_env.appDataDir() + QStringLiteral("/recording-meta/")
                        + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('/') + fileName
                        + QStringLiteral(".json"));
    }

    // The log line of a recording that was drained, closed and published.
    QRegularExpression cleanFinalizeLine() const
    {
        // The session number may be any, the flags may not: the end of stream was processed, the
        // branch closed, the content found, the file published and the result good. The pattern is
        // open at its end, so the line may carry further fields.
        return QRegularExpression(QStringLiteral("^recording finalize camera=%1 session=\\d+ eosProcessed=1 "
                                                 "branchClosed=1 hasContent=1 published=1 ok=1 ")
                                      .arg(m_id));
    }

    // Only builds the path and creates nothing. File names differ between the slots, since the
    // folder is shared by the whole run and a name in use would make the player choose another.
    QString dayFolder() const
    {
        const QString day = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        const QString dir = m_recordDir + QStringLiteral("/Camera/") + day;
        return dir;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The environment comes first, so that GStreamer is initialised with it in place. The
        // device provider is last, because registering it needs an initialised library.
        m_env.applyToCurrentProcess();
        gst_init(nullptr, nullptr);
        QVERIFY(TestDeviceProvider::registerProvider());
        m_recordDir = m_env.root() + QStringLiteral("/recordings");
    }

    // Runs after every slot and every data row, also after a failed one. A variable left set would
    // end the next recording with a full disk, and work still in the thread pool could touch files
    // while the next test is looking at them.
    void cleanup()
    {
        qunsetenv("MAVO_RECORDING_DISK_LOW");
        QThreadPool::globalInstance()->waitForDone(15000);
    }

    // Times are in nanoseconds and -1 stands for a buffer without a timestamp. At 30 frames a
    // second one frame lasts 1000000000 / 30 = 33333333 ns, which is the step seen in the expected
    // columns.
    void ptsRebase_data()
    {
        QTest::addColumn<QList<qint64>>("input");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::addColumn<bool>("repairedOnce");
        QTest::addColumn<qint64>("adjustment");
        QTest::newRow("late start") << QList<qint64>{5000000000, 5033333333} << QList<qint64>{0, 33333333} << false
                                    << qint64(0);
        // The second buffer belongs one frame after the first, at 33333333, but comes at
        // 7000000000. The difference, 6966666667, moves the base, and the third buffer, 33333333
        // later, then lands on 66666666.
        QTest::newRow("zero then jump") << QList<qint64>{0, 7000000000, 7033333333}
                                        << QList<qint64>{0, 33333333, 66666666} << true << qint64(6966666667);
        QTest::newRow("zero then regular") << QList<qint64>{0, 33333333} << QList<qint64>{0, 33333333} << false
                                           << qint64(0);
        // The same repair with a base that is not zero: 4500000000 - 2000000000 = 2500000000, and
        // less the one frame of 33333333 the adjustment is 2466666667.
        QTest::newRow("second frame jump") << QList<qint64>{2000000000, 4500000000, 4533333333}
                                           << QList<qint64>{0, 33333333, 66666666} << true << qint64(2466666667);
        // A first buffer without a time counts as 0 and sets no base to repair from. The half
        // second to the next buffer is then kept as a real gap.
        QTest::newRow("no timestamps") << QList<qint64>{-1, 500000000} << QList<qint64>{0, 500000000} << false
                                       << qint64(0);
    }
    void ptsRebase()
    {
        QFETCH(QList<qint64>, input);
        QFETCH(QList<qint64>, expected);
        QFETCH(bool, repairedOnce);
        QFETCH(qint64, adjustment);
        PtsRebaseState state;
        state.frameDurationNs = 1000000000ULL / 30;
        int repairs = 0;
        for (int i = 0; i < input.size(); ++i) {
            // The decode time is passed as missing throughout. The function has to fill it, and
            // the check below wants it equal to the new presentation time.
            const quint64 t = input.at(i) < 0 ? PtsRebaseState::kNone : quint64(input.at(i));
            const auto r = mavo::video::rebaseRecordingBuffer(state, t, PtsRebaseState::kNone);
            QCOMPARE(qint64(r.pts), expected.at(i));
            QCOMPARE(r.dts, r.pts);
            // The adjustment is compared on the buffer that triggered the repair. Together with
            // the count after the loop this says that a stream is corrected once at most, and that
            // later buffers use the moved base without another correction.
            if (r.repaired) {
                ++repairs;
                QCOMPARE(qint64(r.baseAdjustmentNs), adjustment);
            }
        }
        QCOMPARE(repairs, repairedOnce ? 1 : 0);
    }

    // Removing a probe does not wait for a callback that is running: the
    // next recording's probe, added meanwhile, must not start from what the
    // old callback still writes, or its file would start at the old one's
    // last frame instead of zero.
    void aRemovedRebaseProbeLeavesTheNextOneAlone()
    {
        constexpr quint64 second = 1000000000ULL;
        constexpr quint64 step = second / 30;
        // Both probes get the same context, as the probes of two successive recordings of one
        // player would. Anything the old callback wrote into it could reach the new probe, which
        // is what this test looks for.
        const auto ctx = std::make_shared<PreviewPlayerContext>(nullptr, nullptr, m_id);
        LinkedPads old;
        LinkedPads next;
        const gulong oldProbe = mavo::video::addPtsRebaseProbe(old.src(), ctx, step);
        QVERIFY(oldProbe);

        // A buffer the pusher shares is copied inside the probe, where it holds.
        ThreadHold hold;
        // The test keeps one reference and the pusher gets another, so the buffer is not writable
        // and the probe has to copy it before it can set the times. The copy runs the meta's
        // transform, and that holds the thread.
        g_autoptr(GstBuffer) shared = gst_buffer_new();
        GST_BUFFER_PTS(shared) = 5 * second;
        reinterpret_cast<HoldMeta*>(gst_buffer_add_meta(shared, holdMetaInfo(), nullptr))->hold = &hold;
        std::unique_ptr<QThread> pusher(QThread::create([&] { gst_pad_push(old.src(), gst_buffer_ref(shared)); }));
        pusher->start();
        // Declared after the hold and the thread, so it runs before either is destroyed. When a
        // check fails it still frees the pusher and joins it: a QThread must not be destroyed
        // while it runs.
        const auto letGo = qScopeGuard([&] {
            hold.release();
            pusher->wait();
        });
        // From here on the old callback is known to be stopped halfway: it has started on its
        // buffer and has not yet finished its work on the times.
        QVERIFY(hold.waitEntered(5000));

        // The order is the point of the test: remove the old probe while its callback is held, add
        // the new one, and only then let the old one finish. The old buffer at 5 seconds still
        // comes out at 0, by the old probe's own base.
        gst_pad_remove_probe(old.src(), oldProbe);
        QVERIFY(mavo::video::addPtsRebaseProbe(next.src(), ctx, step));
        hold.release();
        QVERIFY(pusher->wait(5000));
        QCOMPARE(old.lastPts(), quint64(0));

        // The new probe must take its base from its own first buffer: 9 seconds becomes 0 and the
        // next buffer, one frame later, becomes 33333333. A state shared with the old callback
        // would bring the 5 second base into it.
        QCOMPARE(next.push(9 * second), GST_FLOW_OK);
        QCOMPARE(next.lastPts(), quint64(0));
        QCOMPARE(next.push(9 * second + step), GST_FLOW_OK);
        QCOMPARE(next.lastPts(), step);
    }

    void refusals()
    {
        VideoImageProvider provider;
        CameraPreviewPlayer player(&provider, m_id);
        // A refused start must not use up a session number: signals carry the number, and a
        // listener would otherwise see a session that never was. The status stays at idle for the
        // same reason.
        const quint64 before = player.recordingSession();
        QVERIFY(!player.startRecording(m_recordDir + QStringLiteral("/x.mp4"), QStringLiteral("720p30"),
                                       QStringLiteral("standard")));
        QCOMPARE(player.lastError(), QStringLiteral("미리보기가 실행 중이 아닙니다"));
        QCOMPARE(player.recordingSession(), before);
        QCOMPARE(player.recordingStatus(), QStringLiteral("idle"));
    }

    void wiredReencode()
    {
        LogCapture log;
        VideoImageProvider provider;
        CameraPreviewPlayer player(&provider, m_id);
        player.setRecordingTimings(fastTimings());
        // The camera gives 640x360 while the recording asks for 720p, so the size found in the
        // file shows that the branch scaled the picture and did not pass the source through.
        GstDevice* device = startTestCamera(player, QStringLiteral("video/x-raw,format=I420,width=640,height=360,framerate=30/1"));
        QVERIFY(device);
        // One source pad on the tee is the preview's. The count is taken again after the
        // recording, when it must be back at 1: a pad left behind would keep a dead branch
        // attached to the running preview.
        QCOMPARE(player.teeSourcePadCount(), 1);

        // All spies are connected before the start, because the first status change may be emitted
        // from inside startRecording() itself. Connected later, the first entry would not be
        // "starting".
        QSignalSpy status(&player, &CameraPreviewPlayer::recordingStatusChanged);
        QSignalSpy ready(&player, &CameraPreviewPlayer::recordingReady);
        QSignalSpy finished(&player, &CameraPreviewPlayer::recordingFinished);
        QSignalSpy changed(&player, &CameraPreviewPlayer::recordingChanged);
        const QString path = dayFolder() + QStringLiteral("/wired.mp4");
        QVERIFY2(player.startRecording(path, QStringLiteral("720p30"), QStringLiteral("standard"), 0, 1),
                 qPrintable(player.lastError()));
        QCOMPARE(player.recordingEncoderName(), QStringLiteral("openh264enc"));
        QVERIFY(!player.isStreamCopy());
        const quint64 session = player.recordingSession();
        QVERIFY(ready.wait(10000) || ready.size() == 1);
        // The session number travels as the signal's second argument. Comparing it with the number
        // read right after the start ties the signal to this recording.
        QCOMPARE(ready.at(0).at(1).toULongLong(), session);
        QCOMPARE(status.at(0).at(1).toString(), QStringLiteral("starting"));
        QCOMPARE(status.at(1).at(1).toString(), QStringLiteral("recording"));
        QCOMPARE(changed.at(0).at(1).toBool(), true);

        // A second start while recording changes nothing.
        QVERIFY(!player.startRecording(path, QStringLiteral("720p30"), QStringLiteral("standard")));
        QCOMPARE(player.lastError(), QStringLiteral("이미 녹화 중입니다"));
        QCOMPARE(player.recordingSession(), session);

        QTest::qWait(1500);
        // Created just before the stop, so it counts frames that arrive during and after the
        // close. Three of them are enough to show that the preview was not stopped together with
        // the branch.
        QSignalSpy frames(&player, &CameraPreviewPlayer::frameReady);
        player.stopRecording(QStringLiteral("user_stop"));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
        QCOMPARE(finished.at(0).at(0).toString(), m_id);
        QCOMPARE(finished.at(0).at(1).toString(), path);
        QCOMPARE(finished.at(0).at(2).toBool(), true);
        QCOMPARE(finished.at(0).at(3).toString(), QStringLiteral("녹화 저장 완료"));
        QCOMPARE(player.recordingStatus(), QStringLiteral("idle"));
        QCOMPARE(player.lastStopReason(), QStringLiteral("user_stop"));
        // Neither the staging file nor a temporary file beside it may survive a clean stop, since
        // the recovery of the next start looks for files left under the staging name.
        QVERIFY(!QFile::exists(path + QStringLiteral(".part")));
        QVERIFY(!QFile::exists(path + QStringLiteral(".part.faststart")));
        QVERIFY(!log.matching(cleanFinalizeLine()).isEmpty());

        const RecordingFileFacts facts = readRecordingFile(path);
        QVERIFY(facts.readable);
        QCOMPARE(facts.videoCaps, QStringLiteral("video/x-h264"));
        QCOMPARE(facts.width, 1280);
        QCOMPARE(facts.height, 720);
        // The camera had been streaming before the recording began, so its own timestamps were
        // past zero. A first time of 0 in the file shows that the rebasing also works inside the
        // real branch.
        QCOMPARE(facts.firstPtsNs, qint64(0));
        // About 1500 ms were recorded after readiness. Asking for 1000 leaves room for a slow
        // machine and still rules out a file of a few frames.
        QVERIFY2(facts.durationMs >= 1000, qPrintable(QString::number(facts.durationMs)));

        // The preview goes on and the branch has given its tee pad back.
        QTRY_VERIFY_WITH_TIMEOUT(frames.size() >= 3, 10000);
        QCOMPARE(player.teeSourcePadCount(), 1);

        const QJsonObject meta = metadataFor(QStringLiteral("wired.mp4"));
        QCOMPARE(meta.value(QStringLiteral("cameraType")).toString(), QStringLiteral("wired"));
        QCOMPARE(meta.value(QStringLiteral("ok")).toBool(), true);
        QVERIFY(!meta.contains(QStringLiteral("rtsp")));
        const QJsonObject recording = meta.value(QStringLiteral("recording")).toObject();
        // The branch plans NV12 for the encoder although the camera delivers I420, so the
        // document's input format is that of the encoder and not of the source.
        QCOMPARE(recording.value(QStringLiteral("planned_input_format")).toString(), QStringLiteral("NV12"));
        QVERIFY(recording.value(QStringLiteral("planned_quantizer")).isNull());
        QCOMPARE(recording.value(QStringLiteral("planned_output_width")).toInt(), 1280);

        // A second recording under the same name keeps the first file.
        QVERIFY(player.startRecording(path, QStringLiteral("720p30"), QStringLiteral("standard")));
        QVERIFY(ready.wait(10000) || ready.size() == 2);
        QTest::qWait(500);
        player.stopRecording(QStringLiteral("user_stop"));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 20000);
        QCOMPARE(finished.at(1).at(2).toBool(), true);
        // The name of the second file is the player's choice, so the test takes it from the signal
        // and asks only that it differs and that both files exist.
        const QString second = finished.at(1).at(1).toString();
        QVERIFY(second != path);
        QVERIFY(QFile::exists(path));
        QVERIFY(QFile::exists(second));

        // The player is stopped before the last reference of the test is given back, so the
        // pipeline is down by the time the device may go.
        player.stop();
        gst_object_unref(device);
    }

    void rtspStreamCopyWithMetadata()
    {
        RtspCameraSimulator camera;
        VideoImageProvider provider;
        CameraPreviewPlayer player(&provider, QStringLiteral("cam_wireless_0123456789ab"));
        player.setRecordingTimings(fastTimings());
        QVERIFY(startRtspPreview(player, camera));
        QSignalSpy ready(&player, &CameraPreviewPlayer::recordingReady);
        QSignalSpy finished(&player, &CameraPreviewPlayer::recordingFinished);
        const QString path = dayFolder() + QStringLiteral("/wireless.mp4");
        // "original" on a source that is already H.264 makes the branch copy the stream. No
        // encoder runs, and the encoder name becomes a fixed word, which the document checks below
        // meet again as a flag of its own.
        QVERIFY2(player.startRecording(path, QStringLiteral("original"), QStringLiteral("standard")),
                 qPrintable(player.lastError()));
        QVERIFY(player.isStreamCopy());
        QCOMPARE(player.recordingEncoderName(), QStringLiteral("stream-copy"));
        QVERIFY(ready.wait(10000) || ready.size() == 1);
        QTest::qWait(2000);
        player.stopRecording(QStringLiteral("user_stop"));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
        QCOMPARE(finished.at(0).at(2).toBool(), true);
        const RecordingFileFacts facts = readRecordingFile(path);
        QVERIFY(facts.readable);
        QCOMPARE(facts.videoCaps, QStringLiteral("video/x-h264"));
        QCOMPARE(facts.width, 640);
        QCOMPARE(facts.height, 360);
        QCOMPARE(facts.firstPtsNs, qint64(0));

        const QJsonObject meta = metadataFor(QStringLiteral("wireless.mp4"));
        QVERIFY(!meta.isEmpty());
        // The document carries the reason under two spellings for its readers. Both have to be
        // filled with the same value.
        QCOMPARE(meta.value(QStringLiteral("stop_reason")).toString(), QStringLiteral("user_stop"));
        QCOMPARE(meta.value(QStringLiteral("stopReason")).toString(), QStringLiteral("user_stop"));
        QCOMPARE(meta.value(QStringLiteral("rtsp")).toObject().value(QStringLiteral("os")).toString(),
                 QStringLiteral("linux"));
        QCOMPARE(meta.value(QStringLiteral("rtsp")).toObject().value(QStringLiteral("jitter_profile")).toString(),
                 QStringLiteral("B1"));
        const QJsonObject recording = meta.value(QStringLiteral("recording")).toObject();
        QCOMPARE(recording.value(QStringLiteral("planned_input_format")).toString(), QStringLiteral("H.264"));
        QCOMPARE(recording.value(QStringLiteral("stream_copy")).toBool(), true);
        player.stop();
    }

    // The camera's stream is joined, and the recording started, wherever its
    // group of pictures happens to be; the file still begins at a key frame,
    // with its time base there.
    void streamCopyStartsAtAKeyFrame_data()
    {
        // The interval counts frames. 90 frames at 30 a second put three seconds between key
        // frames, while 0 leaves the choice to the simulator.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("keyFrameInterval");
        QTest::newRow("1080p, a key frame a second") << 1920 << 1080 << 0;
        // Started a second into a three-second group of pictures.
        QTest::newRow("in the middle of a group") << 640 << 360 << 90;
    }
    void streamCopyStartsAtAKeyFrame()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, keyFrameInterval);
        RtspCameraSimulator::Options options;
        options.width = width;
        options.height = height;
        options.keyFrameInterval = keyFrameInterval;
        RtspCameraSimulator camera(options);
        VideoImageProvider provider;
        CameraPreviewPlayer player(&provider, QStringLiteral("cam_wireless_0123456789ab"));
        QVERIFY(startRtspPreview(player, camera));
        // Lets the stream run for a second, so that the recording does not start at the key frame
        // the preview began with. In the long group the next one may then be about two seconds
        // away, which is why readiness gets a longer limit than in the other tests.
        QTest::qWait(1000);
        QSignalSpy ready(&player, &CameraPreviewPlayer::recordingReady);
        QSignalSpy finished(&player, &CameraPreviewPlayer::recordingFinished);
        const QString path = dayFolder() + QStringLiteral("/keyframe-%1x%2-%3.mp4").arg(width).arg(height).arg(keyFrameInterval);
        QVERIFY2(player.startRecording(path, QStringLiteral("original"), QStringLiteral("standard")),
                 qPrintable(player.lastError()));
        QVERIFY(player.isStreamCopy());
        QVERIFY(ready.wait(15000) || ready.size() == 1);
        QTest::qWait(1500);
        player.stopRecording(QStringLiteral("user_stop"));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
        QCOMPARE(finished.at(0).at(2).toBool(), true);
        const RecordingFileFacts facts = readRecordingFile(finished.at(0).at(1).toString());
        QVERIFY(facts.readable);
        QCOMPARE(facts.width, width);
        QCOMPARE(facts.height, height);
        // The file must not open with frames that refer to a picture it does not hold. A player
        // would show nothing or garbage until the first key frame, although the file would count
        // as readable.
        QCOMPARE(facts.leadingDeltaSamples, 0);
        QVERIFY(facts.firstSampleHasIdr);
        // The base has to be set by the first frame that is kept. Had the frames dropped before
        // the key frame set it, the file would start later than 0.
        QCOMPARE(facts.firstPtsNs, qint64(0));
        QVERIFY2(facts.durationMs >= 1000, qPrintable(QString::number(facts.durationMs)));
        player.stop();
    }

    void rtspReencode()
    {
        RtspCameraSimulator camera;
        VideoImageProvider provider;
        CameraPreviewPlayer player(&provider, QStringLiteral("cam_wireless_0123456789ab"));
        QVERIFY(startRtspPreview(player, camera));
        QSignalSpy ready(&player, &CameraPreviewPlayer::recordingReady);
        QSignalSpy finished(&player, &CameraPreviewPlayer::recordingFinished);
        const QString path = dayFolder() + QStringLiteral("/wireless-240p.mp4");
        QVERIFY2(player.startRecording(path, QStringLiteral("240p30"), QStringLiteral("high_performance")),
                 qPrintable(player.lastError()));
        QVERIFY(!player.isStreamCopy());
        QCOMPARE(player.recordingEncoderName(), QStringLiteral("openh264enc"));
        QVERIFY(ready.wait(10000) || ready.size() == 1);
        QTest::qWait(1500);
        player.stopRecording(QStringLiteral("user_stop"));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
        QCOMPARE(finished.at(0).at(2).toBool(), true);
        const RecordingFileFacts facts = readRecordingFile(path);
        QVERIFY(facts.readable);
        // A 16:9 picture of 240 lines would be 426.67 wide. The file has the even width 426, as
        // the 4:2:0 sampling of the picture requires even sizes.
        QCOMPARE(facts.width, 426);
        QCOMPARE(facts.height, 240);
        QCOMPARE(facts.firstPtsNs, qint64(0));
        player.stop();
    }

    // OpenH264 prints "cmInitParaError" for a picture it is handed outside its
    // initialisation. openh264enc hands it one itself at each end of stream
    // (its drain encodes an empty picture), so a bare encoder prints one line
    // per stream: a recording's start, stop and the preview running on after
    // it may print no more than that, however often it records.
    void reencodingFeedsTheEncoderNothingOutsideItsLife_data()
    {
        QTest::addColumn<bool>("wireless");
        QTest::newRow("wired") << false;
        QTest::newRow("wireless") << true;
    }
    void reencodingFeedsTheEncoderNothingOutsideItsLife()
    {
        QFETCH(bool, wireless);
        // The number of lines per stream is measured in the same run and not written down, because
        // it depends on the library installed. This first capture has ended before the main one
        // below starts.
        const int perStream = openH264LinesOfABareStream();
        QVERIFY(perStream >= 0);
        VideoImageProvider provider;
        CameraPreviewPlayer player(&provider, wireless ? QStringLiteral("cam_wireless_0123456789ab") : m_id);
        player.setRecordingTimings(fastTimings());
        std::unique_ptr<RtspCameraSimulator> camera;
        GstDevice* device = nullptr;
        if (wireless) {
            camera = std::make_unique<RtspCameraSimulator>();
            QVERIFY(startRtspPreview(player, *camera));
        } else {
            device = startTestCamera(player, QStringLiteral("video/x-raw,format=I420,width=640,height=360,framerate=30/1"));
            QVERIFY(device);
        }
        // The capture begins once the preview is up, so that what its start printed is not charged
        // to the recordings.
        StandardErrorCapture standardError;
        QVERIFY(standardError.isActive());
        QSignalSpy ready(&player, &CameraPreviewPlayer::recordingReady);
        QSignalSpy finished(&player, &CameraPreviewPlayer::recordingFinished);
        QSignalSpy frames(&player, &CameraPreviewPlayer::frameReady);
        const int recordings = 2;
        for (int i = 0; i < recordings; ++i) {
            // Both rounds ask for the same path. The second then gets another name, which does not
            // matter here because only the encoder's output is judged.
            const QString path = dayFolder() + QStringLiteral("/encoder-life-%1.mp4").arg(wireless ? 1 : 0);
            QVERIFY2(player.startRecording(path, QStringLiteral("240p30"), QStringLiteral("high_performance")),
                     qPrintable(player.lastError()));
            QCOMPARE(player.recordingEncoderName(), QStringLiteral("openh264enc"));
            QTRY_COMPARE_WITH_TIMEOUT(ready.size(), i + 1, 10000);
            QTest::qWait(1000);
            player.stopRecording(QStringLiteral("user_stop"));
            QTRY_COMPARE_WITH_TIMEOUT(finished.size(), i + 1, 20000);
            QCOMPARE(finished.at(i).at(2).toBool(), true);
            // Counting starts anew after each recording has ended, and ten more preview frames
            // must pass. A picture that still reached the closed encoder would print its line
            // within this window.
            frames.clear();
            QTRY_VERIFY_WITH_TIMEOUT(frames.size() >= 10, 10000);
        }
        // The preview goes down before the count, so that the last lines the streaming threads can
        // print are in the capture.
        player.stop();
        // Two recordings may print twice what one bare stream prints, no more and no less. The
        // second comparison asks the same number of the one known message, so the lines cannot be
        // of another kind.
        QVERIFY2(standardError.count("[OpenH264]") == recordings * perStream,
                 standardError.text().constData());
        QCOMPARE(standardError.count("cmInitParaError"), recordings * perStream);
        if (device)
            gst_object_unref(device);
    }

    void serverGoneDuringRecordingKeepsTheFile()
    {
        RtspCameraSimulator camera;
        VideoImageProvider provider;
        CameraPreviewPlayer player(&provider, QStringLiteral("cam_wireless_0123456789ab"));
        QVERIFY(startRtspPreview(player, camera));
        QSignalSpy ready(&player, &CameraPreviewPlayer::recordingReady);
        QSignalSpy finished(&player, &CameraPreviewPlayer::recordingFinished);
        QSignalSpy errors(&player, &CameraPreviewPlayer::errorOccurred);
        QSignalSpy stopRequested(&player, &CameraPreviewPlayer::recordingStopRequested);
        const QString path = dayFolder() + QStringLiteral("/gone.mp4");
        QVERIFY(player.startRecording(path, QStringLiteral("original"), QStringLiteral("standard")));
        QVERIFY(ready.wait(10000) || ready.size() == 1);
        QTest::qWait(2000);
        // Takes the server away in the middle of the recording. The player has to find out from
        // the stream itself, as nothing tells it to stop.
        camera.stop();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
        QCOMPARE(finished.at(0).at(2).toBool(), true);
        const QString published = finished.at(0).at(1).toString();
        const RecordingFileFacts facts = readRecordingFile(published);
        QVERIFY(facts.readable);
        QVERIFY2(facts.durationMs >= 1000, qPrintable(QString::number(facts.durationMs)));
        // Waited for separately, because the preview's error may be reported before or after the
        // end of the recording. It must still come: the recording was kept, but the camera is
        // gone.
        QTRY_COMPARE_WITH_TIMEOUT(errors.size(), 1, 10000);
        // The end of the stream is no stop the user asked for: it ends the
        // recording the way a preview error does.
        QCOMPARE(finished.at(0).at(3).toString(), QStringLiteral("연결 해제 — 녹화 종료"));
        QCOMPARE(player.lastStopReason(), QStringLiteral("pipeline_error"));
        // The loss of the stream may be noticed in more than one place. The listener must hear of
        // one stop only, with the one reason.
        QCOMPARE(stopRequested.size(), 1);
        QCOMPARE(stopRequested.at(0).at(1).toString(), QStringLiteral("pipeline_error"));
        const QJsonObject meta = metadataFor(QFileInfo(published).fileName());
        QCOMPARE(meta.value(QStringLiteral("stop_reason")).toString(), QStringLiteral("pipeline_error"));
        QCOMPARE(meta.value(QStringLiteral("stopReason")).toString(), QStringLiteral("pipeline_error"));
        QCOMPARE(meta.value(QStringLiteral("ok")).toBool(), true);
        player.stop();
    }

    void diskLowOverride_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("message");
        QTest::newRow("fail") << "fail" << false << "disk_full_failed";
        QTest::newRow("salvage") << "salvage" << true << "disk_full_salvaged";
    }
    void diskLowOverride()
    {
        QFETCH(QString, mode);
        QFETCH(bool, ok);
        QFETCH(QString, message);
        LogCapture log;
        VideoImageProvider provider;
        CameraPreviewPlayer player(&provider, m_id);
        player.setRecordingTimings(fastTimings());
        GstDevice* device = startTestCamera(player, QStringLiteral("video/x-raw,format=I420,width=320,height=240,framerate=30/1"));
        QVERIFY(device);
        QSignalSpy ready(&player, &CameraPreviewPlayer::recordingReady);
        QSignalSpy finished(&player, &CameraPreviewPlayer::recordingFinished);
        const QString path = dayFolder() + QStringLiteral("/disk-%1.mp4").arg(mode);
        // In this row the variable is set before the start, so the recording meets a full disk
        // from its first moment. The log line checked right after shows that startRecording()
        // itself read it.
        if (mode == QLatin1String("fail"))
            qputenv("MAVO_RECORDING_DISK_LOW", mode.toUtf8());
        QVERIFY(player.startRecording(path, QStringLiteral("original"), QStringLiteral("high_performance")));
        if (mode == QLatin1String("fail")) {
            QVERIFY(!log.matching(QRegularExpression(
                                      QStringLiteral("^recording disk-full fail forced env=MAVO_RECORDING_DISK_LOW=fail$")))
                         .isEmpty());
        } else {
            // The disk runs low in the middle of the recording.
            QVERIFY(ready.wait(10000) || ready.size() == 1);
            QTest::qWait(1500);
            // Nothing tells the player of the change. The periodic check, every 250 ms here, finds
            // the variable and ends the recording while a second and a half of video is already in
            // the file.
            qputenv("MAVO_RECORDING_DISK_LOW", mode.toUtf8());
        }
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
        QCOMPARE(finished.at(0).at(2).toBool(), ok);
        QCOMPARE(finished.at(0).at(3).toString(), message);
        QCOMPARE(player.lastStopReason(), QStringLiteral("disk_full"));
        QVERIFY(!QFile::exists(path + QStringLiteral(".part")));
        // The file and the result go together: a salvaged recording is there under its name, a
        // failed one left nothing. The staging file is gone in both cases.
        QCOMPARE(QFile::exists(path), ok);
        if (ok)
            QVERIFY(readRecordingFile(path).readable);
        player.stop();
        gst_object_unref(device);
    }

    // However its close fails, a recording that holds frames is published
    // under its name as a file that plays to its end from a key frame; the
    // stop keeps its own reason and text, and its document names the file.
    // Runs before any stand-in encoder is registered: the recording encodes
    // with the last candidate, which leaves a failing encoder none to fall
    // back to.
    void aFailedCloseKeepsAPlayableFile_data()
    {
        // The reason says what ended the recording, the message what went wrong at its close. So
        // the row with a camera error keeps "pipeline_error" as its reason beside the text of the
        // late end of stream, and the row without a usable encoder shows the encoder's own words.
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("message");
        QTest::newRow("end of stream late") << "eos-wait" << "user_stop" << QStringLiteral("녹화 종료 확인 실패");
        QTest::newRow("end of stream late after a preview error")
            << "error-eos-wait" << "pipeline_error" << QStringLiteral("녹화 종료 확인 실패");
        QTest::newRow("branch not at NULL in time") << "close-limit" << "user_stop"
                                                    << QStringLiteral("녹화 파일 닫기 시간 초과");
        QTest::newRow("branch element error during the stop")
            << "error-at-stop" << "user_stop" << QStringLiteral("녹화 종료 확인 실패");
        QTest::newRow("branch error with no encoder left")
            << "encoder-error" << "recording_error" << QStringLiteral("Encoder gave up in test");
    }
    void aFailedCloseKeepsAPlayableFile()
    {
        QFETCH(QString, failure);
        QFETCH(QString, reason);
        QFETCH(QString, message);
        BranchElementWatch branch;
        // The close is held where the failure interrupts it: the end of
        // stream short of the muxer until the wait for it ran out or the
        // error is in; the file sink short of NULL until the close limit ran
        // out.
        const bool lateEos = failure == QLatin1String("eos-wait") || failure == QLatin1String("error-eos-wait");
        if (lateEos || failure == QLatin1String("error-at-stop"))
            branch.holdMuxerEos();
        if (failure == QLatin1String("close-limit")) {
            // The sink must be in place before the recording builds its branch, since the factory
            // is looked up when the element is made. It is not armed here: writes keep their speed
            // and just the way down is held.
            QVERIFY(installSlowFileSink());
            g_fileSinkDownHeld.store(true);
        }
        LogCapture log;
        VideoImageProvider provider;
        CameraPreviewPlayer player(&provider, m_id);
        const auto letGo = [&branch] {
            branch.releaseEos();
            g_fileSinkDownHeld.store(false);
        };
        // Declared after the player, so it runs before the player is destroyed. A check that fails
        // early therefore cannot leave the player's teardown waiting behind a held end of stream
        // or a held sink.
        const auto letGoAtTheEnd = qScopeGuard(letGo);
        CameraPreviewPlayer::RecordingTimings timings;
        // A limit of 0 has run out as soon as it is armed. Each row sets the one limit it is about
        // and leaves the others at their defaults, so that the close fails in the intended place.
        if (failure == QLatin1String("eos-wait"))
            timings.eosWaitMs = 0;
        else if (failure == QLatin1String("error-eos-wait"))
            timings.errorEosWaitMs = 0;
        else if (failure == QLatin1String("close-limit"))
            timings.closeLimitMs = 0;
        player.setRecordingTimings(timings);
        TestDeviceProvider::DeviceConfig pspec;
        pspec.caps = QStringLiteral("video/x-raw,format=I420,width=320,height=240,framerate=30/1");
        GstDevice* device = TestDeviceProvider::createDevice(pspec);
        QVERIFY(startWired(player, device, pspec.caps));
        QSignalSpy ready(&player, &CameraPreviewPlayer::recordingReady);
        QSignalSpy finished(&player, &CameraPreviewPlayer::recordingFinished);
        const QString path = dayFolder() + QStringLiteral("/failed-close-%1.mp4").arg(failure);
        QVERIFY(player.startRecording(path, QStringLiteral("original"), QStringLiteral("standard")));
        QCOMPARE(player.recordingEncoderName(), QStringLiteral("openh264enc"));
        QVERIFY(ready.wait(10000) || ready.size() == 1);
        // Two whole fragments at least, whatever the machine's load.
        QTRY_VERIFY_WITH_TIMEOUT(mavo::video::inspectMp4File(path + QStringLiteral(".part")).completeFragments >= 2,
                                 15000);
        if (failure == QLatin1String("error-eos-wait")) {
            // The camera fails the way a real one does, and keeps streaming.
            QVERIFY(branch.postError(QStringLiteral("camsrc"), QStringLiteral("Test camera failure")));
        } else if (failure == QLatin1String("encoder-error")) {
            // Nobody calls for a stop in this row. The error alone has to end the recording,
            // because there is no further encoder to try.
            QVERIFY(branch.postError(QStringLiteral("rec_enc"), message));
        } else {
            player.stopRecording(QStringLiteral("user_stop"));
            if (failure == QLatin1String("error-at-stop")) {
                // The error is posted once the end of stream is on its way and held short of the
                // muxer. Posted earlier, it would be an error of a running recording and not one
                // during the stop.
                QTRY_VERIFY_WITH_TIMEOUT(branch.eosHeld(), 20000);
                QVERIFY(branch.postError(QStringLiteral("rec_mux"), QStringLiteral("Muxer failed in test")));
            }
        }
        if (lateEos) {
            // The log line shows that the wait for the end of stream was given up and the close
            // has begun. Letting go before it would allow the end of stream to reach the muxer in
            // time, and the close would succeed.
            QVERIFY(!log.waitFor(QRegularExpression(QStringLiteral("^recording branch-close camera=%1 session=\\d+ reason=%2$")
                                                        .arg(m_id, reason)),
                                 20000)
                         .isEmpty());
        } else if (failure == QLatin1String("close-limit")) {
            QVERIFY(!log.waitFor(QRegularExpression(QStringLiteral("^recording branch-close timeout camera=%1 ").arg(m_id)),
                                 20000)
                         .isEmpty());
        }
        letGo();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
        QCOMPARE(player.lastStopReason(), reason);
        // Although the result is false, the path is the published one and not the staging file:
        // the whole fragments were completed into a playable file before it was renamed.
        QCOMPARE(finished.at(0).at(1).toString(), path);
        QCOMPARE(finished.at(0).at(2).toBool(), false);
        QCOMPARE(finished.at(0).at(3).toString(), message);
        verifyKeptFailedClose(path, reason);
        if (QTest::currentTestFailed())
            return;
        player.stop();
        gst_object_unref(device);
    }

    // A staging file that cannot be made to play to its end (here the
    // medium refuses to open it for writing once the recording runs) is not
    // published as a recording: it stays for the next start's recovery, and
    // the recording, its document and a full disk's report say it was not
    // saved.
    void aStagingFileThatCannotBeCompletedIsNotCalledSaved_data()
    {
        // In both rows the file cannot be opened for completion. What differs is how the recording
        // comes to its end, and that decides the reason and the text the listener gets.
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("message");
        QTest::newRow("disk full") << "disk-full" << "disk_full" << "disk_full_failed";
        QTest::newRow("encoder error, close failed") << "encoder-error" << "recording_error"
                                                     << "Encoder gave up in test";
    }
    void aStagingFileThatCannotBeCompletedIsNotCalledSaved()
    {
        QFETCH(QString, failure);
        QFETCH(QString, reason);
        QFETCH(QString, message);
        LogCapture log;
        BranchElementWatch branch;
        VideoImageProvider provider;
        CameraPreviewPlayer player(&provider, m_id);
        player.setRecordingTimings(fastTimings());
        const QString path = dayFolder() + QStringLiteral("/uncompletable-%1.mp4").arg(failure);
        const QString staging = path + QStringLiteral(".part");
        GstDevice* device = recordTestCamera(player, path, 0);
        QVERIFY(device);
        auto unref = qScopeGuard([device] { gst_object_unref(device); });
        // Two whole fragments make sure that there is something worth saving. The refusal to
        // publish then comes from the failed completion and not from an empty file.
        QTRY_VERIFY_WITH_TIMEOUT(mavo::video::inspectMp4File(staging).completeFragments >= 2, 15000);
        QSignalSpy finished(&player, &CameraPreviewPlayer::recordingFinished);
        // Set after the recording has opened its file, so the muxer's writes go on. What fails is
        // the later attempt to open the file again and finish it.
        setReadOnlyPath(staging);
        auto writable = qScopeGuard([] { setReadOnlyPath(QString()); });
        if (failure == QLatin1String("disk-full"))
            qputenv("MAVO_RECORDING_DISK_LOW", "1");
        else
            QVERIFY(branch.postError(QStringLiteral("rec_enc"), message));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
        qunsetenv("MAVO_RECORDING_DISK_LOW");
        QCOMPARE(player.lastStopReason(), reason);
        // The signal and the document name the staging file, since that is where the video really
        // is. A listener given the final path would look for a file that does not exist.
        QCOMPARE(finished.at(0).at(1).toString(), staging);
        QCOMPARE(finished.at(0).at(2).toBool(), false);
        QCOMPARE(finished.at(0).at(3).toString(), message);
        QVERIFY(!log.matching(QRegularExpression(QStringLiteral("^recording finalize header-completion failed camera=%1 "
                                                               "staging=%2 ")
                                                     .arg(m_id, QRegularExpression::escape(staging))))
                     .isEmpty());
        // Exactly one closing line, with neither published nor ok set. A second one would mean
        // that the recording was ended twice.
        QCOMPARE(log.count(QRegularExpression(QStringLiteral("^recording finalize camera=%1 .* published=0 ok=0 ").arg(m_id))),
                 1);
        QVERIFY(!QFile::exists(path));
        QVERIFY(mavo::video::inspectMp4File(staging).frames > 0);
        const QJsonObject meta = metadataFor(QFileInfo(staging).fileName());
        QCOMPARE(meta.value(QStringLiteral("filePath")).toString(), staging);
        // The default of true makes a document without the key fail the comparison. The plain
        // toBool() gives false for a missing key and would hide that.
        QCOMPARE(meta.value(QStringLiteral("ok")).toBool(true), false);
        QCOMPARE(meta.value(QStringLiteral("stop_reason")).toString(), reason);
        QVERIFY(!QFile::exists(mavo::base::recordingMetaPathFor(path)));
        player.stop();
        // Removed by hand because the staging file was kept on purpose. Left in the shared folder,
        // it would be found by the later test that expects a scan to come back empty.
        QVERIFY(QFile::remove(staging));
    }

    // A slow disk holds the file sink past the close limit while the muxer
    // still writes its end: the close fails, and the file is completed and
    // published only once those writes landed, so it plays to its end and
    // its metadata tells its final size.
    void aCloseOutlastingItsLimitPublishesTheFileOnceWritten()
    {
        QVERIFY(installSlowFileSink());
        auto disarm = qScopeGuard([] { g_slowSinkArmed.store(false); });
        // The end of stream waits short of the muxer until the wait for it
        // ran out, so that the close starts before the muxer writes its end.
        BranchElementWatch branch;
        branch.holdMuxerEos();
        LogCapture log;
        VideoImageProvider provider;
        CameraPreviewPlayer player(&provider, m_id);
        const auto letGo = qScopeGuard([&branch] { branch.releaseEos(); });
        CameraPreviewPlayer::RecordingTimings timings;
        // The end of stream counts as late at once, and the close then has 200 ms. One slow write
        // takes 150 ms, so two are enough to pass the limit, while the sink keeps accepting data
        // for as long as the muxer sends it.
        timings.eosWaitMs = 0;
        timings.closeLimitMs = 200;
        player.setRecordingTimings(timings);
        const QString caps = QStringLiteral("video/x-raw,format=I420,width=320,height=240,framerate=30/1");
        TestDeviceProvider::DeviceConfig pspec;
        pspec.caps = caps;
        GstDevice* device = TestDeviceProvider::createDevice(pspec);
        QVERIFY(startWired(player, device, caps));
        QSignalSpy ready(&player, &CameraPreviewPlayer::recordingReady);
        QSignalSpy finished(&player, &CameraPreviewPlayer::recordingFinished);
        const QString path = dayFolder() + QStringLiteral("/slow-disk-close.mp4");
        QVERIFY(player.startRecording(path, QStringLiteral("original"), QStringLiteral("standard")));
        QVERIFY(ready.wait(10000) || ready.size() == 1);
        QTRY_VERIFY_WITH_TIMEOUT(mavo::video::inspectMp4File(path + QStringLiteral(".part")).completeFragments >= 2,
                                 15000);
        // First clear, then arm. The flag may still be set from the end of stream of an earlier
        // recording, and an armed sink would then go down without waiting for this one's.
        g_slowSinkEos.store(false);
        g_slowSinkArmed.store(true);
        player.stopRecording(QStringLiteral("user_stop"));
        // Only now is the close known to be running, with the sink already armed. The end of
        // stream is released after this, so the muxer writes its end while the sink is on its way
        // down.
        QVERIFY(!log.waitFor(QRegularExpression(QStringLiteral("^recording branch-close camera=%1 session=\\d+ "
                                                               "reason=user_stop$")
                                                    .arg(m_id)),
                             20000)
                     .isEmpty());
        branch.releaseEos();
        // The limit may have run out long before this, but the file is to be completed after the
        // late writes. The check of the metadata below depends on it: it compares the size with
        // the final file.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
        // What the muxer still wrote has landed once the player is free again.
        QTRY_VERIFY_WITH_TIMEOUT(!player.isRecordingBusy(), 20000);
        QCOMPARE(player.lastStopReason(), QStringLiteral("user_stop"));
        QCOMPARE(finished.at(0).at(1).toString(), path);
        QCOMPARE(finished.at(0).at(2).toBool(), false);
        QCOMPARE(finished.at(0).at(3).toString(), QStringLiteral("녹화 파일 닫기 시간 초과"));
        verifyKeptFailedClose(path, QStringLiteral("user_stop"));
        if (QTest::currentTestFailed())
            return;
        player.stop();
        gst_object_unref(device);
    }

    void starvingEncoderFallsBack()
    {
        QVERIFY(mavo::testpeers::registerStarvingH264Encoder("qsvh264enc"));
        LogCapture log;
        VideoImageProvider provider;
        CameraPreviewPlayer player(&provider, m_id);
        player.setRecordingTimings(fastTimings());
        GstDevice* device = startTestCamera(player, QStringLiteral("video/x-raw,format=I420,width=320,height=240,framerate=30/1"));
        QVERIFY(device);
        QSignalSpy ready(&player, &CameraPreviewPlayer::recordingReady);
        QSignalSpy changed(&player, &CameraPreviewPlayer::recordingChanged);
        QSignalSpy finished(&player, &CameraPreviewPlayer::recordingFinished);
        const QString path = dayFolder() + QStringLiteral("/fallback.mp4");
        QVERIFY(player.startRecording(path, QStringLiteral("original"), QStringLiteral("standard")));
        QCOMPARE(player.recordingEncoderName(), QStringLiteral("qsvh264enc"));
        const quint64 session = player.recordingSession();
        // Waits for the change instead of for a time. Both names are in the pattern, so a fallback
        // to some other encoder would not be accepted.
        QVERIFY(!log.waitFor(QRegularExpression(QStringLiteral("^recording encoder-starve fallback camera=%1 "
                                                               "from=qsvh264enc to=openh264enc ")
                                                    .arg(m_id)),
                             10000)
                     .isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(ready.size(), 1, 10000);
        // The session is the same before and after the exchange of the encoder. To a listener it
        // is one recording that took longer to become ready, and it becomes ready once.
        QCOMPARE(ready.at(0).at(1).toULongLong(), session);
        QCOMPARE(player.recordingSession(), session);
        QCOMPARE(player.recordingEncoderName(), QStringLiteral("openh264enc"));
        QCOMPARE(changed.size(), 2);
        QTest::qWait(1000);
        player.stopRecording(QStringLiteral("user_stop"));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
        QCOMPARE(finished.at(0).at(2).toBool(), true);
        QVERIFY(readRecordingFile(path).readable);
        const QJsonObject meta = metadataFor(QStringLiteral("fallback.mp4"));
        // The document keeps a trace of the exchange: the flag, and the name of the encoder that
        // was given up. The encoder that wrote the file is therefore not taken for the first
        // choice.
        QCOMPARE(meta.value(QStringLiteral("fallback")).toBool(), true);
        QCOMPARE(meta.value(QStringLiteral("recording")).toObject().value(QStringLiteral("actual_fallback_from")).toString(),
                 QStringLiteral("qsvh264enc"));
        player.stop();
        gst_object_unref(device);
    }

    // A recording that ends before its file holds anything leaves no file,
    // and no document for one.
    void aRecordingThatLeavesNoFileHasNoDocument()
    {
        QVERIFY(mavo::testpeers::registerStarvingH264Encoder("qsvh264enc"));
        VideoImageProvider provider;
        CameraPreviewPlayer player(&provider, m_id);
        CameraPreviewPlayer::RecordingTimings timings = fastTimings();
        // Readiness runs out after half a second, long before the ten minutes after which the
        // encoder would be exchanged. The recording then ends without a single encoded frame.
        timings.readinessMs = 500;
        timings.starveMs = 600000; // the starving encoder stays the recording's
        player.setRecordingTimings(timings);
        GstDevice* device = startTestCamera(player, QStringLiteral("video/x-raw,format=I420,width=320,height=240,framerate=30/1"));
        QVERIFY(device);
        auto unref = qScopeGuard([device] { gst_object_unref(device); });
        QSignalSpy finished(&player, &CameraPreviewPlayer::recordingFinished);
        const QString path = dayFolder() + QStringLiteral("/never-made.mp4");
        QVERIFY(player.startRecording(path, QStringLiteral("original"), QStringLiteral("standard")));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
        QCOMPARE(player.lastStopReason(), QStringLiteral("readiness_timeout"));
        QCOMPARE(finished.at(0).at(2).toBool(), false);
        // Four paths are checked: the video and its document, each under the final and the staging
        // name. A document without a video would name a recording that nobody can open.
        QVERIFY(!QFile::exists(path));
        QVERIFY(!QFile::exists(path + QStringLiteral(".part")));
        QVERIFY(!QFile::exists(mavo::base::recordingMetaPathFor(path)));
        QVERIFY(!QFile::exists(mavo::base::recordingMetaPathFor(path + QStringLiteral(".part"))));
        player.stop();
    }

    // A recording's document tells the length its file holds, not the time
    // the recording ran: here its start waits out an encoder that gives
    // nothing before the next one writes the file, and the recording ends
    // with a stop or with an error of that encoder, which keeps only the
    // whole fragments.
    void theDocumentTellsTheLengthOfItsFile_data()
    {
        QTest::addColumn<bool>("encoderError");
        QTest::newRow("stopped") << false;
        QTest::newRow("encoder error") << true;
    }
    void theDocumentTellsTheLengthOfItsFile()
    {
        QFETCH(bool, encoderError);
        QVERIFY(mavo::testpeers::registerStarvingH264Encoder("qsvh264enc"));
        BranchElementWatch branch;
        VideoImageProvider provider;
        CameraPreviewPlayer player(&provider, m_id);
        CameraPreviewPlayer::RecordingTimings timings = fastTimings();
        // The file starts no earlier than this after the recording.
        timings.starveMs = 3000;
        // Must be longer than the 3 seconds of the starvation limit, or the recording would end
        // for lack of readiness before the second encoder had its turn.
        timings.readinessMs = 10000;
        player.setRecordingTimings(timings);
        GstDevice* device = startTestCamera(player, QStringLiteral("video/x-raw,format=I420,width=320,height=240,framerate=30/1"));
        QVERIFY(device);
        auto unref = qScopeGuard([device] { gst_object_unref(device); });
        QSignalSpy ready(&player, &CameraPreviewPlayer::recordingReady);
        QSignalSpy finished(&player, &CameraPreviewPlayer::recordingFinished);
        const QString name = QStringLiteral("length-%1.mp4").arg(encoderError ? "error" : "stop");
        const QString path = dayFolder() + QLatin1Char('/') + name;
        QVERIFY(player.startRecording(path, QStringLiteral("original"), QStringLiteral("standard")));
        QTRY_COMPARE_WITH_TIMEOUT(ready.size(), 1, 20000);
        QCOMPARE(player.recordingEncoderName(), QStringLiteral("openh264enc"));
        QTRY_VERIFY_WITH_TIMEOUT(mavo::video::inspectMp4File(path + QStringLiteral(".part")).completeFragments >= 2,
                                 15000);
        // Both ends come after two whole fragments. The stop closes the file in the normal way.
        // The error finds no further encoder, so its close fails and the file is completed from
        // what is there.
        if (encoderError)
            QVERIFY(branch.postError(QStringLiteral("rec_enc"), QStringLiteral("Encoder gave up in test")));
        else
            player.stopRecording(QStringLiteral("user_stop"));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
        QCOMPARE(finished.at(0).at(1).toString(), path);
        QCOMPARE(finished.at(0).at(2).toBool(), !encoderError);
        // The length is read from the published file itself. It is the measure here, because how
        // much of the recording reached the file depends on the machine.
        const qint64 heldMs = mavo::video::inspectMp4File(path).durationMs;
        QVERIFY2(heldMs >= 1000, qPrintable(QString::number(heldMs)));
        const QJsonObject meta = metadataFor(name);
        QCOMPARE(meta.value(QStringLiteral("filePath")).toString(), path);
        // Whole seconds, rounded down: 2400 ms give 2. Had the running time been written, the at
        // least 3 seconds without any output would be in it and the number would be too large.
        QCOMPARE(meta.value(QStringLiteral("durationSec")).toInteger(), heldMs / 1000);
        player.stop();
    }

    // A recording whose encoder gives nothing is given its whole readiness
    // time before it is stopped, never less. The starts are spread over the
    // second, because how much a coarse timer rounds off depends on where in
    // the second it is due.
    void readinessLimitIsNeverCutShort()
    {
        QVERIFY(mavo::testpeers::registerStarvingH264Encoder("qsvh264enc"));
        constexpr int kReadinessMs = 500;
        // Started when the status turns to "starting" and read when the stop for lack of readiness
        // is requested. It stays invalid until the first of the two signals, and the second
        // handler checks that, so no stale time is taken.
        QElapsedTimer sinceArmed;
        qint64 waitedNs = -1;
        VideoImageProvider provider;
        CameraPreviewPlayer player(&provider, m_id);
        CameraPreviewPlayer::RecordingTimings timings = fastTimings();
        timings.readinessMs = kReadinessMs;
        timings.starveMs = 600000; // the starving encoder stays the recording's
        player.setRecordingTimings(timings);
        GstDevice* device = startTestCamera(player, QStringLiteral("video/x-raw,format=I420,width=320,height=240,framerate=30/1"));
        QVERIFY(device);
        connect(&player, &CameraPreviewPlayer::recordingStatusChanged, this,
                [&sinceArmed](const QString&, const QString& status) {
                    if (status == QLatin1String("starting"))
                        sinceArmed.start();
                });
        connect(&player, &CameraPreviewPlayer::recordingStopRequested, this,
                [&sinceArmed, &waitedNs](const QString&, const QString& reason) {
                    if (reason == QLatin1String("readiness_timeout") && sinceArmed.isValid())
                        waitedNs = sinceArmed.nsecsElapsed();
                });
        QSignalSpy finished(&player, &CameraPreviewPlayer::recordingFinished);
        for (int round = 0; round < 5; ++round) {
            // The rounds wait 0, 100, 200, 300 and 400 ms before they start, on top of what the
            // round before took. The due times thus fall on different parts of the second.
            QTest::qWait(round * 100);
            // Both values are reset for each round. Otherwise a round in which no signal came
            // would pass with the time of the one before.
            sinceArmed.invalidate();
            waitedNs = -1;
            const QString path = dayFolder() + QStringLiteral("/never-ready-%1.mp4").arg(round);
            QVERIFY(player.startRecording(path, QStringLiteral("original"), QStringLiteral("standard")));
            QTRY_COMPARE_WITH_TIMEOUT(finished.size(), round + 1, 10000);
            QCOMPARE(player.lastStopReason(), QStringLiteral("readiness_timeout"));
            QVERIFY(waitedNs > 0);
            // Compared in nanoseconds, 500 ms being 500000000. A limit that came even a fraction
            // of a millisecond early is caught, and the message shows the time with two decimals.
            QVERIFY2(waitedNs >= qint64(kReadinessMs) * 1000000,
                     qPrintable(QStringLiteral("round %1 timed out after %2 ms")
                                    .arg(round)
                                    .arg(double(waitedNs) / 1e6, 0, 'f', 2)));
        }
        player.stop();
        gst_object_unref(device);
    }

    // A preview error during a recording closes the branch and keeps the
    // file; one that says only in its debug text that the device is full
    // ends the recording as a full disk, which keeps it too.
    void previewErrorDuringRecordingKeepsTheFile_data()
    {
        // The two rows differ in where the cause can be read. In the second the error text speaks
        // of a temporary file and the debug text alone names the missing space, so the player has
        // to look at both.
        QTest::addColumn<QString>("errorText");
        QTest::addColumn<QString>("errorDebug");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("message");
        QTest::newRow("camera unplugged") << "Camera unplugged" << QString() << "pipeline_error"
                                          << QStringLiteral("연결 해제 — 녹화 종료");
        QTest::newRow("no space in the debug text")
            << "Failed to write to temporary file"
            << "gstqtmux.c(1234): gst_qt_mux_send_buffer (): No space left on device" << "disk_full"
            << "disk_full_salvaged";
    }
    void previewErrorDuringRecordingKeepsTheFile()
    {
        QFETCH(QString, errorText);
        QFETCH(QString, errorDebug);
        QFETCH(QString, reason);
        QFETCH(QString, message);
        const bool diskFull = reason == QLatin1String("disk_full");
        VideoImageProvider provider;
        CameraPreviewPlayer player(&provider, m_id);
        TestDeviceProvider::DeviceConfig pspec;
        pspec.caps = QStringLiteral("video/x-raw,format=I420,width=320,height=240,framerate=30/1");
        // The camera posts one error, 75 frames after it began. At 30 frames a second that leaves
        // time for the recording to become ready and write something before it happens.
        pspec.errorsToPost = 1;
        pspec.errorAtBuffer = 75; // about 2.5 s in
        pspec.errorText = errorText;
        pspec.errorDebug = errorDebug;
        GstDevice* device = TestDeviceProvider::createDevice(pspec);
        QVERIFY(startWired(player, device, pspec.caps));
        QSignalSpy ready(&player, &CameraPreviewPlayer::recordingReady);
        QSignalSpy finished(&player, &CameraPreviewPlayer::recordingFinished);
        QSignalSpy errors(&player, &CameraPreviewPlayer::errorOccurred);
        QSignalSpy stopRequested(&player, &CameraPreviewPlayer::recordingStopRequested);
        const QString path = dayFolder() + (diskFull ? QStringLiteral("/no-space.mp4") : QStringLiteral("/preview-error.mp4"));
        QVERIFY(player.startRecording(path, QStringLiteral("original"), QStringLiteral("standard")));
        QVERIFY(ready.wait(10000) || ready.size() == 1);
        if (diskFull) {
            // A full disk is no preview failure: nothing is reported as one.
            QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
            QCOMPARE(errors.size(), 0);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(errors.size(), 1, 15000);
            QCOMPARE(errors.at(0).at(1).toString(), QStringLiteral("Camera unplugged"));
        }
        // The error reaches both the preview and the recording. The stop is still requested once,
        // with the reason the row expects.
        QCOMPARE(stopRequested.size(), 1);
        QCOMPARE(stopRequested.at(0).at(1).toString(), reason);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 15000);
        QCOMPARE(finished.at(0).at(2).toBool(), true);
        QCOMPARE(finished.at(0).at(3).toString(), message);
        QCOMPARE(player.lastStopReason(), reason);
        QVERIFY(readRecordingFile(path).readable);
        player.stop();
        gst_object_unref(device);
    }

    // The staging file is fragmented while it is written; a clean stop
    // finishes it in place into a plain MP4 with its index at the end.
    void aFinishedRecordingIsOnePlainFile()
    {
        VideoImageProvider provider;
        CameraPreviewPlayer player(&provider, m_id);
        const QString path = dayFolder() + QStringLiteral("/plain.mp4");
        GstDevice* device = recordTestCamera(player, path, 2500);
        QVERIFY(device);
        // Connecting it this late loses nothing, since the recording does not end before the stop
        // further down.
        QSignalSpy finished(&player, &CameraPreviewPlayer::recordingFinished);
        // On a loaded machine the encoder may lag the wall clock: wait for the
        // first whole fragment rather than count on the recorded time.
        QTRY_VERIFY_WITH_TIMEOUT(mavo::video::inspectMp4File(path + QStringLiteral(".part")).completeFragments >= 1,
                                 15000);
        // Taken before the stop, while the staging file still exists. It sets the fragmented file
        // in progress against the plain one afterwards, so the test also notices if fragments were
        // never written.
        const Mp4FileFacts writing = mavo::video::inspectMp4File(path + QStringLiteral(".part"));
        QVERIFY(writing.fragmented);
        player.stopRecording(QStringLiteral("user_stop"));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
        QCOMPARE(finished.at(0).at(2).toBool(), true);
        // The finished layout is the type box first, one media box and the index at the end. The
        // absence of "moof" shows that the fragments were folded into that media box and are no
        // longer visible at the top level.
        const QStringList boxes = topLevelBoxes(path);
        QVERIFY2(boxes.size() >= 3 && boxes.first() == "ftyp" && boxes.last() == "moov" && boxes.count("mdat") == 1
                     && !boxes.contains("moof"),
                 qPrintable(boxes.join(',')));
        // The wildcard also catches what completing might leave beside the file, a staging or a
        // temporary name. The list must hold the one video alone.
        QStringList files = QDir(dayFolder()).entryList({QStringLiteral("plain.mp4*")}, QDir::Files);
        QCOMPARE(files, QStringList{QStringLiteral("plain.mp4")});
        const Mp4FileFacts done = mavo::video::inspectMp4File(path);
        QVERIFY(!done.fragmented);
        const RecordingFileFacts facts = readRecordingFile(path);
        QVERIFY(facts.readable);
        // Two independent readings of the length, one by playing and one from the boxes. 100 ms,
        // three frames, is allowed between them.
        QVERIFY2(qAbs(facts.durationMs - done.durationMs) <= 100,
                 qPrintable(QStringLiteral("%1 %2").arg(facts.durationMs).arg(done.durationMs)));
        player.stop();
        gst_object_unref(device);
    }

    // The document the program writes beside a recording: its keys and the
    // values of both kinds of recording, written aside and moved over an
    // earlier document (a full disk leaves the earlier one whole).
    void metadataDocumentOfARecording_data()
    {
        QTest::addColumn<bool>("wireless");
        QTest::newRow("wired") << false;
        QTest::newRow("wireless stream copy") << true;
    }
    void metadataDocumentOfARecording()
    {
        QFETCH(bool, wireless);
        RtspCameraSimulator camera;
        VideoImageProvider provider;
        CameraPreviewPlayer player(&provider, wireless ? QStringLiteral("cam_wireless_0123456789ab") : m_id);
        GstDevice* device = nullptr;
        if (wireless) {
            QVERIFY(startRtspPreview(player, camera));
        } else {
            device = startTestCamera(player, QStringLiteral("video/x-raw,format=I420,width=320,height=240,framerate=30/1"));
            QVERIFY(device);
        }
        const QString name = wireless ? QStringLiteral("meta-wireless.mp4") : QStringLiteral("meta-wired.mp4");
        const QString path = dayFolder() + QLatin1Char('/') + name;
        const QString metaPath = mavo::base::recordingMetaPathFor(path);
        // An earlier document of that name, with a second name for its bytes.
        QFile earlier(metaPath);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("{\"earlier\": true}");
        earlier.close();
        QFile::remove(metaPath + QStringLiteral(".link"));
        // A hard link gives the old document a second name. Writing into the existing file would
        // change what both names show, while moving a new file over the first name leaves the
        // linked bytes as they were. A link left by an earlier run is removed first, because
        // link() refuses an existing name.
        QCOMPARE(::link(QFile::encodeName(metaPath).constData(), QFile::encodeName(metaPath + ".link").constData()), 0);

        QSignalSpy ready(&player, &CameraPreviewPlayer::recordingReady);
        QSignalSpy finished(&player, &CameraPreviewPlayer::recordingFinished);
        QVERIFY(player.startRecording(path, wireless ? QStringLiteral("original") : QStringLiteral("240p30"),
                                      QStringLiteral("standard")));
        QVERIFY(ready.wait(10000) || ready.size() == 1);
        QTest::qWait(1500);
        player.stopRecording(QStringLiteral("user_stop"));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
        QCOMPARE(finished.at(0).at(2).toBool(), true);

        // Written aside and renamed: the earlier document's bytes are untouched.
        QFile link(metaPath + QStringLiteral(".link"));
        QVERIFY(link.open(QIODevice::ReadOnly));
        QCOMPARE(link.readAll(), QByteArray("{\"earlier\": true}"));
        const QJsonObject doc = readJson(metaPath);
        // The list is complete and compared as a whole, so a key added to the document or dropped
        // from it must be changed here too. A nested object appears itself and then with each of
        // its members.
        QStringList expected{
            "cameraId", "cameraType", "startedAt", "endedAt", "durationSec", "filePath", "codec", "encoder", "preset",
            "requestedPreset", "fallback", "pixelFormat", "queue_dropped_frame_count", "droppedRecordingFrames", "ok",
            "stop_reason", "stopReason", "fileSizeBytes", "captureSource", "captureSource.media",
            "captureSource.format", "captureSource.width", "captureSource.height", "captureSource.fps", "decode",
            "decode.outputFormat", "preview", "preview.outputFormat", "preview.maxWidth", "preview.maxHeight",
            "preview.targetFps", "preview.preserveSourceSize", "preview.preserveSourceFps", "recording",
            "recording.requestedPreset", "recording.appliedPreset", "recording.requested_output_profile",
            "recording.applied_output_profile", "recording.stream_copy", "recording.planned_output_width",
            "recording.planned_output_height", "recording.planned_output_fps", "recording.planned_encoder_candidates",
            "recording.planned_encoder", "recording.planned_bitrate_kbps", "recording.planned_quantizer",
            "recording.planned_qp", "recording.planned_speed_preset", "recording.planned_tune",
            "recording.planned_key_int_max", "recording.encoder", "recording.encoder.actual",
            "recording.encoder.fallback", "recording.encoder.fallbackFrom", "recording.actual_encoder",
            "recording.fallback", "recording.actual_fallback_from", "recording.encoderSettings",
            "recording.encoderSettings.bitrateKbps", "recording.encoderSettings.keyIntMax",
            "recording.encoderSettings.quantizer", "recording.encoderSettings.speedPreset",
            "recording.encoderSettings.tune", "recording.actual_bitrate_kbps", "recording.actual_quantizer",
            "recording.actual_qp", "recording.actual_speed_preset", "recording.actual_tune",
            "recording.actual_key_int_max", "recording.input", "recording.input.pixelFormat", "recording.output",
            "recording.output.codec", "recording.output.width", "recording.output.height", "recording.output.fps",
            "recording.output.profileId", "recording.planned_input_format", "recording.actual_input_format",
            "recording.output_codec", "recording.planned_capture_source", "recording.planned_capture_source.media",
            "recording.planned_capture_source.format", "recording.planned_capture_source.width",
            "recording.planned_capture_source.height", "recording.planned_capture_source.fps",
            "recording.planned_preview_policy", "recording.planned_preview_policy.outputFormat",
            "recording.planned_preview_policy.maxWidth", "recording.planned_preview_policy.maxHeight",
            "recording.planned_preview_policy.targetFps", "recording.planned_preview_policy.preserveSourceSize",
            "recording.planned_preview_policy.preserveSourceFps"};
        // The wireless group is in the document of a network camera only. For a wired one the key
        // is absent altogether, not empty.
        if (wireless) {
            expected += QStringList{"rtsp", "rtsp.latency_ms", "rtsp.drop_on_latency", "rtsp.jitter_profile",
                                    "rtsp.pipeline_warning_count", "rtsp.decoder", "rtsp.preview_stall_count",
                                    "rtsp.preview_delivered_frames", "rtsp.preview_skipped_frames", "rtsp.os"};
        }
        expected.sort();
        QCOMPARE(keyPaths(doc), expected);

        QCOMPARE(doc["filePath"].toString(), path);
        QCOMPARE(doc["fileSizeBytes"].toInteger(), QFileInfo(path).size());
        QCOMPARE(doc["codec"].toString(), QStringLiteral("h264"));
        QCOMPARE(doc["ok"].toBool(), true);
        QCOMPARE(doc["stop_reason"].toString(), QStringLiteral("user_stop"));
        QCOMPARE(doc["preset"].toString(), QStringLiteral("standard"));
        QCOMPARE(doc["cameraType"].toString(), wireless ? QStringLiteral("wireless") : QStringLiteral("wired"));
        const QJsonObject capture = doc["captureSource"].toObject();
        const QJsonObject rec = doc["recording"].toObject();
        // The recording section repeats the source and the preview policy it was planned with.
        // They have to be the same as the ones at the top level, since nothing changed between the
        // plan and the recording.
        QCOMPARE(rec["planned_capture_source"].toObject(), capture);
        QCOMPARE(rec["planned_preview_policy"].toObject(), doc["preview"].toObject());
        if (wireless) {
            QCOMPARE(doc["encoder"].toString(), QStringLiteral("stream-copy"));
            QCOMPARE(doc["pixelFormat"].toString(), QStringLiteral("H264"));
            // What the preview decodes the stream into.
            QCOMPARE(capture, (QJsonObject{{"media", "video/x-raw"}, {"format", "BGRA"}, {"width", 640},
                                           {"height", 360}, {"fps", 30}}));
            QCOMPARE(rec["planned_encoder"].toString(), QStringLiteral("stream-copy"));
            // No encoder ran, so there is no actual bitrate, and null says so where a 0 would read
            // as a measured value. The planned speed preset is still filled, as it follows from
            // the requested preset.
            QVERIFY(rec["actual_bitrate_kbps"].isNull());
            QCOMPARE(rec["planned_speed_preset"].toString(), QStringLiteral("superfast"));
            QCOMPARE(doc["rtsp"].toObject()["decoder"].toString().isEmpty(), false);
        } else {
            QCOMPARE(doc["encoder"].toString(), QStringLiteral("openh264enc"));
            QCOMPARE(capture, (QJsonObject{{"media", "video/x-raw"}, {"format", "I420"}, {"width", 320},
                                           {"height", 240}, {"fps", 30}}));
            QCOMPARE(rec["planned_bitrate_kbps"].toInteger(), 8000);
            QVERIFY(rec["planned_quantizer"].isNull());
            QCOMPARE(rec["planned_speed_preset"].toString(), QStringLiteral("superfast"));
            QCOMPARE(rec["planned_tune"].toString(), QStringLiteral("zerolatency"));
            // 30 frames are one second at the recording's 30 frames a second.
            QCOMPARE(rec["planned_key_int_max"].toInteger(), 30);
            QCOMPARE(rec["output"].toObject(), (QJsonObject{{"codec", "H.264"}, {"width", 426}, {"height", 240},
                                                            {"fps", 30}, {"profileId", "240p30"}}));
        }
        // The extra name is removed so that the folder of documents holds nothing the next test
        // does not expect.
        QFile::remove(metaPath + QStringLiteral(".link"));
        player.stop();
        if (device)
            gst_object_unref(device);
    }

    // A recording reported saved is on storage: the file, the metadata
    // document and the folder entries naming them were flushed first.
    void aSavedRecordingIsOnStorage()
    {
        VideoImageProvider provider;
        CameraPreviewPlayer player(&provider, m_id);
        const QString path = dayFolder() + QStringLiteral("/flushed.mp4");
        GstDevice* device = recordTestCamera(player, path, 1000);
        QVERIFY(device);
        QStringList flushedWhenSaved;
        // The list is copied at the moment the end is announced. A flush that comes later is
        // missing from the copy, so the test proves the order and not just that the flush
        // happened.
        connect(&player, &CameraPreviewPlayer::recordingFinished, this,
                [&flushedWhenSaved] { flushedWhenSaved = flushedPaths(); });
        player.stopRecording(QStringLiteral("user_stop"));
        QTRY_VERIFY_WITH_TIMEOUT(!flushedWhenSaved.isEmpty(), 20000);
        const QString meta = mavo::base::recordingMetaPathFor(path);
        // Four things have to be safe: the video, the folder entry that its renaming changed, the
        // document and the folder entry of the document. Flushing a file alone does not save its
        // new name.
        for (const QString& expected : {path, dayFolder(), meta, QFileInfo(meta).absolutePath()})
            QVERIFY2(flushedWhenSaved.contains(expected), qPrintable(expected + " in " + flushedWhenSaved.join(' ')));
        player.stop();
        gst_object_unref(device);
    }

    // A slow disk at a recording's end: the flush of the published file is
    // held, and the thread that runs the window turns its event loop all the
    // while; the end is told only once the flush is through.
    void aSlowFlushAtTheEndLeavesTheWindowRunning()
    {
        VideoImageProvider provider;
        CameraPreviewPlayer player(&provider, m_id);
        const QString path = dayFolder() + QStringLiteral("/slow-flush.mp4");
        GstDevice* device = recordTestCamera(player, path, 1000);
        QVERIFY(device);
        auto unref = qScopeGuard([device] { gst_object_unref(device); });
        ThreadHold hold;
        SyncFault fault;
        // The published name, so the hold takes effect on a flush made after the renaming. Flushes
        // of the staging file pass.
        fault.heldPath = path;
        fault.hold = &hold;
        setSyncFault(fault);
        // Releases first and clears afterwards. It also covers a failed check, after which the
        // flushing thread would otherwise sit in the hold while the test is being torn down.
        auto clear = qScopeGuard([&hold] {
            hold.release();
            setSyncFault(SyncFault{});
        });
        int ticks = 0;
        QTimer beat;
        beat.setTimerType(Qt::PreciseTimer);
        connect(&beat, &QTimer::timeout, this, [&ticks] { ++ticks; });
        beat.start(10);
        QSignalSpy finished(&player, &CameraPreviewPlayer::recordingFinished);
        player.stopRecording(QStringLiteral("user_stop"));
        // A timeout of 0 polls without blocking, so the event loop keeps running between the
        // checks. A longer wait here would itself stop the ticks this test counts.
        QTRY_VERIFY_WITH_TIMEOUT(hold.waitEntered(0), 20000);
        // The flush must be on another thread than the test's, which stands for the window's. The
        // ticks below show the effect of that, this line the cause.
        QVERIFY(heldSyncThread() != QThread::currentThread());
        const int ticksAtHold = ticks;
        // Ten ticks of 10 ms are a tenth of a second, for which 5 seconds are allowed. That stays
        // below the 10 seconds after which the hold would let go by itself.
        QTRY_VERIFY_WITH_TIMEOUT(ticks >= ticksAtHold + 10, 5000);
        // While the flush is held the recording has not been reported and the player still counts
        // as busy, so nobody is told of a saved file that is not yet on the disk.
        QCOMPARE(finished.size(), 0);
        QVERIFY(player.isRecordingBusy());
        hold.release();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
        QCOMPARE(finished.at(0).at(1).toString(), path);
        QCOMPARE(finished.at(0).at(2).toBool(), true);
        QVERIFY(readRecordingFile(path).playsToEnd);
        QCOMPARE(metadataFor(QStringLiteral("slow-flush.mp4")).value(QStringLiteral("ok")).toBool(), true);
        // Checked with a wait, because the player may become free a little after the signal.
        QTRY_VERIFY_WITH_TIMEOUT(!player.isRecordingBusy(), 5000);
        player.stop();
    }

    // A disk that reports an error when the published file is flushed: the
    // file stays where it is, but the recording is not called saved.
    void aFailedFlushOfThePublishedFileIsNoSuccess()
    {
        LogCapture log;
        VideoImageProvider provider;
        CameraPreviewPlayer player(&provider, m_id);
        const QString path = dayFolder() + QStringLiteral("/failed-flush.mp4");
        GstDevice* device = recordTestCamera(player, path, 1000);
        QVERIFY(device);
        auto unref = qScopeGuard([device] { gst_object_unref(device); });
        SyncFault fault;
        // Names the final path, so the flush that fails is one made after the renaming. By then
        // the file is in place, which is why the path in the signal is the published one although
        // the result is false.
        fault.failedPath = path;
        setSyncFault(fault);
        auto clear = qScopeGuard([] { setSyncFault(SyncFault{}); });
        QSignalSpy finished(&player, &CameraPreviewPlayer::recordingFinished);
        player.stopRecording(QStringLiteral("user_stop"));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
        QCOMPARE(finished.at(0).at(1).toString(), path);
        QCOMPARE(finished.at(0).at(2).toBool(), false);
        QCOMPARE(finished.at(0).at(3).toString(), QStringLiteral("녹화 파일 저장 실패"));
        // After an ordinary stop the status is idle. Here it stays at "error", so the failure
        // remains visible after the signal has passed.
        QCOMPARE(player.recordingStatus(), QStringLiteral("error"));
        QVERIFY(!QFile::exists(path + QStringLiteral(".part")));
        // The data itself was written, so the file plays. What failed is the assurance that it
        // would survive a loss of power, and the document says so with ok false beside the right
        // size.
        QVERIFY(readRecordingFile(path).playsToEnd);
        const QJsonObject meta = metadataFor(QStringLiteral("failed-flush.mp4"));
        QCOMPARE(meta.value(QStringLiteral("filePath")).toString(), path);
        QCOMPARE(meta.value(QStringLiteral("fileSizeBytes")).toInteger(), QFileInfo(path).size());
        QCOMPARE(meta.value(QStringLiteral("ok")).toBool(true), false);
        QCOMPARE(log.count(QRegularExpression(QStringLiteral("^storage flush failed path=%1 ")
                                                  .arg(QRegularExpression::escape(path)))),
                 1);
        QCOMPARE(log.count(QRegularExpression(QStringLiteral("^recording finalize camera=%1 .* published=1 ok=0 ").arg(m_id))),
                 1);
        player.stop();
    }

    // A disk that reports an error when the staging file's data is synced
    // while the recording runs: the pages that sync could not write may be
    // gone while a later flush of the file succeeds. The recording goes on
    // and its file is published, but it is not called saved, and both its
    // document and its end say why.
    void aFailedSyncOfTheStagingFileIsNoSuccess()
    {
        LogCapture log;
        VideoImageProvider provider;
        CameraPreviewPlayer player(&provider, m_id);
        const QString path = dayFolder() + QStringLiteral("/failed-staging-sync.mp4");
        const QString staging = path + QStringLiteral(".part");
        // Set before the recording starts, because the staging file is synced while it is being
        // written and the first sync may come early.
        SyncFault fault;
        fault.failedDataPath = staging;
        setSyncFault(fault);
        auto clear = qScopeGuard([] { setSyncFault(SyncFault{}); });
        GstDevice* device = recordTestCamera(player, path, 0);
        QVERIFY(device);
        auto unref = qScopeGuard([device] { gst_object_unref(device); });
        // The text of the system error is asked for and not written out, since it depends on the C
        // library and the locale. The log line, the end message and the document all have to carry
        // this same text.
        const QString error = QString::fromLocal8Bit(std::strerror(EIO));
        QVERIFY(!log.waitFor(QRegularExpression(QStringLiteral("^recording staging-sync failed camera=%1 step=data "
                                                               "error=%2 staging=%3$")
                                                    .arg(m_id, QRegularExpression::escape(error),
                                                         QRegularExpression::escape(staging))),
                             20000)
                     .isEmpty());
        // The recording goes on past the failure.
        const int fragmentsAtFailure = mavo::video::inspectMp4File(staging).completeFragments;
        QTRY_VERIFY_WITH_TIMEOUT(mavo::video::inspectMp4File(staging).completeFragments > fragmentsAtFailure, 15000);
        QCOMPARE(player.recordingStatus(), QStringLiteral("recording"));
        QSignalSpy finished(&player, &CameraPreviewPlayer::recordingFinished);
        player.stopRecording(QStringLiteral("user_stop"));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
        QCOMPARE(finished.at(0).at(1).toString(), path);
        QCOMPARE(finished.at(0).at(2).toBool(), false);
        // The message adds the cause to a fixed text, whereas the stop reason stays with the
        // user's stop: why it ended and what went wrong are reported apart.
        QCOMPARE(finished.at(0).at(3).toString(), QStringLiteral("녹화 파일 동기화 실패: %1").arg(error));
        QCOMPARE(player.recordingStatus(), QStringLiteral("error"));
        QCOMPARE(player.lastStopReason(), QStringLiteral("user_stop"));
        QVERIFY(!QFile::exists(staging));
        QVERIFY(readRecordingFile(path).playsToEnd);
        const QJsonObject meta = metadataFor(QStringLiteral("failed-staging-sync.mp4"));
        QCOMPARE(meta.value(QStringLiteral("filePath")).toString(), path);
        QCOMPARE(meta.value(QStringLiteral("ok")).toBool(true), false);
        // The document has a key of its own for this error. The later flush went through and the
        // file plays, so nothing else about the file would tell why ok is false.
        QCOMPARE(meta.value(QStringLiteral("stagingSyncError")).toString(), error);
        QCOMPARE(meta.value(QStringLiteral("stop_reason")).toString(), QStringLiteral("user_stop"));
        QCOMPARE(log.count(QRegularExpression(QStringLiteral("^recording finalize camera=%1 .* published=1 ok=0 ").arg(m_id))),
                 1);
        player.stop();
    }

    // A staging file that its recording's end had to keep, with its own
    // document, is published by the next start's recovery: the published
    // file's document is then the one document of the recording.
    void aKeptStagingFileOnceRecoveredHasOneDocument()
    {
        BranchElementWatch branch;
        VideoImageProvider provider;
        CameraPreviewPlayer player(&provider, m_id);
        player.setRecordingTimings(fastTimings());
        const QString path = dayFolder() + QStringLiteral("/kept-then-recovered.mp4");
        const QString staging = path + QStringLiteral(".part");
        GstDevice* device = recordTestCamera(player, path, 0);
        QVERIFY(device);
        auto unref = qScopeGuard([device] { gst_object_unref(device); });
        QTRY_VERIFY_WITH_TIMEOUT(mavo::video::inspectMp4File(staging).completeFragments >= 2, 15000);
        QSignalSpy finished(&player, &CameraPreviewPlayer::recordingFinished);
        // The staging file cannot be completed, so the failed close keeps it.
        setReadOnlyPath(staging);
        auto writable = qScopeGuard([] { setReadOnlyPath(QString()); });
        QVERIFY(branch.postError(QStringLiteral("rec_enc"), QStringLiteral("Encoder gave up in test")));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
        QCOMPARE(finished.at(0).at(1).toString(), staging);
        QCOMPARE(finished.at(0).at(2).toBool(), false);
        player.stop();
        const QString stagingDocument = mavo::base::recordingMetaPathFor(staging);
        QVERIFY(QFile::exists(stagingDocument));
        // Writing is allowed again before the recovery, which completes the very file that could
        // not be completed before. This stands for a new start on a disk that works again.
        setReadOnlyPath(QString());

        const auto recovered = mavo::video::recoverStagingFile(staging);
        QCOMPARE(recovered.outcome, mavo::video::RecoveredStagingFile::Outcome::Published);
        QCOMPARE(recovered.filePath, path);
        // The filter begins with the video's name, which is also the beginning of the staging
        // file's name. A document left for the staging file would therefore be listed beside the
        // right one and fail the comparison.
        const QDir documents = QFileInfo(stagingDocument).dir();
        QCOMPARE(documents.entryList({QFileInfo(path).fileName() + QLatin1Char('*')}, QDir::Files),
                 QStringList{QFileInfo(path).fileName() + QStringLiteral(".json")});
        const QJsonObject meta = metadataFor(QFileInfo(path).fileName());
        QCOMPARE(meta.value(QStringLiteral("filePath")).toString(), path);
        // The recovery's reason takes the place of the one from the failed end. The document
        // describes the file as it now is, with the size after completion.
        QCOMPARE(meta.value(QStringLiteral("stop_reason")).toString(), QStringLiteral("recovered"));
        QCOMPARE(meta.value(QStringLiteral("fileSizeBytes")).toInteger(), QFileInfo(path).size());
    }

    // What a run that died leaves, cut at several points: whatever holds a
    // complete fragment is published with its playable length, a file with
    // no frame is removed, and one that is no MP4 at all is left alone.
    void recoveryOfWhatADeadRunLeft_data()
    {
        // Each row cuts or alters the same kind of file in one way. The outcome is one of three
        // words, each of which has its own block of checks at the end.
        QTest::addColumn<QString>("cut");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("all fragments") << "none" << "published";
        QTest::newRow("inside the last fragment") << "last-fragment" << "published";
        QTest::newRow("inside the first fragment, before a whole frame") << "first-fragment" << "removed";
        // A close that ran out of time stops the muxer's finalisation in
        // place, at any of its steps: the first moov retired, the mdat header
        // written over everything, part of the new index written.
        QTest::newRow("finalisation: first moov retired") << "retired" << "published";
        QTest::newRow("finalisation: covered by one mdat") << "covered" << "published";
        QTest::newRow("finalisation: index cut") << "index-cut" << "published";
        QTest::newRow("no MP4") << "garbage" << "kept";
    }
    void recoveryOfWhatADeadRunLeft()
    {
        QFETCH(QString, cut);
        QFETCH(QString, outcome);
        const QString folder = m_recordDir + QStringLiteral("/Dead/2024-05-01");
        QVERIFY(QDir().mkpath(folder));
        // The digits at the start of the name are where the recovery can learn when the recording
        // began, as no document was written. The start time checked further down is made of
        // exactly these digits.
        const QString staging = folder + QStringLiteral("/20240501-120000_wired.mp4.part");
        const QString final = folder + QStringLiteral("/20240501-120000_wired.mp4");
        QVERIFY(recordUnfinishedStagingFile(staging));
        const Mp4FileFacts left = mavo::video::inspectMp4File(staging);
        // The index written with the first fragment tells of one second, although the file holds
        // more. A recovery that took its length from there would report 1000 ms for every file.
        QVERIFY(left.fragmented && left.headerDurationMs == 1000);
        QFile file(staging);
        if (cut == QLatin1String("last-fragment")) {
            // Takes the last 300 bytes, so whatever the muxer wrote last is incomplete while the
            // fragments before it stay whole.
            QVERIFY(file.resize(file.size() - 300));
        } else if (cut == QLatin1String("first-fragment")) {
            // 1000 bytes are less than the first key frame needs. There is nothing to show, so the
            // file is to be removed and not published empty.
            QVERIFY(file.resize(1000));
        } else if (cut == QLatin1String("retired") || cut == QLatin1String("covered")
                   || cut == QLatin1String("index-cut")) {
            // In this muxer mode the media data of the first fragment comes before the first
            // index. The steps below count on that order, since the enlarged media box has to
            // swallow the index.
            const qint64 moov = topLevelBoxOffset(staging, "moov");
            const qint64 mdat = topLevelBoxOffset(staging, "mdat");
            QVERIFY(moov > 0 && mdat > 0 && mdat < moov);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // The type stands 4 bytes into the box, behind its size. Changing its first letter
            // leaves a box of the same length that readers do not know and skip.
            QVERIFY(file.seek(moov + 4) && file.write("hoov") == 4);
            if (cut != QLatin1String("retired")) {
                uchar size[4];
                // The new size reaches from the start of the media box to the end of the file, so
                // the old index and all later fragments lie inside it. With a media box at 40 in a
                // file of 100000 bytes it would be 99960.
                qToBigEndian<quint32>(quint32(file.size() - mdat), size);
                QVERIFY(file.seek(mdat) && file.write(reinterpret_cast<const char*>(size), 4) == 4);
            }
            if (cut == QLatin1String("index-cut")) {
                // Appends the beginning of a new index: a header that announces 1245 bytes,
                // followed by no more than 32. The box runs past the end of the file, as it does
                // when the muxer is stopped while writing it.
                QVERIFY(file.seek(file.size()));
                QByteArray index(40, '\0');
                index.replace(0, 8, QByteArray::fromHex("000004dd6d6f6f76")); // "moov" of 1245 bytes
                QCOMPARE(file.write(index), qint64(40));
            }
            file.close();
        } else if (cut == QLatin1String("garbage")) {
            // Opening for writing alone empties the file first. What remains is 5000 bytes in
            // which no box can be found, and their number is what the last check compares to see
            // that the file was left untouched.
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(5000, 'x'));
            file.close();
        }

        const mavo::video::RecoveredStagingFile result = mavo::video::recoverStagingFile(staging);
        if (outcome == QLatin1String("published")) {
            QCOMPARE(result.outcome, mavo::video::RecoveredStagingFile::Outcome::Published);
            QCOMPARE(result.filePath, final);
            QVERIFY(!QFile::exists(staging));
            const RecordingFileFacts facts = readRecordingFile(final);
            QVERIFY(facts.readable);
            // At least the two seconds that were complete before the cut must come back. The
            // length the recovery reports and the one found by playing may differ by 100 ms.
            QVERIFY2(facts.durationMs >= 2000 && qAbs(facts.durationMs - result.durationMs) <= 100,
                     qPrintable(QStringLiteral("%1 %2").arg(facts.durationMs).arg(result.durationMs)));
            const QJsonObject meta = readJson(mavo::base::recordingMetaPathFor(final));
            QCOMPARE(meta["stop_reason"].toString(), QStringLiteral("recovered"));
            QCOMPARE(meta["startedAt"].toString(), QStringLiteral("2024-05-01T12:00:00"));
            QCOMPARE(meta["durationSec"].toInteger(), result.durationMs / 1000);
            QCOMPARE(meta["fileSizeBytes"].toInteger(), QFileInfo(final).size());
        } else if (outcome == QLatin1String("removed")) {
            QCOMPARE(result.outcome, mavo::video::RecoveredStagingFile::Outcome::Removed);
            QVERIFY(!QFile::exists(staging));
            QVERIFY(!QFile::exists(final));
        } else {
            QCOMPARE(result.outcome, mavo::video::RecoveredStagingFile::Outcome::Kept);
            QCOMPARE(QFileInfo(staging).size(), qint64(5000));
            QVERIFY(!QFile::exists(final));
        }
        // The whole folder goes, with whatever the row left in it. The kept file in particular
        // would turn up in the later scan of the recordings folder.
        QDir(m_recordDir + QStringLiteral("/Dead")).removeRecursively();
    }

    // A staging file cut inside its last fragment keeps the whole samples
    // that fragment holds: the muxer writes a fragment's media data before
    // its header, so a cut leaves data with no header or a header cut short.
    void aCutFragmentKeepsItsWholeSamples_data()
    {
        QTest::addColumn<QString>("cut");
        QTest::newRow("inside the media data") << "data";
        QTest::newRow("inside the fragment header") << "header";
        // On a full disk the header takes the room of the last samples.
        QTest::newRow("inside the data of a file that cannot grow") << "data-full";
    }
    void aCutFragmentKeepsItsWholeSamples()
    {
        QFETCH(QString, cut);
        const QString folder = m_recordDir + QStringLiteral("/Cut");
        QVERIFY(QDir().mkpath(folder));
        const QString staging = folder + QStringLiteral("/cut.mp4.part");
        QVERIFY(recordUnfinishedStagingFile(staging));
        // The number of frames before anything is cut. Together with the count without the last
        // fragment it brackets what a good completion may return.
        const qint64 all = mavo::video::inspectMp4File(staging).frames;
        const qint64 lastHeader = topLevelBoxOffset(staging, "moof", true);
        QVERIFY(lastHeader > 0);
        QFile file(staging);
        // Cuts exactly where the last fragment's header begins. Its media data stays, but without
        // a header it is not reached, so the next count is that of the fragments before it.
        QVERIFY(file.resize(lastHeader));
        // What a reader reaches without the last fragment.
        const qint64 before = mavo::video::inspectMp4File(staging).frames;
        QVERIFY(before > 0 && before < all);
        // The whole header or part of the data of the last fragment is gone.
        QVERIFY(file.resize(cut == QLatin1String("header") ? lastHeader + 60 : lastHeader - 3000));
        const qint64 cutSize = QFileInfo(staging).size();

        if (cut == QLatin1String("data-full")) {
            // The header for the rescued samples needs room, and the file may not grow. Some of
            // the last samples have to give way, which the size check after it confirms.
            QVERIFY(completeWithoutGrowing(staging));
            QVERIFY(QFileInfo(staging).size() <= cutSize);
        } else {
            QVERIFY(mavo::video::completeFragmentedMp4(staging));
        }
        const Mp4FileFacts kept = mavo::video::inspectMp4File(staging);
        // The last fragment's whole samples: all of them when its data is
        // whole; up to the cut, or fewer where its header needs their room.
        if (cut == QLatin1String("header"))
            QCOMPARE(kept.frames, all);
        else
            QVERIFY2(kept.frames > before && kept.frames < all,
                     qPrintable(QStringLiteral("%1 < %2 < %3").arg(before).arg(kept.frames).arg(all)));
        const RecordingFileFacts facts = readRecordingFile(staging);
        QVERIFY(facts.playsToEnd);
        // Every sample the index lists must really come out of the demuxer. An index that pointed
        // past the data would show up as a difference here.
        QCOMPARE(facts.samples, kept.frames);
        QCOMPARE(facts.leadingDeltaSamples, 0);
        // 40 ms is a little more than one frame of 33 ms. The expected length comes from the frame
        // count: 75 frames give 75 * 1000 / 30 = 2500 ms.
        QVERIFY2(qAbs(facts.durationMs - kept.durationMs) <= 40 && qAbs(kept.durationMs - kept.frames * 1000 / 30) <= 40,
                 qPrintable(QStringLiteral("%1 %2").arg(facts.durationMs).arg(kept.durationMs)));
        QDir(folder).removeRecursively();
    }

    // A staging file cut inside its first fragment holds media data and no
    // header: the muxer writes the first moov only once that fragment is
    // whole. Its whole samples are kept under a header of their own, from
    // its first key frame on; data without a whole key frame is cut off.
    void aFirstFragmentWithoutHeaderKeepsItsWholeSamples_data()
    {
        // The second column says whether a whole frame is left to save. It is false in the one row
        // that is cut inside the first key frame, and there the file must end up without media
        // data.
        QTest::addColumn<QString>("cut");
        QTest::addColumn<bool>("frames");
        QTest::addColumn<QString>("encoder");
        const QString encoded = QStringLiteral("openh264enc");
        // A camera's own stream, copied as it comes: high profile, whose
        // parameter set carries more before the picture size.
        const QString camera = QStringLiteral("x264enc bframes=0 key-int-max=30 ! video/x-h264,profile=high");
        // While the muxer writes a fragment's data, its mdat says "up to the
        // end of the file"; it gets its size once the data is whole.
        QTest::newRow("inside the media data") << "data" << true << encoded;
        QTest::newRow("inside the media data of a camera's stream") << "data" << true << camera;
        QTest::newRow("all the media data, no header yet") << "header" << true << encoded;
        // On a full disk the header takes the room of the last samples.
        QTest::newRow("inside the data of a file that cannot grow") << "data-full" << true << encoded;
        QTest::newRow("inside the first key frame") << "key-frame" << false << encoded;
    }
    void aFirstFragmentWithoutHeaderKeepsItsWholeSamples()
    {
        QFETCH(QString, cut);
        QFETCH(bool, frames);
        QFETCH(QString, encoder);
        const QString folder = m_recordDir + QStringLiteral("/FirstCut");
        QVERIFY(QDir().mkpath(folder));
        const QString staging = folder + QStringLiteral("/first.mp4.part");
        QVERIFY(recordUnfinishedStagingFile(staging, encoder));
        const qint64 mdat = topLevelBoxOffset(staging, "mdat");
        const qint64 moov = topLevelBoxOffset(staging, "moov");
        // The first fragment must be large enough for the cuts: 3000 bytes taken from its end have
        // to leave most of the frames, and 200 bytes from its start have to lie inside the first
        // key frame.
        QVERIFY(mdat > 0 && moov > mdat + 8000);
        QFile file(staging);
        QVERIFY(file.resize(cut == QLatin1String("header") ? moov
                            : cut == QLatin1String("key-frame") ? mdat + 200
                                                               : moov - 3000));
        if (cut != QLatin1String("header")) {
            QVERIFY(file.open(QIODevice::ReadWrite));
            // A size field of 0 makes the media box run to the end of the file. The finished
            // fragment already had its real size, so the zero is put back to get the state in the
            // middle of writing.
            QVERIFY(file.seek(mdat) && file.write(QByteArray(4, '\0')) == 4);
            file.close();
        }
        const qint64 cutSize = QFileInfo(staging).size();
        // Counted before completion, when the file has media data and no index. The inspection has
        // to find the frames in the raw stream, and the number is the upper limit for what may be
        // kept.
        const qint64 found = mavo::video::inspectMp4File(staging).frames;
        QCOMPARE(found > 0, frames);

        if (cut == QLatin1String("data-full")) {
            // Without any index the file says nothing about its timing, so the frame rate has to
            // come from the caller. The files of the test before had their first index and were
            // completed without it.
            QVERIFY(completeWithoutGrowing(staging, 30));
            QVERIFY(QFileInfo(staging).size() <= cutSize);
        } else {
            QVERIFY(mavo::video::completeFragmentedMp4(staging, nullptr, 30));
        }
        const Mp4FileFacts kept = mavo::video::inspectMp4File(staging);
        if (!frames) {
            QCOMPARE(kept.frames, qint64(0));
            // The useless data is cut off, so the file ends no later than where its media box
            // began. The row ends here, since nothing is left to play.
            QVERIFY(QFileInfo(staging).size() <= mdat);
            QDir(folder).removeRecursively();
            return;
        }
        // All of a whole fragment's samples (one second of them); up to the
        // cut, or fewer where the header needs their room.
        if (cut == QLatin1String("header"))
            QCOMPARE(kept.frames, found);
        else
            QVERIFY2(kept.frames > 10 && kept.frames <= found,
                     qPrintable(QStringLiteral("%1 of %2").arg(kept.frames).arg(found)));
        // The first fragment lasts one second, about 30 frames. 3000 bytes may cost a few of them,
        // but a completion that lost a third would have thrown away good samples.
        QVERIFY2(kept.frames >= 20, qPrintable(QString::number(kept.frames)));
        const RecordingFileFacts facts = readRecordingFile(staging);
        QVERIFY(facts.playsToEnd);
        QCOMPARE(facts.samples, kept.frames);
        QCOMPARE(facts.leadingDeltaSamples, 0);
        QVERIFY(facts.firstSampleHasIdr);
        // The picture size is in no header of the file and must have been read from the stream's
        // own parameter set. The camera row matters here, because a high profile set has more
        // fields before the size.
        QCOMPARE(facts.width, 160);
        QCOMPARE(facts.height, 120);
        QVERIFY2(qAbs(facts.durationMs - kept.frames * 1000 / 30) <= 40,
                 qPrintable(QStringLiteral("%1 %2").arg(facts.durationMs).arg(kept.frames)));
        QDir(folder).removeRecursively();
    }

    // The recovery of an earlier run's files, run while a recording of this
    // run writes its staging file, leaves that file to the recording.
    void recoveryLeavesARunningRecordingAlone()
    {
        VideoImageProvider provider;
        CameraPreviewPlayer player(&provider, m_id);
        const QString path = dayFolder() + QStringLiteral("/in-use.mp4");
        GstDevice* device = recordTestCamera(player, path, 2500);
        QVERIFY(device);
        QSignalSpy finished(&player, &CameraPreviewPlayer::recordingFinished);
        // Makes sure that the staging file already holds frames. Without them the recovery might
        // pass it over for being empty, and the test would prove nothing.
        QVERIFY(mavo::video::inspectMp4File(path + QStringLiteral(".part")).frames > 0);
        // The scan covers the whole recordings folder and may deal with other leftovers. It is
        // only asked not to report this file, which the next two checks then find under its
        // staging name and not under the final one.
        for (const mavo::video::RecoveredStagingFile& file : mavo::video::recoverStagingFiles(m_recordDir))
            QVERIFY2(file.stagingPath != path + QStringLiteral(".part"), qPrintable(file.stagingPath));
        QVERIFY(QFile::exists(path + QStringLiteral(".part")));
        QVERIFY(!QFile::exists(path));
        player.stopRecording(QStringLiteral("user_stop"));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
        QCOMPARE(finished.at(0).at(1).toString(), path);
        QCOMPARE(finished.at(0).at(2).toBool(), true);
        // Once finished, its file is nobody's: a later scan finds nothing.
        QVERIFY(mavo::video::recoverStagingFiles(m_recordDir).isEmpty());
        player.stop();
        gst_object_unref(device);
    }

    void stopWhileRecordingFinalizes()
    {
        VideoImageProvider provider;
        CameraPreviewPlayer player(&provider, m_id);
        GstDevice* device = startTestCamera(player, QStringLiteral("video/x-raw,format=I420,width=320,height=240,framerate=30/1"));
        QVERIFY(device);
        QSignalSpy ready(&player, &CameraPreviewPlayer::recordingReady);
        QSignalSpy finished(&player, &CameraPreviewPlayer::recordingFinished);
        const QString path = dayFolder() + QStringLiteral("/pipeline-stop.mp4");
        QVERIFY(player.startRecording(path, QStringLiteral("original"), QStringLiteral("standard")));
        QVERIFY(ready.wait(10000) || ready.size() == 1);
        QTest::qWait(1000);
        // Stops the whole player and not just the recording. The next line checks the signal
        // without waiting, so stop() must not return before the recording has been finished and
        // its file published.
        player.stop();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(2).toBool(), true);
        // The recording ends because its source goes away, so it gets the text for a lost
        // connection and not the one for a user's stop. The result is still good.
        QCOMPARE(finished.at(0).at(3).toString(), QStringLiteral("연결 해제 — 녹화 종료"));
        QVERIFY(readRecordingFile(path).readable);
        gst_object_unref(device);
    }

    // Last: the failing stand-in stays registered for the rest of the process.
    void failingEncoderFallsBackInTheSameSession()
    {
        QVERIFY(mavo::testpeers::registerStarvingH264Encoder("qsvh264enc"));
        QVERIFY(mavo::testpeers::registerFailingH264Encoder("nvh264enc"));
        LogCapture log;
        VideoImageProvider provider;
        CameraPreviewPlayer player(&provider, m_id);
        GstDevice* device =
            startTestCamera(player, QStringLiteral("video/x-raw,format=I420,width=320,height=240,framerate=30/1"));
        QVERIFY(device);
        QSignalSpy ready(&player, &CameraPreviewPlayer::recordingReady);
        QSignalSpy finished(&player, &CameraPreviewPlayer::recordingFinished);
        QSignalSpy errors(&player, &CameraPreviewPlayer::errorOccurred);
        const QString path = dayFolder() + QStringLiteral("/fallback-chain.mp4");
        QVERIFY(player.startRecording(path, QStringLiteral("original"), QStringLiteral("standard")));
        const quint64 session = player.recordingSession();
        QCOMPARE(player.recordingEncoderName(), QStringLiteral("qsvh264enc"));
        // One signal for the whole chain, after both exchanges. A signal for an encoder that was
        // given up would have announced a recording that held nothing.
        QTRY_COMPARE_WITH_TIMEOUT(ready.size(), 1, 20000);
        QCOMPARE(player.recordingEncoderName(), QStringLiteral("openh264enc"));
        QCOMPARE(player.recordingSession(), session);
        // The two lines show the order of the chain, first to second and second to third. The
        // names reported at the start and the end alone would also fit a direct jump to the last
        // encoder.
        QVERIFY(!log.matching(QRegularExpression(QStringLiteral("^recording encoder-fallback camera=%1 from=qsvh264enc "
                                                               "to=nvh264enc ").arg(m_id)))
                     .isEmpty());
        QVERIFY(!log.matching(QRegularExpression(QStringLiteral("^recording encoder-fallback camera=%1 from=nvh264enc "
                                                               "to=openh264enc ").arg(m_id)))
                     .isEmpty());
        // The failed encoder's error stayed in its branch: the preview goes on.
        QSignalSpy frames(&player, &CameraPreviewPlayer::frameReady);
        // The spy was made after the fallbacks, so these ten frames are new ones. No error may
        // have been reported by then, as the listener would take it for a failure of the camera.
        QTRY_VERIFY_WITH_TIMEOUT(frames.size() >= 10, 10000);
        QCOMPARE(errors.size(), 0);
        // The rebuilt branch closes like any other: the file is kept.
        QTest::qWait(500);
        player.stopRecording(QStringLiteral("user_stop"));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
        QCOMPARE(finished.at(0).at(1).toString(), path);
        QCOMPARE(finished.at(0).at(2).toBool(), true);
        QVERIFY(!QFile::exists(path + QStringLiteral(".part")));
        QVERIFY(!log.matching(cleanFinalizeLine()).isEmpty());
        const RecordingFileFacts facts = readRecordingFile(path);
        QVERIFY(facts.readable);
        QCOMPARE(facts.videoCaps, QStringLiteral("video/x-h264"));
        QVERIFY(facts.durationMs > 0);
        QCOMPARE(metadataFor(QStringLiteral("fallback-chain.mp4")).value(QStringLiteral("fallback")).toBool(), true);
        player.stop();
        // Stopping the player after the recording has ended must not announce that end again.
        QCOMPARE(finished.size(), 1);
        gst_object_unref(device);
    }
};

// Runs the slots under a core application without any window system. The event loop it brings is
// still needed for the player's queued signals and timers.
QTEST_GUILESS_MAIN(TestRecording)
#include "tst_recording.moc"
