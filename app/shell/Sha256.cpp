/*
 * Computes SHA-256 digests of byte arrays and files and returns them as hexadecimal text. Both
 * entry points feed a Sha256 object through add(), in one piece or many, and call result() once at
 * the end. With the processor's instructions, add() passes whole 64-byte blocks to
 * compressBlocks() and buffers the remainder, which result() pads and sends down the same path.
 * Otherwise the bytes go to QCryptographicHash. The running state belongs to the object, so
 * threads can hash side by side with an object each.
 */
#include "shell/Sha256.h"

#include <QCryptographicHash>
#include <QFile>

#include <array>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#define MAVO_SHA256_X86 1
#endif

namespace mavo::app {

namespace {

// Large enough that the read calls cost nothing next to the hashing, small
// enough that a cancelled file stops within a millisecond or so.
constexpr qint64 kChunkBytes = 1 << 20;

QString hexText(const QByteArray& digest)
{
    return QString::fromLatin1(digest.toHex());
}

#ifdef MAVO_SHA256_X86

// compressBlocks() reads this table with aligned loads, four constants at a time, so the 16-byte
// alignment must stay.
alignas(16) constexpr std::uint32_t kRoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// compressBlocks() is compiled for three instruction sets, so all three must be reported; on a
// processor without one of them it would stop with an illegal instruction.
bool cpuHasShaExtensions()
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d))
        return false;
    // Both bits are saved here because the second query overwrites the registers.
    const bool ssse3 = c & (1u << 9);
    const bool sse41 = c & (1u << 19);
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d))
        return false;
    return ssse3 && sse41 && (b & (1u << 29));
}

// The processor's SHA-256 instructions, four rounds per two instructions;
// what OpenSSL uses on the same processors, without loading its library.
__attribute__((target("sha,ssse3,sse4.1"))) void compressBlocks(std::uint32_t state[8], const unsigned char* data,
                                                                  std::size_t blocks)
{
    // SHA-256 reads its words big-endian, x86 loads them little-endian. This mask reverses the
    // bytes of each word: 61 62 63 80 in memory becomes 0x61626380.
    const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
    // The instructions keep the state as ABEF and CDGH.
    __m128i cdab = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[0])), 0xB1);
    __m128i efgh = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[4])), 0x1B);
    // The names list the words from the highest lane to the lowest. alignr joins AB, the lower
    // half of cdab, to EF, the upper half of efgh; the blend then takes CD and GH from the other
    // halves.
    __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
    __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);

    for (; blocks > 0; --blocks, data += 64) {
        const __m128i abefBefore = abef;
        const __m128i cdghBefore = cdgh;
        // The message schedule, four words per entry: w[i % 4] holds words 4i to 4i+3.
        __m128i w[4];
        // Unrolled, the schedule stays in registers.
#pragma GCC unroll 16
        for (int i = 0; i < 16; ++i) {
            __m128i words;
            if (i < 4) {
                words = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * i)), byteSwap);
            } else {
                // Until it is overwritten, w[i % 4] holds the entry from four steps back. For i =
                // 4, words 16 to 19 start from w[0] and w[1] (words 0 to 7), add words 9 to 12,
                // which alignr cuts out of w[2] and w[3], and finish with words 14 and 15 from
                // w[3]. msg2 derives words 18 and 19 from the 16 and 17 it has just made.
                words = _mm_sha256msg1_epu32(w[i % 4], w[(i + 1) % 4]);
                words = _mm_add_epi32(words, _mm_alignr_epi8(w[(i + 3) % 4], w[(i + 2) % 4], 4));
                words = _mm_sha256msg2_epu32(words, w[(i + 3) % 4]);
            }
            w[i % 4] = words;
            __m128i input = _mm_add_epi32(words, _mm_load_si128(reinterpret_cast<const __m128i*>(&kRoundConstants[4 * i])));
            // Each instruction does two rounds with the two low words of `input`, and the shuffle
            // brings the upper two down for the second. After two rounds the old ABEF is the new
            // CDGH, so the variables swap roles and are back in place after the second
            // instruction.
            cdgh = _mm_sha256rnds2_epu32(cdgh, abef, input);
            input = _mm_shuffle_epi32(input, 0x0E);
            abef = _mm_sha256rnds2_epu32(abef, cdgh, input);
        }
        // The state from before the block is added to the result, as SHA-256 chains its blocks.
        abef = _mm_add_epi32(abef, abefBefore);
        cdgh = _mm_add_epi32(cdgh, cdghBefore);
    }

    // Undoes the packing from the start, so that state[0] to state[7] hold a to h again.
    const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
    const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[0]), _mm_blend_epi16(feba, dchg, 0xF0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[4]), _mm_alignr_epi8(dchg, feba, 8));
}

