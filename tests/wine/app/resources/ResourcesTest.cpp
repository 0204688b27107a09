// The icon, version information and manifest, read back the way Windows and
// Explorer read them: from the test program itself, which links the same
// resources, and from vellumar.exe when this build has it.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "tests/wine/support/LittleEndian.h"

namespace {

// Copies the bytes of one resource into a string, or returns an empty string when the resource is
// not found or cannot be locked. The length comes from SizeofResource, so zero bytes inside the
// data are kept, and the copy stays usable after the module is freed.
std::string ResourceData(HMODULE module, LPCSTR name, LPCSTR type) {
    HRSRC found = FindResourceA(module, name, type);
    if (!found) return {};
    const void* data = LockResource(LoadResource(module, found));
    if (!data) return {};
    return std::string(static_cast<const char*>(data), SizeofResource(module, found));
}

// "test_program" gives the running test executable's own path, from GetModuleFileNameA with a null
// module. Any other parameter gives VELLUMAR_EXE, or an empty path when the build does not define
// that macro, which SetUp turns into a skip.
std::string ProgramPath(const std::string& which) {
    if (which == "test_program") {
        char path[MAX_PATH] = {};
        GetModuleFileNameA(nullptr, path, MAX_PATH);
        return path;
    }
#ifdef VELLUMAR_EXE
    return VELLUMAR_EXE;
#else
    return {};
#endif
}

// Each test runs once for each program named by the parameter. SetUp maps that program as a data
// file, so FindResourceA and LoadImageA read its resources without running its code, and TearDown
// frees it after every test.
class ProgramResources : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        path = ProgramPath(GetParam());
        if (path.empty()) GTEST_SKIP() << "this build has no vellumar target; only the test program is checked";
        module = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module, nullptr) << "cannot open " << path << " as data, error " << GetLastError();
    }
    // module is still null when SetUp skipped or failed before loading, and TearDown runs in those
    // cases too.
    void TearDown() override {
        if (module) FreeLibrary(module);
    }
    std::string path;
    HMODULE module = nullptr;
};

// Bytes in one bitmap row, rounded up to a whole 32-bit word as DIB rows are. For 24 bits at width
// 16: (384 + 31) / 32 * 4 = 48. For a 1-bit mask at width 48: (48 + 31) / 32 * 4 = 8.
int32_t RowBytes(int32_t bitsPerPixel, int32_t width) { return (bitsPerPixel * width + 31) / 32 * 4; }

// Checks one RT_ICON image: header, size, and that it holds a picture
// rather than a blank or a filled square.
void ExpectIconImage(const std::string& image, int32_t size) {
    LittleEndian b{image};
    // An RT_ICON image starts directly with a 40-byte BITMAPINFOHEADER and has no file header
    // before it.
    ASSERT_EQ(b.U32(0), 40u) << "BITMAPINFOHEADER";
    EXPECT_EQ(static_cast<int32_t>(b.U32(4)), size) << "width";
    EXPECT_EQ(static_cast<int32_t>(b.U32(8)), 2 * size) << "height counts colour rows and mask rows";
    EXPECT_EQ(b.U16(12), 1u) << "planes";
    EXPECT_EQ(b.U16(14), 24u) << "bits per pixel";
    EXPECT_EQ(b.U32(16), static_cast<uint32_t>(BI_RGB)) << "compression";
    const size_t colourStride = RowBytes(24, size);
    const size_t maskStride = RowBytes(1, size);
    // A 24-bit image has no palette, so the AND mask follows the colour rows directly. For 32
    // pixels the colour rows take 96 * 32 = 3072 bytes, the mask starts at 3112, and with 4-byte
    // mask rows the whole image is 3240 bytes.
    const size_t maskAt = 40 + colourStride * size;
    ASSERT_EQ(image.size(), maskAt + maskStride * size) << "colour rows and AND mask, nothing else";

    std::set<uint32_t> colours;
    int32_t transparent = 0;
    for (int32_t y = 0; y < size; ++y) {
        for (int32_t x = 0; x < size; ++x) {
            // Mask bits fill each byte from its most significant bit, so pixel x lies in byte x /
            // 8 under bit 0x80 >> (x % 8). A set bit marks the pixel transparent, and its colour
            // bytes are not counted. Row order does not matter for these counts.
            if (b.U8(maskAt + y * maskStride + x / 8) & (0x80 >> (x % 8))) {
                ++transparent;
            } else {
                const size_t at = 40 + y * colourStride + x * 3;
                // Colour bytes are stored blue, green, red. Packing them into one 24-bit number
                // lets the set count the distinct colours among the opaque pixels.
                colours.insert(b.U8(at) | (b.U8(at + 1) << 8) | (b.U8(at + 2) << 16));
            }
        }
    }
    EXPECT_GT(transparent, 0) << "the icon's outline is not a full square";
    // For 48 pixels this means fewer than 1152 transparent pixels out of 2304.
    EXPECT_LT(transparent, size * size / 2) << "most of the square is drawn";
    EXPECT_GE(colours.size(), 6u) << "a drawing, not a few flat areas";
}

