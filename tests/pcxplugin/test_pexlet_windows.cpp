// The real Windows builds of the plug-in: pexlet.spi and pexlet.sph checked as files with
// mingw's objdump, and pexlet.sph run as a DLL under wine64 by our Windows host program,
// whose report must match the native library's.

#include "fixtures.h"
#include "nativeplugin.h"
#include "pexletversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

std::string run(const std::string &command) {
    std::string out;
    if (std::FILE *pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The bytes of a section from objdump's hex dump (" addr hhhhhhhh hhhhhhhh ...  text").
std::string sectionBytes(const std::string &objdump, const std::string &file,
                         const std::string &section) {
    const std::string dump = run(objdump + " -s -j " + section + " " + file);
    std::string bytes;
    std::istringstream lines(dump);
    std::string line;
    static const std::regex row(R"(^ ([0-9a-f]+) )");
    while (std::getline(lines, line)) {
        std::smatch m;
        if (!std::regex_search(line, m, row))
            continue;
        // Four groups of eight hex digits take 35 columns (blank-padded on a short last
        // row); the ASCII column follows.
        const std::string hexPart = line.substr(static_cast<std::size_t>(m.length(0)), 35);
        std::string digits;
        for (char c : hexPart)
            if (c != ' ')
                digits += c;
        for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
            bytes += static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16));
    }
    return bytes;
}

std::string utf16(const std::string &ascii) {
    std::string out;
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    out += std::string(2, '\0');
    return out;
}

// The value stored under a key of the version resource's string table, or "" when absent.
bool hasStringValue(const std::string &rsrc, const std::string &key, const std::string &value) {
    std::size_t at = rsrc.find(utf16(key));
    while (at != std::string::npos) {
        std::size_t pos = at + utf16(key).size();
        if (rsrc.compare(pos, 2, std::string(2, '\0')) == 0)
            pos += 2; // padding to a 32-bit boundary
        if (rsrc.compare(pos, utf16(value).size(), utf16(value)) == 0)
            return true;
        at = rsrc.find(utf16(key), at + 1);
    }
    return false;
}

std::uint32_t u32(const std::string &s, std::size_t at) {
    return static_cast<std::uint8_t>(s[at]) | (static_cast<std::uint8_t>(s[at + 1]) << 8) |
           (static_cast<std::uint8_t>(s[at + 2]) << 16) |
           (static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[at + 3])) << 24);
}

struct DllCase {
    const char *name;
    const char *file;
    const char *objdump;
    const char *format;
    const char *magic; // the optional header's kind
};

class WindowsDllTest : public testing::TestWithParam<DllCase> {};

TEST_P(WindowsDllTest, IsADllWithExactlyTheFourExportsAndOnlySystemImports) {
    const DllCase &c = GetParam();
    const std::string headers = run(std::string(c.objdump) + " -p " + c.file);
    ASSERT_NE(headers.find(std::string("file format ") + c.format), std::string::npos) << headers;

    std::smatch m;
    ASSERT_TRUE(std::regex_search(headers, m, std::regex(R"(\nMagic\s+\S+\s+(\S+))")));
    EXPECT_EQ(m[1].str(), c.magic);
    ASSERT_TRUE(std::regex_search(headers, m, std::regex(R"(\nCharacteristics 0x([0-9a-f]+))")));
    EXPECT_TRUE(std::stoul(m[1].str(), nullptr, 16) & 0x2000) << "not flagged as a DLL";

    // Export names: the lines "[   n] Name" after the name pointer table heading.
    std::set<std::string> exports;
    const std::size_t table = headers.find("[Ordinal/Name Pointer] Table");
    ASSERT_NE(table, std::string::npos) << headers;
    std::istringstream lines(headers.substr(table));
    std::string line;
    std::getline(lines, line);
    static const std::regex exportLine(R"(^\s+\[\s*\d+\] (\S+)\s*$)");
    while (std::getline(lines, line) && std::regex_match(line, m, exportLine))
        exports.insert(m[1].str());
    EXPECT_EQ(exports, (std::set<std::string>{"GetPicture", "GetPictureInfo", "GetPluginInfo",
                                              "IsSupported"}));

    const std::set<std::string> system = {"kernel32.dll", "user32.dll",   "version.dll",
                                          "msvcrt.dll",   "advapi32.dll", "ntdll.dll",
                                          "gdi32.dll",    "shell32.dll"};
    std::set<std::string> imports;
    static const std::regex importLine(R"(DLL Name: (\S+))");
    for (auto it = std::sregex_iterator(headers.begin(), headers.end(), importLine);
         it != std::sregex_iterator(); ++it)
        imports.insert(lower((*it)[1].str()));
    EXPECT_FALSE(imports.empty());
    for (const std::string &dll : imports)
        EXPECT_TRUE(system.count(dll)) << "imports from " << dll;
}

