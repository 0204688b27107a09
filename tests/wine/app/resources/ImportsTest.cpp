// vellumar.exe imports only what 32-bit Windows XP SP3 exports: read from
// its import table, against WindowsXpImports.txt.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/wine/support/LittleEndian.h"

namespace {

struct Import {
    std::string dll;       // lower case
    std::string function;  // "#n" when imported by ordinal
};

std::string Lower(std::string text) {  // DLL names are ASCII
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

std::string OrdinalName(uint32_t ordinal) {
    std::ostringstream name;
    name << '#' << ordinal;
    return name.str();
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A PE32 image as it lies in its file, with RVAs turned into file offsets
// through the section table.
class PeFile : private LittleEndian {
public:
    explicit PeFile(const std::string& bytes) : LittleEndian(bytes) {
        const uint32_t pe = U32(0x3C);
        if (U32(pe) != 0x00004550) return;  // "PE\0\0"
        const uint32_t sections = U16(pe + 6);
        const uint32_t optional = pe + 24;
        if (U16(optional) != 0x10B) return;  // PE32
        importRva_ = U32(optional + 104);    // data directory 1: imports
        const uint32_t table = optional + U16(pe + 20);
        for (uint32_t i = 0; i < sections; ++i) {
            const uint32_t at = table + 40 * i;
            sections_.push_back({U32(at + 12), std::max(U32(at + 8), U32(at + 16)), U32(at + 20)});
        }
    }

    bool Valid() const { return importRva_ != 0 && !sections_.empty(); }

    std::vector<Import> Imports() const {
        std::vector<Import> imports;
        for (uint32_t descriptor = Offset(importRva_); U32(descriptor + 12) != 0; descriptor += 20) {
            const std::string dll = Lower(Text(Offset(U32(descriptor + 12))));
            const uint32_t lookup = U32(descriptor) ? U32(descriptor) : U32(descriptor + 16);
            for (uint32_t thunk = Offset(lookup); U32(thunk) != 0; thunk += 4) {
                const uint32_t entry = U32(thunk);
                imports.push_back({dll, (entry & 0x80000000u) ? OrdinalName(entry & 0xFFFF) : Text(Offset(entry) + 2)});
            }
        }
        return imports;
    }

private:
    struct Section {
        uint32_t rva, size, fileOffset;
    };

    std::string Text(uint32_t at) const {
        std::string text;
        while (at < Size() && U8(at) != 0) text += static_cast<char>(U8(at++));
        return text;
    }
    // Past the end of the file when no section holds the RVA.
    uint32_t Offset(uint32_t rva) const {
        for (const auto& s : sections_) {
            if (rva >= s.rva && rva < s.rva + s.size) return rva - s.rva + s.fileOffset;
        }
        return static_cast<uint32_t>(Size());
    }

    uint32_t importRva_ = 0;
    std::vector<Section> sections_;
};

// WindowsXpImports.txt: "section:" words start a list of names.
struct XpReference {
    std::set<std::string> dlls;
    std::map<std::string, std::set<std::string>> newer;  // dll -> functions XP lacks
};

XpReference ReadReference(const std::string& path) {
    XpReference reference;
    std::ifstream in(path);
    std::string line, section;
    while (std::getline(in, line)) {
        std::istringstream words(line.substr(0, line.find('#')));
        for (std::string word; words >> word;) {
            if (word.back() == ':') {
                section = word.substr(0, word.size() - 1);
            } else if (section == "xp-dlls") {
                reference.dlls.insert(Lower(word));
            } else if (section.size() > 6 && section.compare(section.size() - 6, 6, "-newer") == 0) {
                reference.newer[Lower(section.substr(0, section.size() - 6))].insert(word);
            }
        }
    }
    return reference;
}

// Each import that XP cannot satisfy, as "dll!function".
std::vector<std::string> NotOnXp(const std::vector<Import>& imports, const XpReference& reference) {
    std::vector<std::string> missing;
    for (const auto& i : imports) {
        const auto newer = reference.newer.find(i.dll);
        if (!reference.dlls.count(i.dll) || (newer != reference.newer.end() && newer->second.count(i.function))) {
            missing.push_back(i.dll + "!" + i.function);
        }
    }
    return missing;
}

std::string Joined(const std::vector<std::string>& items) {
    std::string text;
    for (const auto& item : items) text += "\n  " + item;
    return text;
}

class XpImports : public testing::Test {
protected:
    void SetUp() override {
        reference = ReadReference(VELLUMAR_XP_IMPORTS);
        ASSERT_GT(reference.dlls.size(), 5u) << "cannot read " << VELLUMAR_XP_IMPORTS;
        ASSERT_GT(reference.newer["kernel32.dll"].size(), 200u) << "kernel32.dll's list in " << VELLUMAR_XP_IMPORTS;
        ASSERT_GT(reference.newer["msvcrt.dll"].size(), 400u) << "msvcrt.dll's list in " << VELLUMAR_XP_IMPORTS;
    }
    XpReference reference;
};

struct ReferenceCase {
    Import import;
    bool onXp;
    const char* what;
};
const ReferenceCase kReferenceCases[] = {
    {{"kernel32.dll", "GetTickCount"}, true, "an old kernel32 function"},
    {{"kernel32.dll", "GetTickCount64"}, false, "Vista's 64-bit tick count"},
    {{"kernel32.dll", "InitializeConditionVariable"}, false, "Vista's condition variables"},
    {{"kernel32.dll", "GetSystemTimePreciseAsFileTime"}, false, "a Windows 8 function"},
    {{"user32.dll", "SetLayeredWindowAttributes"}, true, "XP's layered windows"},
    {{"msvcrt.dll", "_vsnprintf"}, true, "the old C runtime's own snprintf"},
    {{"msvcrt.dll", "vsnprintf"}, false, "C99's vsnprintf, in msvcrt.dll since Vista"},
    {{"msvcrt.dll", "strcpy_s"}, false, "a bounds-checked function"},
    {{"api-ms-win-core-synch-l1-2-0.dll", "WaitOnAddress"}, false, "a DLL XP does not ship"},
    {{"ucrtbase.dll", "malloc"}, false, "the universal C runtime"},
};

TEST_F(XpImports, ReferenceTellsXpFunctionsFromNewerOnes) {
    for (const auto& c : kReferenceCases) {
        EXPECT_EQ(NotOnXp({c.import}, reference).empty(), c.onXp) << c.what;
    }
}

// The test program links winpthreads, which imports GetTickCount64: the
// reader finds in a real file what the product must not have.
TEST_F(XpImports, ReaderFindsTheTestProgramsVistaImport) {
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    PeFile file(FileBytes(self));
    ASSERT_TRUE(file.Valid()) << self;
    const std::vector<std::string> missing = NotOnXp(file.Imports(), reference);
    EXPECT_NE(std::find(missing.begin(), missing.end(), "kernel32.dll!GetTickCount64"), missing.end())
        << "found instead:" << Joined(missing);
}

TEST_F(XpImports, VellumarImportsOnlyWhatXpExports) {
    PeFile file(FileBytes(VELLUMAR_EXE));
    ASSERT_TRUE(file.Valid()) << "no PE32 import table in " << VELLUMAR_EXE;
    const std::vector<Import> imports = file.Imports();
    ASSERT_FALSE(imports.empty());
    std::map<std::string, std::vector<std::string>> byDll;
    for (const auto& i : imports) byDll[i.dll].push_back(i.function);
    std::cout << "vellumar.exe imports " << imports.size() << " functions:\n";
    for (const auto& [dll, functions] : byDll) {
        std::cout << "  " << dll << " (" << functions.size() << "):";
        for (const auto& f : functions) std::cout << ' ' << f;
        std::cout << '\n';
    }
    EXPECT_EQ(NotOnXp(imports, reference), std::vector<std::string>{}) << "imports Windows XP lacks";
}

// Windows looks for any other DLL in the program's folder first, where a
// downloaded file may lie: the program imports only the DLLs Windows holds
// as known DLLs, and the common controls, which its manifest binds to the
// system's side-by-side copy. Everything else is loaded at run time from
// the system folder.
TEST(StaticImports, OnlyKnownDllsAndTheCommonControls) {
    const std::set<std::string> allowed = {"kernel32.dll", "user32.dll", "gdi32.dll", "msvcrt.dll", "comctl32.dll"};
    PeFile file(FileBytes(VELLUMAR_EXE));
    ASSERT_TRUE(file.Valid()) << "no PE32 import table in " << VELLUMAR_EXE;
    std::set<std::string> others;
    for (const auto& i : file.Imports()) {
        if (!allowed.count(i.dll)) others.insert(i.dll + "!" + i.function);
    }
    EXPECT_EQ(others, std::set<std::string>{}) << "imported from DLLs a program's folder can stand in for";
}

}  // namespace
