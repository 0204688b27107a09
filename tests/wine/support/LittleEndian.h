#pragma once
// Little-endian reads from a byte string that see zero past its end, for
// the tests that take apart the files Windows reads (PE, icons, versions).

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

class LittleEndian {
public:
    explicit LittleEndian(std::string bytes) : bytes_(std::move(bytes)) {}

    const std::string& Bytes() const { return bytes_; }
    uint32_t U8(size_t at) const { return at < bytes_.size() ? static_cast<unsigned char>(bytes_[at]) : 0; }
    uint32_t U16(size_t at) const { return U8(at) | (U8(at + 1) << 8); }
    uint32_t U32(size_t at) const { return U16(at) | (U16(at + 2) << 16); }

private:
    std::string bytes_;
};
