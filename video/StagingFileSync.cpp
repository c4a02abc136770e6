#include "StagingFileSync.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include <cerrno>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace mavo::video {

namespace {

// The muxer writes each frame as it comes and, when a fragment closes, its
// index: a few buffers without a timestamp, one after the other. A pause
// this long ends them.
constexpr auto kIndexQuiet = std::chrono::milliseconds(30);
constexpr auto kIndexLimit = std::chrono::milliseconds(500);
// Frames that no fragment index follows (a fragment longer than planned)
// reach storage after this long all the same.
constexpr auto kDataDelay = std::chrono::milliseconds(2000);

} // namespace

struct StagingFileSync::State
{
    State(const QString& stagingPath, const QString& cameraId)
        : stagingPath(stagingPath), cameraId(cameraId), file(QFile::encodeName(stagingPath)),
          folder(QFile::encodeName(QFileInfo(stagingPath).absolutePath()))
    {
    }
    ~State()
    {
        if (fd >= 0)
            ::close(fd);
    }

    void request(bool index)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            ++writes;
            if (index)
                ++indexes;
        }
        wake.notify_one();
    }

    void run();
    void syncOnce();
    void reportFailure(const char* step, int error);
    // A sync that storage answered with an error, as opposed to a file
    // that could not be opened for one.
    void syncFailed(const char* step, int error);

    const QString stagingPath;
    const QString cameraId;
    const QByteArray file;
    const QByteArray folder;

    // Held only for the counters, never across a sync.
    std::mutex mutex;
    std::condition_variable wake;
    quint64 writes = 0;
    quint64 indexes = 0;
    bool stop = false;
    // Set by the thread last, under the lock; from then on `failure` is final.
    bool ended = false;
    std::condition_variable endedChanged;

    // The thread's own until it ended.
    int fd = -1;
    bool failureReported = false;
    QString failure;
};

void StagingFileSync::State::run()
{
    using Clock = std::chrono::steady_clock;
    std::unique_lock<std::mutex> lock(mutex);
    quint64 syncedWrites = 0;
    quint64 syncedIndexes = 0;
    auto lastSync = Clock::now();
    const auto indexCame = [&] { return stop || indexes != syncedIndexes; };
    // The finished file is flushed when it is published, so a stop needs no last sync.
    while (!stop) {
        if (indexes != syncedIndexes) {
            // The whole index, then one sync for the fragment.
            const auto limit = Clock::now() + kIndexLimit;
            for (quint64 seen = indexes; !stop && Clock::now() < limit;) {
                if (!wake.wait_for(lock, kIndexQuiet, [&] { return stop || indexes != seen; }))
                    break;
                seen = indexes;
            }
        } else if (writes != syncedWrites) {
            if (wake.wait_until(lock, lastSync + kDataDelay, indexCame))
                continue;
        } else {
            wake.wait(lock, [&] { return indexCame() || writes != syncedWrites; });
            continue;
        }
        if (stop)
            break;
        syncedWrites = writes;
        syncedIndexes = indexes;
        lock.unlock();
        syncOnce();
        lastSync = Clock::now();
        lock.lock();
    }
    ended = true;
    lock.unlock();
    endedChanged.notify_all();
}

void StagingFileSync::State::syncOnce()
{
    if (fd < 0) {
        // Opened once the sink has made the file; a staging file made anew
        // (an encoder fallback) comes with a new branch and a sync of its own.
        fd = ::open(file.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            reportFailure("open", errno);
            return;
        }
        // The folder entry of the new file, so that its name survives a power cut as well.
        const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir < 0)
            reportFailure("folder", errno);
        else if (::fsync(dir) != 0)
            syncFailed("folder", errno);
        if (dir >= 0)
            ::close(dir);
    }
    if (::fdatasync(fd) != 0)
        syncFailed("data", errno);
}

void StagingFileSync::State::syncFailed(const char* step, int error)
{
    if (failure.isEmpty())
        failure = QString::fromLocal8Bit(std::strerror(error));
    reportFailure(step, error);
}

// A disk that fails keeps failing: one line a recording, and the recording
// goes on (what the sink cannot write ends it through its own error).
void StagingFileSync::State::reportFailure(const char* step, int error)
{
    if (failureReported)
        return;
    failureReported = true;
    qWarning().noquote() << QStringLiteral("recording staging-sync failed camera=%1 step=%2 error=%3 staging=%4")
                                .arg(cameraId, QLatin1String(step), QString::fromLocal8Bit(std::strerror(error)),
                                     stagingPath);
}

StagingFileSync::StagingFileSync(const QString& stagingPath, const QString& cameraId)
    : m_state(std::make_shared<State>(stagingPath, cameraId))
{
    try {
        std::thread worker([state = m_state] {
            pthread_setname_np(pthread_self(), "mavo-rec-sync");
            state->run();
        });
        worker.detach();
    } catch (const std::system_error& error) {
        m_state->ended = true;
        qWarning().noquote() << QStringLiteral("recording staging-sync unavailable camera=%1 error=%2 staging=%3")
                                    .arg(cameraId, QString::fromLocal8Bit(error.what()), stagingPath);
    }
}

StagingFileSync::~StagingFileSync()
{
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->stop = true;
    }
    m_state->wake.notify_one();
}

QString StagingFileSync::Verdict::failure() const
{
    if (!m_state)
        return QString();
    std::unique_lock<std::mutex> lock(m_state->mutex);
    m_state->stop = true;
    m_state->wake.notify_one();
    m_state->endedChanged.wait(lock, [this] { return m_state->ended; });
    return m_state->failure;
}

gulong StagingFileSync::installOn(GstElement* fileSink)
{
    if (!fileSink)
        return 0;
    g_autoptr(GstPad) pad = gst_element_get_static_pad(fileSink, "sink");
    if (!pad)
        return 0;
    using Holder = std::shared_ptr<State>;
    return gst_pad_add_probe(
        pad, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
        [](GstPad*, GstPadProbeInfo* info, gpointer data) {
            // A frame carries its time; the muxer's headers and indexes do not.
            GstBuffer* buffer = GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER
                ? gst_pad_probe_info_get_buffer(info)
                : nullptr;
            (*static_cast<Holder*>(data))->request(!buffer || !GST_BUFFER_PTS_IS_VALID(buffer));
            return GST_PAD_PROBE_OK;
        },
        new Holder(m_state), [](gpointer data) { delete static_cast<Holder*>(data); });
}

} // namespace mavo::video
