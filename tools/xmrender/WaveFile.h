#pragma once
// 16-bit stereo PCM WAV files, written as they are rendered.

#include <cstdint>
#include <cstdio>
#include <string>

class WaveWriter {
public:
    WaveWriter() = default;
    WaveWriter(const WaveWriter&) = delete;
    WaveWriter& operator=(const WaveWriter&) = delete;
    ~WaveWriter();

    // Creates the file and writes a header whose sizes Close fills in.
    bool Open(const std::string& path, int32_t sampleRate);
    // Appends frames interleaved L, R.
    bool Write(const int16_t* frames, int32_t count);
    // Fills in the sizes and closes; false when anything was not written.
    bool Close();

private:
    FILE* file_ = nullptr;
    uint32_t dataBytes_ = 0;
    bool ok_ = true;
};
