#include "shell/StartupDigests.h"

#include "shell/FontBootstrap.h"
#include "shell/Sha256.h"

#include <QFile>
#include <QFileInfo>
#include <QResource>
#include <QThread>

#include <sys/mman.h>
#include <unistd.h>

#include <system_error>

namespace mavo::app {

namespace {

std::atomic<StartupDigests*> g_instance{nullptr};

QString programFile()
{
    // What QCoreApplication::applicationFilePath() will say, known before
    // the application object exists.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

// Hashing touched every page of the bytes; the fonts' faces later touch
// only the glyphs drawn. The pages belong to the program file's read-only
// mapping, so dropping them from the resident set loses nothing: a later
// read faults them back in from the page cache.
void releaseResidentPages(const QByteArray& bytes)
{
    const auto pageSize = quintptr(sysconf(_SC_PAGESIZE));
    const auto begin = (quintptr(bytes.constData()) + pageSize - 1) & ~(pageSize - 1);
    const auto end = (quintptr(bytes.constData()) + quintptr(bytes.size())) & ~(pageSize - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}

} // namespace

std::optional<QByteArray> embeddedResourceBytes(const QString& path)
{
    // An uncompressed resource already lies in the program's image: a
    // second copy on the heap would only double the resident memory.
    const QResource resource(path);
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression || resource.size() <= 0)
        return std::nullopt;
    return QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), qsizetype(resource.size()));
}

StartupDigests::StartupDigests()
    : StartupDigests(
          [] {
              const FontAssets assets = embeddedFontAssets();
              return QStringList{assets.ko.resource, assets.en.resource, assets.ja.resource,
                                 assets.jaRescue.resource};
          }(),
          QStringList{programFile()})
{
}

StartupDigests::StartupDigests(const QStringList& contentFiles, const QStringList& digestFiles)
{
    // Qt takes the first thread that touches its thread data for the main
    // thread. The workers create QFile objects, so this one must come first,
    // before the application object exists.
    QThread::currentThread();
    StartupDigests* none = nullptr;
    g_instance.compare_exchange_strong(none, this);
    // Every job exists before the first worker starts: the workers never
    // see the list change.
    for (const QString& path : contentFiles)
        m_jobs.push_back(std::make_unique<Job>(path, true));
    for (const QString& path : digestFiles) {
        if (!path.isEmpty())
            m_jobs.push_back(std::make_unique<Job>(path, false));
    }
    for (const std::unique_ptr<Job>& job : m_jobs) {
        try {
            job->worker = std::thread(&StartupDigests::run, this, job.get());
        } catch (const std::system_error&) {
            // No thread to be had: the caller reads the file itself.
            const std::lock_guard lock(m_mutex);
            job->finished = true;
        }
    }
}

StartupDigests::~StartupDigests()
{
    m_cancelled = true;
    for (const std::unique_ptr<Job>& job : m_jobs) {
        if (job->worker.joinable())
            job->worker.join();
    }
    StartupDigests* self = this;
    g_instance.compare_exchange_strong(self, nullptr);
}

StartupDigests* StartupDigests::instance()
{
    return g_instance.load();
}

void StartupDigests::run(Job* job)
{
    Content content;
    QString digest;
    bool answered = false;
    try {
        if (job->keepContent) {
            if (const std::optional<QByteArray> mapped = embeddedResourceBytes(job->path)) {
                content.data = *mapped;
                content.opened = true;
                if (!m_cancelled)
                    content.sha256 = sha256Hex(content.data);
                releaseResidentPages(content.data);
            } else {
                QFile file(job->path);
                if (file.open(QIODevice::ReadOnly)) {
                    content.data = file.readAll();
                    content.opened = true;
                    if (!m_cancelled)
                        content.sha256 = sha256Hex(content.data);
                }
            }
            // A file that does not open is an answer too: no bytes, and no digest.
            answered = !m_cancelled && (!content.opened || !content.sha256.isEmpty());
            digest = content.opened ? content.sha256 : QStringLiteral("unavailable");
        } else {
            const std::optional<QString> hashed = sha256HexOfFile(job->path, &m_cancelled);
            answered = !m_cancelled;
            digest = hashed.value_or(QStringLiteral("unavailable"));
        }
    } catch (...) {
        // Out of memory for a whole file: nothing is answered and the
        // caller tries for itself.
        answered = false;
    }
    const std::lock_guard lock(m_mutex);
    job->finished = true;
    job->answered = answered;
    if (answered) {
        job->content = std::move(content);
        job->digest = digest;
    }
    m_finished.notify_all();
}

StartupDigests::Job* StartupDigests::jobFor(const QString& path)
{
    for (const std::unique_ptr<Job>& job : m_jobs) {
        if (job->path == path)
            return job.get();
    }
    return nullptr;
}

StartupDigests::Job* StartupDigests::waitFor(const QString& path, std::unique_lock<std::mutex>& lock)
{
    Job* job = jobFor(path);
    if (!job)
        return nullptr;
    m_finished.wait(lock, [job] { return job->finished; });
    return job->answered ? job : nullptr;
}

std::optional<StartupDigests::Content> StartupDigests::takeContent(const QString& path)
{
    std::unique_lock lock(m_mutex);
    Job* job = waitFor(path, lock);
    if (!job || !job->keepContent || job->contentTaken)
        return std::nullopt;
    job->contentTaken = true;
    Content content = std::move(job->content);
    job->content = {};
    return content;
}

std::optional<QString> StartupDigests::fileDigest(const QString& path)
{
    std::unique_lock lock(m_mutex);
    Job* job = waitFor(path, lock);
    if (!job)
        return std::nullopt;
    return job->digest;
}

} // namespace mavo::app
