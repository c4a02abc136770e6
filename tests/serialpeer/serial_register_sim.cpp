// Stands in for a wired camera on the far end of a socat pseudo-terminal pair:
// answers register reads, takes register writes, and records every frame it
// receives (one hex line each) so that tests can check what was sent.
//
//   serial_register_sim --port PATH --record FILE [--mode MODE] [--mode-reads N]
//                       [--late-ms MS] [--reg ADDR=VALUE]...
//   serial_register_sim --hold PATH     (opens the port like the program does and keeps it)
//
// MODE: answer (default), silent, split (reply in two pieces), short (8 of
// the 9 bytes), badframe (first byte 0x06), late (the whole reply MS
// milliseconds after the request, 1300 unless --late-ms says; requests that
// come meanwhile are still read and answered late in turn). With
// --mode-reads N only the first N read requests get MODE; later ones are
// answered normally.
#include <QCoreApplication>
#include <QSerialPort>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <fcntl.h>
#include <deque>
#include <map>
#include <poll.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

volatile std::sig_atomic_t g_stop = 0;

void onSignal(int)
{
    g_stop = 1;
}

std::string hexLine(const std::vector<unsigned char>& bytes)
{
    std::string out;
    char buf[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", bytes[i]);
        out += buf;
    }
    return out;
}

void writeAll(int fd, const unsigned char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return;
        }
        data += n;
        size -= size_t(n);
    }
}

int holdPort(const char* path)
{
    QSerialPort port;
    port.setPortName(QString::fromLocal8Bit(path));
    if (!port.open(QIODevice::ReadWrite)) {
        std::fprintf(stderr, "hold failed: %s\n", qPrintable(port.errorString()));
        return 1;
    }
    std::printf("held\n");
    std::fflush(stdout);
    while (!g_stop)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);

    std::string portPath, recordPath, mode = "answer";
    long modeReads = -1;
    long lateMs = 1300;
    std::map<unsigned, unsigned long> regs{{0x8011, 0x34030000UL}, {0x8012, 0x40000000UL}, {0x8018, 0x00000101UL}};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--hold" && next)
            return holdPort(next);
        if (!next) {
            std::fprintf(stderr, "missing value for %s\n", arg.c_str());
            return 2;
        }
        ++i;
        if (arg == "--port")
            portPath = next;
        else if (arg == "--record")
            recordPath = next;
        else if (arg == "--mode")
            mode = next;
        else if (arg == "--mode-reads")
            modeReads = std::strtol(next, nullptr, 10);
        else if (arg == "--late-ms")
            lateMs = std::strtol(next, nullptr, 10);
        else if (arg == "--reg") {
            const std::string pspec = next;
            const size_t eq = pspec.find('=');
            if (eq == std::string::npos)
                return 2;
            regs[unsigned(std::strtoul(pspec.substr(0, eq).c_str(), nullptr, 16))] =
                std::strtoul(pspec.substr(eq + 1).c_str(), nullptr, 16);
        } else {
            std::fprintf(stderr, "unknown argument %s\n", arg.c_str());
            return 2;
        }
    }
    if (portPath.empty() || recordPath.empty())
        return 2;

    const int fd = ::open(portPath.c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0) {
        std::perror("open port");
        return 1;
    }
    termios tio{};
    if (tcgetattr(fd, &tio) == 0) {
        cfmakeraw(&tio);
        tio.c_cc[VMIN] = 0;
        tio.c_cc[VTIME] = 1; // a read never blocks for long; the poll below bounds every wait
        tcsetattr(fd, TCSANOW, &tio);
    }
    FILE* record = std::fopen(recordPath.c_str(), "a");
    if (!record) {
        std::perror("open record");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);

    using Clock = std::chrono::steady_clock;
    struct LateReply
    {
        Clock::time_point due;
        std::vector<unsigned char> bytes;
    };
    std::deque<LateReply> lateReplies;

    std::vector<unsigned char> buffer;
    long readsSeen = 0;
    while (!g_stop) {
        // Late replies leave on time even while requests keep coming in.
        while (!lateReplies.empty() && lateReplies.front().due <= Clock::now()) {
            writeAll(fd, lateReplies.front().bytes.data(), lateReplies.front().bytes.size());
            lateReplies.pop_front();
        }
        int waitMs = 100;
        if (!lateReplies.empty()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(lateReplies.front().due - Clock::now());
            waitMs = int(std::max<long long>(0, std::min<long long>(waitMs, left.count())));
        }
        pollfd pfd{fd, POLLIN, 0};
        if (::poll(&pfd, 1, waitMs) <= 0)
            continue;
        unsigned char chunk[256];
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno != EINTR && errno != EAGAIN && errno != EIO)
            break;
        if (n > 0)
            buffer.insert(buffer.end(), chunk, chunk + n);
        if (n <= 0 && buffer.empty())
            continue;

        // Take whole frames off the front; anything else is skipped byte by byte.
        while (!buffer.empty()) {
            if (buffer[0] != 0x02) {
                buffer.erase(buffer.begin());
                continue;
            }
            if (buffer.size() < 2)
                break;
            const size_t frameSize = buffer[1] == 0x20 ? 5 : buffer[1] == 0x10 ? 9 : 0;
            if (frameSize == 0) {
                buffer.erase(buffer.begin());
                continue;
            }
            if (buffer.size() < frameSize)
                break;
            std::vector<unsigned char> frame(buffer.begin(), buffer.begin() + long(frameSize));
            buffer.erase(buffer.begin(), buffer.begin() + long(frameSize));
            std::fprintf(record, "%s\n", hexLine(frame).c_str());
            std::fflush(record);
            if (frame.back() != 0x03)
                continue;
            const unsigned address = (unsigned(frame[2]) << 8) | frame[3];
            if (frameSize == 9) {
                if (address != 0x801F)
                    regs[address] = (static_cast<unsigned long>(frame[4]) << 24) | (unsigned(frame[5]) << 16)
                                    | (unsigned(frame[6]) << 8) | frame[7];
                continue;
            }
            ++readsSeen;
            const std::string current = (modeReads < 0 || readsSeen <= modeReads) ? mode : "answer";
            const unsigned long value = regs[address];
            unsigned char reply[9] = {0x02, 0x20, frame[2], frame[3], (unsigned char)(value >> 24),
                                      (unsigned char)(value >> 16), (unsigned char)(value >> 8),
                                      (unsigned char)value, 0x03};
            if (current == "silent")
                continue;
            if (current == "late") {
                lateReplies.push_back({Clock::now() + std::chrono::milliseconds(lateMs),
                                       std::vector<unsigned char>(reply, reply + 9)});
                continue;
            }
            if (current == "short") {
                writeAll(fd, reply, 8);
            } else if (current == "badframe") {
                reply[0] = 0x06;
                writeAll(fd, reply, 9);
            } else if (current == "split") {
                writeAll(fd, reply, 4);
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
                writeAll(fd, reply + 4, 5);
            } else {
                writeAll(fd, reply, 9);
            }
        }
    }
    std::fclose(record);
    ::close(fd);
    return 0;
}