#endif

// SHA-256 over data given in pieces: the processor's instructions where it
// has them, else Qt's portable implementation.
class Sha256
{
public:
    Sha256()
#ifdef MAVO_SHA256_X86
        : m_native(nativeAvailable())
#endif
    {
    }

    void add(const char* data, std::size_t size)
    {
#ifdef MAVO_SHA256_X86
        if (m_native) {
            addNative(reinterpret_cast<const unsigned char*>(data), size);
            return;
        }
#endif
        m_portable.addData(QByteArrayView(data, qsizetype(size)));
    }

    QByteArray result()
    {
#ifdef MAVO_SHA256_X86
        if (m_native)
            return resultNative();
#endif
        return m_portable.result();
    }

private:
#ifdef MAVO_SHA256_X86
    static bool nativeAvailable()
    {
        // Asked once per process; the initialisation of a local static is thread-safe, so several
        // threads may hash first.
        static const bool available = cpuHasShaExtensions();
        return available;
    }

    void addNative(const unsigned char* data, std::size_t size)
    {
        m_length += size;
        // A partly filled buffer comes first, to keep the bytes in order. With 40 bytes buffered
        // and 100 arriving, 24 complete a block, 64 are hashed straight from the input and 12 stay
        // buffered.
        if (m_buffered > 0) {
            const std::size_t take = std::min(size, m_buffer.size() - m_buffered);
            std::memcpy(m_buffer.data() + m_buffered, data, take);
            m_buffered += take;
            data += take;
            size -= take;
            if (m_buffered < m_buffer.size())
                return;
            compressBlocks(m_state.data(), m_buffer.data(), 1);
            m_buffered = 0;
        }
        if (size >= 64) {
            compressBlocks(m_state.data(), data, size / 64);
            data += size / 64 * 64;
            size %= 64;
        }
        std::memcpy(m_buffer.data(), data, size);
        m_buffered = size;
    }

    // Call it once: the padding becomes part of the state, and a second call would hash on from
    // there.
    QByteArray resultNative()
    {
        // 0x80, zeros up to 56 bytes in the last block, the length in bits
        // as 64 bits big-endian.
        const std::uint64_t bits = std::uint64_t(m_length) * 8;
        unsigned char tail[128] = {0x80};
        // With 3 bytes buffered the tail is 61 bytes and fills one block. With 60, the 0x80 and
        // the eight length bytes no longer fit, so a tail of 68 fills two.
        const std::size_t tailSize = (m_buffered < 56 ? 64 : 128) - m_buffered;
        for (int i = 0; i < 8; ++i)
            tail[tailSize - 1 - i] = static_cast<unsigned char>(bits >> (8 * i));
        // This also adds the tail to m_length, which is why the bit count is taken earlier. The
        // tail ends on a block boundary, so nothing stays in the buffer.
        addNative(tail, tailSize);
        QByteArray digest(32, Qt::Uninitialized);
        for (int i = 0; i < 8; ++i) {
            for (int j = 0; j < 4; ++j)
                digest[4 * i + j] = static_cast<char>(m_state[i] >> (24 - 8 * j));
        }
        return digest;
    }

    bool m_native = false;
    std::array<std::uint32_t, 8> m_state{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                         0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::array<unsigned char, 64> m_buffer{};
    std::size_t m_buffered = 0;
    std::uint64_t m_length = 0;
#endif
    QCryptographicHash m_portable{QCryptographicHash::Sha256};
};

} // namespace

QString sha256Hex(const QByteArray& data)
{
    Sha256 hash;
    hash.add(data.constData(), std::size_t(data.size()));
    return hexText(hash.result());
}

std::optional<QString> sha256HexOfFile(const QString& path, const std::atomic_bool* cancelled)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    Sha256 hash;
    QByteArray chunk(kChunkBytes, Qt::Uninitialized);
    for (;;) {
        // Relaxed order is enough, as the flag announces no other data. It is read before each
        // chunk, so a flag set before the call stops the work before the first read.
        if (cancelled && cancelled->load(std::memory_order_relaxed))
            return std::nullopt;
        const qint64 got = file.read(chunk.data(), chunk.size());
        // An error must not pass for the end of the file, or the digest of a part would be
        // returned as that of the whole.
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        hash.add(chunk.constData(), std::size_t(got));
    }
    return hexText(hash.result());
}

} // namespace mavo::app