TEST_P(ProgramResources, DefaultIconHolds16And32And48Pixels24BitImages) {
    const std::string group = ResourceData(module, "DEFAULT_ICON", RT_GROUP_ICON);
    ASSERT_FALSE(group.empty()) << "no icon group DEFAULT_ICON in " << path;
    LittleEndian dir{group};
    // The GRPICONDIR has its type at offset 2 and its entry count at 4. Its 14-byte entries start
    // at 6: width byte, height byte, planes at 4, bit count at 6, image size at 8, and resource id
    // at 12.
    EXPECT_EQ(dir.U16(2), 1u) << "resource type: icon";
    ASSERT_EQ(dir.U16(4), 3u) << "images in the group";
    ASSERT_EQ(group.size(), 6u + 3 * 14) << "GRPICONDIR with three entries";

    for (int32_t size : {16, 32, 48}) {
        SCOPED_TRACE(std::to_string(size) + " pixels");
        int32_t entry = -1;
        // The loop keeps the last entry whose width byte matches. All sizes asked for here are
        // below 256, so the width byte is compared directly.
        for (int32_t i = 0; i < 3; ++i) {
            if (static_cast<int32_t>(dir.U8(6 + 14 * i)) == size) entry = i;
        }
        ASSERT_GE(entry, 0) << "no entry of this width";
        const size_t at = 6 + 14 * entry;
        EXPECT_EQ(static_cast<int32_t>(dir.U8(at + 1)), size) << "height";
        EXPECT_EQ(dir.U16(at + 4), 1u) << "planes";
        EXPECT_EQ(dir.U16(at + 6), 24u) << "bits per pixel";
        // Where an .ico file stores a file offset, a group entry stores the 16-bit id of the
        // RT_ICON resource that holds the image.
        const uint32_t id = dir.U16(at + 12);

        const std::string image = ResourceData(module, MAKEINTRESOURCEA(id), RT_ICON);
        ASSERT_FALSE(image.empty()) << "icon image " << id << " missing";
        EXPECT_EQ(image.size(), dir.U32(at + 8)) << "size in the group entry";
        ExpectIconImage(image, size);

        // Windows' own best-size match must land on this same entry, so an entry of a nearby size
        // cannot take its place.
        EXPECT_EQ(LookupIconIdFromDirectoryEx(reinterpret_cast<PBYTE>(const_cast<char*>(group.data())), TRUE, size,
                                              size, LR_DEFAULTCOLOR),
                  static_cast<int>(id))
            << "Windows picks this image for this size";
        // This time the icon is loaded by the group's name, so Windows chooses the image itself.
        // GetIconInfo hands back bitmaps that the caller owns, which is why both are deleted along
        // with the icon.
        HICON icon = static_cast<HICON>(LoadImageA(module, "DEFAULT_ICON", IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
        ASSERT_NE(icon, nullptr) << "LoadImage error " << GetLastError();
        ICONINFO info = {};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP colour = {};
        EXPECT_EQ(GetObjectA(info.hbmColor, sizeof colour, &colour), static_cast<int>(sizeof colour));
        EXPECT_EQ(colour.bmWidth, size);
        EXPECT_EQ(colour.bmHeight, size);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
}

TEST_P(ProgramResources, VersionInformationReadsVellumar1000) {
    DWORD ignored = 0;
    // The API only sets the second output to zero, so its value is not used.
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
    ASSERT_GT(size, 0u) << "no version information in " << path << ", error " << GetLastError();
    std::string block(size, '\0');
    ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, block.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The root query "\\" returns the VS_FIXEDFILEINFO block.
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    ASSERT_GE(length, sizeof *fixed);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // The MS word holds the major number in its high 16 bits and the minor in its low 16, so
    // 0x00010000 reads as 1.0.
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u) << "file version 1.0";
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00000000u) << "file version .0.0";
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u) << "product version 1.0";
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00000000u) << "product version .0.0";
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

    // Readers find the string table through the translation list.
    WORD* translation = nullptr;
    ASSERT_TRUE(
        VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length));
    // Each translation is two WORDs, language and code page, so 4 bytes means exactly one
    // translation.
    ASSERT_EQ(length, 4u) << "one language";
    char table[64];
    // The string table's name is the language and code page as eight hex digits. The whole path is
    // 25 characters plus the terminator, which fits in 64.
    wsprintfA(table, "\\StringFileInfo\\%04x%04x\\", translation[0], translation[1]);

    struct StringCase {
        const char* name;
        const char* expect;
    };
    const StringCase kStrings[] = {
        {"FileDescription", "Vellumar"}, {"ProductName", "Vellumar"},   {"Comments", "Vellumar"},
        {"FileVersion", "1.0.0.0"},      {"ProductVersion", "1.0.0.0"},
    };
    for (const auto& c : kStrings) {
        char* value = nullptr;
        UINT chars = 0;
        // Gives, for example, the table path followed by "FileVersion".
        const std::string query = std::string(table) + c.name;
        ASSERT_TRUE(VerQueryValueA(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &chars))
            << query << " missing";
        EXPECT_STREQ(value, c.expect) << query;
    }
}

