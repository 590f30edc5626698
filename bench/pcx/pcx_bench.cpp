// Decoding speed of pexlet: writes 4000 x 3000 PCX files of the three layouts, and times
// GetPicture (memory input) on them through the native library, loaded like a host loads it.
//   pcx_bench write <folder>          writes pal16.pcx, pal256.pcx, rgb24.pcx
//   pcx_bench time <folder> <runs>    prints "<file> <median seconds> <best seconds>" for each

#include "pexlet.h"

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
// Every file written has this size, whatever its layout.
constexpr int Width = 4000;
constexpr int Height = 3000;

// Builds the 128-byte header with 16-bit fields stored low byte first: Width - 1 = 3999 = 0x0F9F
// is stored as 0x9F, 0x0F. The 48 bytes from offset 16 are filled with steps of 5.
Bytes header(int bitsPerPixel, int planes, int bytesPerLine) {
    Bytes h(128, 0);
    h[0] = 0x0A;
    h[1] = 5;
    h[2] = 1;
    h[3] = static_cast<std::uint8_t>(bitsPerPixel);
    auto put = [&h](int at, int v) {
        h[at] = static_cast<std::uint8_t>(v & 0xFF);
        h[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    put(8, Width - 1);
    put(10, Height - 1);
    put(12, 72);
    put(14, 72);
    for (int i = 0; i < 48; ++i)
        h[16 + i] = static_cast<std::uint8_t>(i * 5);
    h[65] = static_cast<std::uint8_t>(planes);
    put(66, bytesPerLine);
    put(68, 1);
    return h;
}

// Runs never cross a line, as PCX writers do it.
void encodeLine(const std::uint8_t *line, int length, Bytes &out) {
    int i = 0;
    while (i < length) {
        int run = 1;
        // Runs stop at 63 because the count byte keeps only six bits for the length.
        while (i + run < length && line[i + run] == line[i] && run < 63)
            ++run;
        // A lone byte of 0xC0 or more would be read as a count, so it gets a count of one: 0xC5
        // alone becomes 0xC1 0xC5, and five 0x10 bytes become 0xC5 0x10.
        if (run > 1 || line[i] >= 0xC0)
            out.push_back(static_cast<std::uint8_t>(0xC0 + run));
        out.push_back(line[i]);
        i += run;
    }
}

// A photo-like picture: smooth gradients with grain everywhere (few runs for RLE to find),
// and some flat areas as in a scanned illustration.
std::uint8_t sample(int x, int y, int channel, std::mt19937 &random) {
    // Tiles of 500 pixels where (x/500 + y/500) % 4 is 0 are flat, at 40, 100 or 160 for channels
    // 0, 1 and 2.
    if ((x / 500 + y / 500) % 4 == 0)
        return static_cast<std::uint8_t>(40 + channel * 60);
    const int base = (x / 16 + y / 12 + channel * 85) & 0xFF;
    // Adds 0 to 6 of grain; the mask wraps values past 255.
    return static_cast<std::uint8_t>((base + static_cast<int>(random() % 7)) & 0xFF);
}

bool writeFile(const std::string &path, const Bytes &bytes) {
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose runs even after a short write, and either failure returns false.
    return std::fclose(f) == 0 && ok;
}

bool writeAll(const std::string &folder) {
    std::mt19937 random(7);
    // 16 colours: four 1-bit planes, 500 bytes a plane line.
    Bytes f16 = header(1, 4, Width / 8);
    for (int y = 0; y < Height; ++y) {
        for (int p = 0; p < 4; ++p) {
            std::uint8_t plane[Width / 8];
            for (int j = 0; j < Width / 8; ++j) {
                std::uint8_t b = 0;
                for (int k = 0; k < 8; ++k)
                    b = static_cast<std::uint8_t>(
                        (b << 1) | ((sample(8 * j + k, y, 0, random) >> (4 + p)) & 1));
                plane[j] = b;
            }
            // Each plane's line is encoded on its own, planes 0 to 3 in turn for each row.
            encodeLine(plane, Width / 8, f16);
        }
    }
    // 256 colours with the palette trailer.
    Bytes f256 = header(8, 1, Width);
    std::vector<std::uint8_t> line(Width);
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x)
            line[x] = sample(x, y, 0, random);
        encodeLine(line.data(), Width, f256);
    }
    // The palette follows the image data: a 0x0C marker, then 256 three-byte entries.
    f256.push_back(0x0C);
    for (int k = 0; k < 256; ++k) {
        f256.push_back(static_cast<std::uint8_t>(k));
        f256.push_back(static_cast<std::uint8_t>(255 - k));
        f256.push_back(static_cast<std::uint8_t>(k / 2));
    }
    // True colour: red, green and blue planes.
    Bytes f24 = header(8, 3, Width);
    for (int y = 0; y < Height; ++y) {
        for (int c = 0; c < 3; ++c) {
            for (int x = 0; x < Width; ++x)
                line[x] = sample(x, y, c, random);
            encodeLine(line.data(), Width, f24);
        }
    }
    // The && stops at the first failed write, so the later files are then not written.
    return writeFile(folder + "/pal16.pcx", f16) && writeFile(folder + "/pal256.pcx", f256) &&
           writeFile(folder + "/rgb24.pcx", f24);
}

