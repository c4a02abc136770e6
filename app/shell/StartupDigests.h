#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace mavo::app {

// Reads and hashes, each on a worker thread of its own, the files whose
// digests start-up checks and logs later: the embedded fonts (read whole, as
// the font bootstrap needs their bytes too) and the program's own file. main()
// creates it first thing, so that by the time the font bootstrap and the
// start-up snapshot ask, the digests are normally there; a question that comes
// earlier waits for its worker.
//
// While an instance lives, instance() returns it and the font bootstrap and
// fileSha256Hex() take their answers from it. The destructor stops the
// workers between two chunks and joins them, so leaving main() early (a
// second instance, unusable fonts, the compatibility gate) never waits for a
// whole file. A worker that could not run or failed answers nothing, and the
// caller then reads the file itself, with the usual failure handling.
// The bytes of an uncompressed Qt resource where they lie in the program's
// image, without a copy; nothing for another file or a compressed resource.
std::optional<QByteArray> embeddedResourceBytes(const QString& path);

class StartupDigests
{
public:
    struct Content
    {
        QByteArray data;
        QString sha256; // of data; empty when the file could not be opened
        bool opened = false;
    };

    // The embedded font resources and the running program's file.
    StartupDigests();
    // `contentFiles` are read whole and hashed; `digestFiles` only hashed.
    StartupDigests(const QStringList& contentFiles, const QStringList& digestFiles);
    ~StartupDigests();

    StartupDigests(const StartupDigests&) = delete;
    StartupDigests& operator=(const StartupDigests&) = delete;

    // The instance that serves the process, if any (the first one created
    // and still alive). Used on the GUI thread only.
    static StartupDigests* instance();

    // The bytes of a content file and their digest, waiting for its worker.
    // The bytes are handed over once; the digest stays for fileDigest().
    // Empty when the file is none of this instance's, its bytes were taken
    // already, or its worker answered nothing.
    std::optional<Content> takeContent(const QString& path);

    // What fileSha256Hex() answers for one of this instance's files: the
    // digest, or "unavailable" when it could not be opened or read. Empty
    // when the file is none of this instance's or its worker answered nothing.
    std::optional<QString> fileDigest(const QString& path);

private:
    struct Job
    {
        Job(const QString& file, bool keep)
            : path(file)
            , keepContent(keep)
        {
        }

        QString path;
        bool keepContent = false;
        std::thread worker;
        // Guarded by m_mutex.
        bool finished = false;
        bool answered = false;
        bool contentTaken = false;
        Content content;
        QString digest;
    };

    void run(Job* job);
    Job* jobFor(const QString& path);
    Job* waitFor(const QString& path, std::unique_lock<std::mutex>& lock);

    std::vector<std::unique_ptr<Job>> m_jobs;
    std::mutex m_mutex;
    std::condition_variable m_finished;
    std::atomic_bool m_cancelled{false};
};

} // namespace mavo::app
