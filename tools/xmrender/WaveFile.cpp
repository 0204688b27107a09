/*
 * Streams 16-bit stereo PCM to a WAV file: Open writes a 44-byte header with both size fields
 * zero, Write appends frames and counts their bytes, and Close seeks back to patch the sizes. ok_
 * keeps the first failure, so later writes are skipped and Close returns false.
 */
#include "tools/xmrender/WaveFile.h"

#include <array>
#include <bit>

// Write hands int16_t values straight to fwrite, so the file gets WAV's little-endian order only
// on such a host.
static_assert(std::endian::native == std::endian::little, "samples are written as the host stores them");

namespace {

constexpr long kRiffSizeAt = 4, kDataSizeAt = 40;
// The RIFF size counts everything after its own field: 44 - 8 = 36 header bytes plus the data, so
// 1000 frames (4000 bytes) give 4036.
constexpr uint32_t kHeaderBytesAfterRiffSize = 36;

void PutU16(uint8_t* at, uint32_t v) {
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
}

void PutU32(uint8_t* at, uint32_t v) {
    PutU16(at, v & 0xFFFF);
    PutU16(at + 2, v >> 16);
}

bool WriteU32At(FILE* f, long at, uint32_t v) {
    uint8_t bytes[4];
    PutU32(bytes, v);
    return std::fseek(f, at, SEEK_SET) == 0 && std::fwrite(bytes, 1, 4, f) == 4;
}

}  // namespace

WaveWriter::~WaveWriter() {
    if (file_) std::fclose(file_);
}

bool WaveWriter::Open(const std::string& path, int32_t sampleRate) {
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) return ok_ = false;
    std::array<uint8_t, 44> h{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    PutU32(&h[16], 16);
    PutU16(&h[20], 1);  // PCM
    PutU16(&h[22], 2);  // stereo
    PutU32(&h[24], static_cast<uint32_t>(sampleRate));
    // Byte rate is four bytes per frame: 48000 Hz gives 192000.
    PutU32(&h[28], static_cast<uint32_t>(sampleRate) * 4);
    PutU16(&h[32], 4);   // bytes per frame
    PutU16(&h[34], 16);  // bits per sample
    h[36] = 'd', h[37] = 'a', h[38] = 't', h[39] = 'a';
    ok_ = std::fwrite(h.data(), 1, h.size(), file_) == h.size();
    return ok_;
}

bool WaveWriter::Write(const int16_t* frames, int32_t count) {
    size_t values = 2 * static_cast<size_t>(count);
    ok_ = ok_ && std::fwrite(frames, sizeof(int16_t), values, file_) == values;
    dataBytes_ += static_cast<uint32_t>(values * sizeof(int16_t));
    return ok_;
}

bool WaveWriter::Close() {
    if (!file_) return false;
    ok_ = ok_ && WriteU32At(file_, kRiffSizeAt, kHeaderBytesAfterRiffSize + dataBytes_) &&
          WriteU32At(file_, kDataSizeAt, dataBytes_);
    bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    return closed && ok_;
}
