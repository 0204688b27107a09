/*
 * Loads the six waveOut functions from the system folder's winmm.dll once. It then opens the
 * default device for 16-bit stereo PCM, with an auto-reset event as its callback, and prepares a
 * ring of headers over one block of samples. NextFree and WriteNext rely on a successful Open. The
 * caller fills the buffer NextFree returns, then calls WriteNext, which queues it and moves next_
 * round the ring. Close undoes Open on every path, including a partly finished one.
 */
#include "platform/WaveOut_win.h"

#include <mmsystem.h>

#include <new>

#include "platform/SystemDlls_win.h"
#include "platform/SystemFunction_win.h"

// winmm is not one of the DLLs Windows keeps to its system folder, so it is
// loaded from there when a song first plays, never imported.
struct WaveOutCalls {
    decltype(&waveOutOpen) open = nullptr;
    decltype(&waveOutPrepareHeader) prepareHeader = nullptr;
    decltype(&waveOutWrite) write = nullptr;
    decltype(&waveOutReset) reset = nullptr;
    decltype(&waveOutUnprepareHeader) unprepareHeader = nullptr;
    decltype(&waveOutClose) close = nullptr;
};

namespace {

WaveOutCalls LoadWaveOutCalls() {
    HMODULE winmm = LoadSystemDll(L"winmm.dll");
    WaveOutCalls calls;
    // FunctionOf gives null for every name when winmm did not load, so a missing DLL leaves each
    // call null.
    calls.open = FunctionOf<decltype(calls.open)>(winmm, "waveOutOpen");
    calls.prepareHeader = FunctionOf<decltype(calls.prepareHeader)>(winmm, "waveOutPrepareHeader");
    calls.write = FunctionOf<decltype(calls.write)>(winmm, "waveOutWrite");
    calls.reset = FunctionOf<decltype(calls.reset)>(winmm, "waveOutReset");
    calls.unprepareHeader = FunctionOf<decltype(calls.unprepareHeader)>(winmm, "waveOutUnprepareHeader");
    calls.close = FunctionOf<decltype(calls.close)>(winmm, "waveOutClose");
    return calls;
}

// The calls, loaded once; null where winmm or any of them is missing.
const WaveOutCalls* Winmm() {
    // The DLL is loaded and searched only on the first call; later calls recheck the same record.
    static const WaveOutCalls calls = LoadWaveOutCalls();
    const bool complete =
        calls.open && calls.prepareHeader && calls.write && calls.reset && calls.unprepareHeader && calls.close;
    return complete ? &calls : nullptr;
}

WAVEFORMATEX StereoPcm16() {
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = WaveOut::kSampleRate;
    format.wBitsPerSample = 16;
    // With 2 channels of 2 bytes, a frame is 4 bytes, so 48000 × 4 = 192000 bytes per second.
    format.nBlockAlign = 2 * 2;
    format.nAvgBytesPerSec = WaveOut::kSampleRate * format.nBlockAlign;
    return format;
}

}  // namespace

bool WaveOut::Open() {
    constexpr int32_t kValuesPerBuffer = kBufferFrames * 2;
    // One block holds every buffer: 4 × 2048 frames × 2 values = 16384 samples. nothrow turns a
    // failed allocation into a false return.
    samples_.reset(new (std::nothrow) int16_t[kBufferCount * kValuesPerBuffer]);
    bufferReturned_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    WAVEFORMATEX format = StereoPcm16();
    calls_ = Winmm();
    if (!calls_ || !samples_ || !bufferReturned_ ||
        calls_->open(&device_, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(bufferReturned_), 0, CALLBACK_EVENT) !=
            MMSYSERR_NOERROR) {
        // Cleared so that Close skips the device calls, which apply only to an open device, and
        // still frees the event and the samples.
        device_ = nullptr;
        Close();
        return false;
    }
    // prepared_ counts the headers prepared so far, so a failure partway lets Close unprepare just
    // those.
    for (; prepared_ < kBufferCount; ++prepared_) {
        WAVEHDR& header = headers_[prepared_];
        header = {};
        header.lpData = reinterpret_cast<LPSTR>(&samples_[prepared_ * kValuesPerBuffer]);
        header.dwBufferLength = kValuesPerBuffer * sizeof(int16_t);
        if (calls_->prepareHeader(device_, &header, sizeof header) != MMSYSERR_NOERROR) {
            Close();
            return false;
        }
    }
    next_ = 0;
    return true;
}

void WaveOut::Close() {
    if (device_) {
        // The reset comes first because it returns every queued buffer, and a header still queued
        // cannot be unprepared.
        calls_->reset(device_);
        for (int32_t i = 0; i < prepared_; ++i) calls_->unprepareHeader(device_, &headers_[i], sizeof headers_[i]);
        calls_->close(device_);
        device_ = nullptr;
    }
    prepared_ = 0;
    if (bufferReturned_) CloseHandle(bufferReturned_);
    bufferReturned_ = nullptr;
    samples_.reset();
}

int16_t* WaveOut::NextFree() {
    // The device clears WHDR_INQUEUE from its own thread.
    const volatile DWORD& flags = headers_[next_].dwFlags;
    if (flags & WHDR_INQUEUE) return nullptr;
    return reinterpret_cast<int16_t*>(headers_[next_].lpData);
}

bool WaveOut::WriteNext() {
    // next_ advances only on success, so a refused buffer stays the one NextFree gives out.
    if (calls_->write(device_, &headers_[next_], sizeof headers_[next_]) != MMSYSERR_NOERROR) return false;
    next_ = (next_ + 1) % kBufferCount;
    return true;
}