// The attributes of the XML element that contains needle, or "" without one.
std::string ElementAround(const std::string& xml, const std::string& needle) {
    // Starting from the first match, it goes back to the nearest '<' and forward to the nearest
    // '>', so a needle inside an attribute returns its whole tag, brackets included. Only the
    // first occurrence of the needle is looked at.
    const size_t at = xml.find(needle);
    if (at == std::string::npos) return {};
    const size_t start = xml.rfind('<', at);
    const size_t end = xml.find('>', at);
    if (start == std::string::npos || end == std::string::npos) return {};
    return xml.substr(start, end - start + 1);
}

TEST_P(ProgramResources, ManifestAsksForCommonControls6AndNamesWindowsVersions) {
    // Resource id 1 is the manifest the loader applies when an executable starts.
    const std::string manifest = ResourceData(module, MAKEINTRESOURCEA(1), RT_MANIFEST);
    ASSERT_FALSE(manifest.empty()) << "no manifest (RT_MANIFEST 1) in " << path;

    // The quotes make the needle match the whole name attribute value and not part of a longer
    // name.
    const std::string controls = ElementAround(manifest, "\"Microsoft.Windows.Common-Controls\"");
    ASSERT_FALSE(controls.empty()) << "no dependency on the common controls";
    const size_t controlsAt = manifest.find(controls);
    // Only positions are compared: the first opening dependentAssembly tag in the manifest must
    // come before the tag, and the first closing one after it.
    EXPECT_LT(manifest.find("<dependentAssembly>"), controlsAt) << "named inside a dependent assembly";
    EXPECT_GT(manifest.find("</dependentAssembly>"), controlsAt) << "named inside a dependent assembly";
    // Each attribute is looked up as a substring of the tag, so the attributes' order and the
    // spaces between them do not matter, but the double quotes do.
    for (const char* attribute : {"type=\"win32\"", "version=\"6.0.0.0\"", "processorArchitecture=\"*\"",
                                  "publicKeyToken=\"6595b64144ccf1df\""}) {
        EXPECT_NE(controls.find(attribute), std::string::npos) << attribute << " missing in " << controls;
    }

    struct OsCase {
        const char* id;
        const char* what;
    };
    const OsCase kSupported[] = {
        {"{e2011457-1546-43c5-a5fe-008deee3d3f0}", "Vista"},     {"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", "7"},
        {"{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}", "8"},         {"{1f676c76-80e1-4239-95bb-83d0f6d0da78}", "8.1"},
        {"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", "10 and 11"},
    };
    for (const auto& os : kSupported) {
        // The tag around each GUID must itself be a supportedOS element, so the same GUID
        // appearing anywhere else does not count.
        EXPECT_NE(ElementAround(manifest, os.id).find("<supportedOS"), std::string::npos) << "Windows " << os.what;
    }
    const std::string level = ElementAround(manifest, "<requestedExecutionLevel");
    EXPECT_NE(level.find("level=\"asInvoker\""), std::string::npos) << level;
}

// The text between this exact start tag and the element's end tag; false
// when the start tag is not there.
bool TextInside(const std::string& xml, const std::string& startTag, const std::string& name, std::string* text) {
    // The start tag must match exactly, attributes and spacing included. The text runs to the
    // first end tag of that name after it. On a miss the function returns false and leaves *text
    // as it was.
    const size_t at = xml.find(startTag);
    if (at == std::string::npos) return false;
    const size_t from = at + startTag.size(), close = xml.find("</" + name + ">", from);
    if (close == std::string::npos) return false;
    *text = xml.substr(from, close - from);
    return true;
}