TEST_P(WindowsDllTest, CarriesTheVersionResource) {
    const DllCase &c = GetParam();
    const std::string rsrc = sectionBytes(c.objdump, c.file, ".rsrc");
    ASSERT_FALSE(rsrc.empty());
    const std::size_t fixed = rsrc.find(std::string("\xBD\x04\xEF\xFE", 4));
    ASSERT_NE(fixed, std::string::npos) << "no VS_FIXEDFILEINFO";
    EXPECT_EQ(u32(rsrc, fixed + 8), 0x00010000u);  // file version 1.0
    EXPECT_EQ(u32(rsrc, fixed + 12), 0x00000019u); // .0.25
    EXPECT_EQ(u32(rsrc, fixed + 16), 0x00010000u); // product version 1.0
    EXPECT_EQ(u32(rsrc, fixed + 20), 0x00000019u); // .0.25
    EXPECT_TRUE(hasStringValue(rsrc, "FileDescription", "PCX Import Plugin for Susie"));
    EXPECT_TRUE(hasStringValue(rsrc, "FileVersion", "1.0.0.25"));
    EXPECT_TRUE(hasStringValue(rsrc, "InternalName", "pexlet"));
    EXPECT_TRUE(hasStringValue(rsrc, "OriginalFilename", "pexlet.spi"));
    EXPECT_TRUE(hasStringValue(rsrc, "ProductVersion", "1.0.0.0"));
    EXPECT_TRUE(hasStringValue(rsrc, "LegalCopyright", PEXLET_NOTICE));
}

INSTANTIATE_TEST_SUITE_P(
    Builds, WindowsDllTest,
    testing::Values(DllCase{"Spi32", PEXLET_SPI_PATH, PEXLET_OBJDUMP32, "pei-i386", "(PE32)"},
                    DllCase{"Sph64", PEXLET_SPH_PATH, PEXLET_OBJDUMP64, "pei-x86-64", "(PE32+)"}),
    [](const testing::TestParamInfo<DllCase> &paramInfo) {
        return std::string(paramInfo.param.name);
    });

std::string windowsPath(const std::string &unixPath) {
    std::string p = "Z:" + unixPath;
    std::replace(p.begin(), p.end(), '/', '\\');
    return p;
}

std::string quoted(const std::string &s) {
    return "'" + s + "'";
}

// Runs our Windows host program on a plug-in under wine64 (in a prefix of our own inside the
// build tree; its first start creates it, which takes some seconds).
std::string runUnderWine(const std::string &plugin, const std::string &folder,
                         const std::vector<std::string> &names) {
    setenv("WINEPREFIX", PEXLET_WINEPREFIX, 1);
    setenv("WINEDEBUG", "-all", 1);
    setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
    unsetenv("DISPLAY");
    std::string command = quoted(PEXLET_WINE64) + " " + quoted(PEXLET_HOST_EXE) + " " +
                          quoted(windowsPath(plugin)) + " " + quoted(windowsPath(folder) + "\\");
    for (const std::string &name : names)
        command += " " + name;
    return run(command + " 2>/dev/null");
}

// The 64-bit DLL under wine64, loaded with LoadLibraryA by our host program, gives exactly
// the answers of the native library to the same scripted calls on the same files.
TEST(WineTest, SphUnderWineAnswersLikeTheNativeLibrary) {
    const std::string wine = PEXLET_WINE64;
    if (wine.empty())
        GTEST_SKIP() << "wine64 is not installed";
    pcxtest::NativePlugin native(PEXLET_NATIVE_PATH);
    ASSERT_EQ(native.error, "");
    pcxtest::TempFolder folder;
    const std::vector<std::string> names = pcxtest::writeFixtures(folder);
    const std::string expected = pexlethost::report(native.plugin, folder.path() + "/", names);

    const std::string actual = runUnderWine(PEXLET_SPH_PATH, folder.path(), names);
    EXPECT_EQ(actual, expected);
    EXPECT_NE(actual.find("GetPluginInfo(1, 512) = "), std::string::npos);
}

// Without a readable version resource the title is empty: info number 1 copies an empty
// text and answers 0; everything else works as before.
TEST(WineTest, TitleIsEmptyWithoutAVersionResource) {
    if (std::string(PEXLET_WINE64).empty())
        GTEST_SKIP() << "wine64 is not installed";
    pcxtest::TempFolder folder;
    const std::vector<std::string> names = pcxtest::writeFixtures(folder);
    const std::string actual = runUnderWine(PEXLET_BARE_SPH_PATH, folder.path(), {"rgb24.pcx"});
    EXPECT_NE(actual.find("GetPluginInfo(1, 512) = 0 \"\"\n"), std::string::npos) << actual;
    EXPECT_NE(actual.find("GetPluginInfo(1, 1) = 0 \"\"\n"), std::string::npos) << actual;
    EXPECT_NE(actual.find("GetPluginInfo(0, 5) = 4 \"00IN\"\n"), std::string::npos) << actual;
    EXPECT_NE(actual.find("GetPictureInfo(memory, 0x1) = 0 left=0 top=0 width=16 height=4"),
              std::string::npos)
        << actual;
}

} // namespace
