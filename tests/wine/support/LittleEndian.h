#pragma once
// Little-endian reads from a byte string that see zero past its end, for
// the tests that take apart the files Windows reads (PE, icons, versions).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class LittleEndian {
public:
    explicit LittleEndian(const std::string& bytes) : bytes_(bytes.begin(), bytes.end()) {}

    size_t Size() const { return bytes_.size(); }
    uint32_t U8(size_t at) const { return at < bytes_.size() ? bytes_[at] : 0; }
    uint32_t U16(size_t at) const { return U8(at) | (U8(at + 1) << 8); }
    uint32_t U32(size_t at) const { return U16(at) | (U16(at + 2) << 16); }

private:
    std::vector<uint8_t> bytes_;
};