Bytes readFile(const std::string &path) {
    Bytes bytes;
    if (std::FILE *f = std::fopen(path.c_str(), "rb")) {
        std::fseek(f, 0, SEEK_END);
        bytes.resize(static_cast<std::size_t>(std::ftell(f)));
        std::fseek(f, 0, SEEK_SET);
        // A short read returns an empty buffer rather than a partial one.
        if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size())
            bytes.clear();
        std::fclose(f);
    }
    return bytes;
}

int timeAll(const std::string &folder, int runs) {
    // RTLD_NOW resolves every symbol while loading, so missing symbols fail here and not during
    // timing.
    void *library = dlopen(PEXLET_NATIVE_PATH, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    auto getPicture = reinterpret_cast<pexlet::GetPictureFn>(dlsym(library, "GetPicture"));
    // The buffers that GetPicture returns are freed with the library's own LocalFree.
    auto localFree = reinterpret_cast<void *(*)(void *)>(dlsym(library, "LocalFree"));
    if (!getPicture || !localFree)
        return 1;
    for (const char *name : {"pal16.pcx", "pal256.pcx", "rgb24.pcx"}) {
        const Bytes file = readFile(folder + "/" + name);
        std::vector<double> seconds;
        for (int i = 0; i < runs; ++i) {
            void *info = nullptr;
            void *bits = nullptr;
            const auto start = std::chrono::steady_clock::now();
            // Only the decode is timed, because the file was read into memory before the clock
            // starts.
            const int r = getPicture(reinterpret_cast<const char *>(file.data()),
                                     static_cast<pexlet::LengthArg>(file.size()), 1, &info, &bits,
                                     nullptr, 0);
            const auto stop = std::chrono::steady_clock::now();
            if (r != 0) {
                std::fprintf(stderr, "%s: GetPicture returned %d\n", name, r);
                return 1;
            }
            // The frees run after the clock stops, so they are not counted.
            localFree(info);
            localFree(bits);
            seconds.push_back(std::chrono::duration<double>(stop - start).count());
        }
        std::sort(seconds.begin(), seconds.end());
        // Takes the middle element, or the upper middle for an even count: 7 runs print the 4th
        // fastest as the median.
        std::printf("%s %.6f %.6f\n", name, seconds[seconds.size() / 2], seconds.front());
    }
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    if (argc >= 3 && std::strcmp(argv[1], "write") == 0)
        return writeAll(argv[2]) ? 0 : 1;
    if (argc >= 3 && std::strcmp(argv[1], "time") == 0)
        return timeAll(argv[2], argc >= 4 ? std::max(1, std::atoi(argv[3])) : 7);
    std::fprintf(stderr, "usage: pcx_bench write <folder> | time <folder> [runs]\n");
    return 64;
}