// Windows reads each setting only in its own namespace, and only inside
// windowsSettings inside an application element of asm.v3, the one
// namespace for it that Windows XP passes over.
TEST_P(ProgramResources, ManifestDeclaresPerMonitorDpiAwareness) {
    const std::string manifest = ResourceData(module, MAKEINTRESOURCEA(1), RT_MANIFEST);
    ASSERT_FALSE(manifest.empty()) << "no manifest (RT_MANIFEST 1) in " << path;
    std::string application, settings;
    ASSERT_TRUE(
        TextInside(manifest, "<application xmlns=\"urn:schemas-microsoft-com:asm.v3\">", "application", &application))
        << "no application element of asm.v3";
    // Searching only the application element's text keeps a windowsSettings element found
    // elsewhere from counting.
    ASSERT_TRUE(TextInside(application, "<windowsSettings>", "windowsSettings", &settings))
        << "no windowsSettings inside it";

    struct SettingCase {
        const char* name;
        const char* space;
        const char* value;
    };
    const SettingCase kSettings[] = {
        {"dpiAware", "http://schemas.microsoft.com/SMI/2005/WindowsSettings", "true/pm"},
        {"dpiAwareness", "http://schemas.microsoft.com/SMI/2016/WindowsSettings", "PerMonitorV2, PerMonitor"},
    };
    for (const auto& c : kSettings) {
        // The namespace is written as a default xmlns on the setting's own element, so a prefixed
        // form of the same setting does not match.
        const std::string startTag = std::string("<") + c.name + " xmlns=\"" + c.space + "\">";
        std::string value;
        EXPECT_TRUE(TextInside(settings, startTag, c.name, &value)) << startTag << " missing in windowsSettings";
        // The whole text between the tags is compared, so extra whitespace around the value fails
        // the check.
        EXPECT_EQ(value, c.value) << c.name;
    }
}

// The parameter value becomes the test name suffix, giving /test_program and /vellumar_exe.
INSTANTIATE_TEST_SUITE_P(Programs, ProgramResources, testing::Values("test_program", "vellumar_exe"),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

// The manifest takes effect: the running program's activation context sends
// comctl32.dll to the side-by-side common controls 6, and that is the file
// loaded. (Wine's copy reports version 5.81 from DllGetVersion whichever
// file it is, so the version is read from the assembly identity.)
TEST(RunningProgram, LoadsCommonControls6) {
    ACTCTX_SECTION_KEYED_DATA redirect = {};
    redirect.cbSize = sizeof redirect;
    // A null section GUID searches the active activation context. The RETURN_HACTCTX flag hands
    // back a referenced context handle, together with the roster index of the assembly that
    // supplies the redirection.
    ASSERT_TRUE(FindActCtxSectionStringA(FIND_ACTCTX_SECTION_KEY_RETURN_HACTCTX, nullptr,
                                         ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION, "comctl32.dll", &redirect))
        << "comctl32.dll is not redirected, error " << GetLastError();

    SIZE_T needed = 0;
    // Called with no buffer, this only reports the size needed, so its failure is expected and not
    // checked.
    QueryActCtxW(0, redirect.hActCtx, &redirect.ulAssemblyRosterIndex, AssemblyDetailedInformationInActivationContext,
                 nullptr, 0, &needed);
    std::vector<char> details(needed);
    const BOOL queried = QueryActCtxW(0, redirect.hActCtx, &redirect.ulAssemblyRosterIndex,
                                      AssemblyDetailedInformationInActivationContext, details.data(), needed, &needed);
    // The context is released before the assertion, so a failing ASSERT cannot return without
    // releasing it.
    ReleaseActCtx(redirect.hActCtx);
    ASSERT_TRUE(queried) << "error " << GetLastError();
    const auto* assembly = reinterpret_cast<const ACTIVATION_CONTEXT_ASSEMBLY_DETAILED_INFORMATION*>(details.data());
    // Both lengths are in bytes, which is why they are divided by sizeof(WCHAR); the strings are
    // not read up to a terminator.
    const std::wstring identity(assembly->lpAssemblyEncodedAssemblyIdentity,
                                assembly->ulEncodedAssemblyIdentityLength / sizeof(WCHAR));
    EXPECT_NE(identity.find(L"Microsoft.Windows.Common-Controls"), std::wstring::npos) << identity;
    EXPECT_NE(identity.find(L"version=\"6."), std::wstring::npos) << identity;

    HMODULE comctl = LoadLibraryA("comctl32.dll");
    ASSERT_NE(comctl, nullptr);
    wchar_t file[MAX_PATH] = {};
    GetModuleFileNameW(comctl, file, MAX_PATH);
    // This FreeLibrary drops the reference that LoadLibraryA took just above.
    FreeLibrary(comctl);
    std::wstring loaded(file),
        folder(assembly->lpAssemblyDirectoryName, assembly->ulAssemblyDirectoryNameLength / sizeof(WCHAR));
    // Both strings are lowercased, so a difference in letter case between the loaded path and the
    // assembly folder cannot fail the substring check.
    CharLowerW(loaded.data());
    CharLowerW(folder.data());
    EXPECT_FALSE(folder.empty());
    EXPECT_NE(loaded.find(folder), std::wstring::npos) << "loaded " << loaded << ", assembly folder " << folder;
}

}  // namespace
