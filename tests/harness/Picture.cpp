// Pictures of the program's window as the X server holds them: parsing ImageMagick's
// output, comparing, finding what the shipped shader draws, and saving PNG files that
// a failure message can point to.
#include "Picture.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace {

// Reads one unsigned decimal header field of a PPM, skipping white space and comments.
bool ReadPpmField(const std::string& bytes, size_t& at, int& value)
{
    while (at < bytes.size()) {
        if (bytes[at] == '#') {
            while (at < bytes.size() && bytes[at] != '\n')
                ++at;
        } else if (std::isspace(static_cast<unsigned char>(bytes[at]))) {
            ++at;
        } else {
            break;
        }
    }
    if (at >= bytes.size() || !std::isdigit(static_cast<unsigned char>(bytes[at])))
        return false;
    long parsed = 0;
    while (at < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[at])) && parsed < 100000)
        parsed = parsed * 10 + (bytes[at++] - '0');
    value = static_cast<int>(parsed);
    return true;
}

bool IsPureWhite(Rgb c)
{
    return c.r == 255 && c.g == 255 && c.b == 255;
}

uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0)
{
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xFFu] ^ (crc >> 8);
    return ~crc;
}

void PutBigEndian32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
{
    PutBigEndian32(out, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    PutBigEndian32(out, Crc32(typed.data(), typed.size()));
}

// A zlib stream of stored (uncompressed) deflate blocks: large files, no library needed.
std::vector<uint8_t> StoredZlib(const std::vector<uint8_t>& raw)
{
    std::vector<uint8_t> out = {0x78, 0x01};
    size_t at = 0;
    do {
        const size_t length = std::min<size_t>(65535, raw.size() - at);
        const bool last = at + length == raw.size();
        out.push_back(last ? 1 : 0);
        out.push_back(static_cast<uint8_t>(length & 0xFF));
        out.push_back(static_cast<uint8_t>(length >> 8));
        out.push_back(static_cast<uint8_t>(~length & 0xFF));
        out.push_back(static_cast<uint8_t>((~length >> 8) & 0xFF));
        out.insert(out.end(), raw.begin() + at, raw.begin() + at + length);
        at += length;
    } while (at < raw.size());
    uint32_t a = 1;
    uint32_t b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521u;
        b = (b + a) % 65521u;
    }
    PutBigEndian32(out, (b << 16) | a);
    return out;
}

}  // namespace

Rgb Picture::At(int x, int y) const
{
    const size_t at = (static_cast<size_t>(y) * width + x) * 3;
    return Rgb{rgb[at], rgb[at + 1], rgb[at + 2]};
}

bool operator==(const Picture& a, const Picture& b)
{
    return a.width == b.width && a.height == b.height && a.rgb == b.rgb;
}

Picture ParsePpm(const std::string& bytes)
{
    if (bytes.size() < 2 || bytes[0] != 'P' || bytes[1] != '6')
        return {};
    size_t at = 2;
    int width = 0;
    int height = 0;
    int maximum = 0;
    if (!ReadPpmField(bytes, at, width) || !ReadPpmField(bytes, at, height) ||
        !ReadPpmField(bytes, at, maximum) || maximum != 255 || at >= bytes.size())
        return {};
    ++at;  // the single white space character that ends the header
    const size_t size = static_cast<size_t>(width) * height * 3;
    if (width <= 0 || height <= 0 || bytes.size() - at != size)
        return {};
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.rgb.assign(bytes.begin() + at, bytes.end());
    return picture;
}

bool WritePng(const Picture& picture, const std::string& path)
{
    if (picture.Empty())
        return false;
    std::vector<uint8_t> raw;
    raw.reserve(static_cast<size_t>(picture.height) * (picture.width * 3 + 1));
    for (int y = 0; y < picture.height; ++y) {
        raw.push_back(0);  // no filter
        const auto row = picture.rgb.begin() + static_cast<size_t>(y) * picture.width * 3;
        raw.insert(raw.end(), row, row + picture.width * 3);
    }
    std::vector<uint8_t> header;
    PutBigEndian32(header, static_cast<uint32_t>(picture.width));
    PutBigEndian32(header, static_cast<uint32_t>(picture.height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter, no interlace

    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PutChunk(file, "IHDR", header);
    PutChunk(file, "IDAT", StoredZlib(raw));
    PutChunk(file, "IEND", {});

    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr)
        return false;
    const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    return std::fclose(out) == 0 && written;
}

long CountDifferingPixels(const Picture& a, const Picture& b)
{
    if (a.width != b.width || a.height != b.height)
        return -1;
    long count = 0;
    for (size_t at = 0; at < a.rgb.size(); at += 3) {
        if (a.rgb[at] != b.rgb[at] || a.rgb[at + 1] != b.rgb[at + 1] || a.rgb[at + 2] != b.rgb[at + 2])
            ++count;
    }
    return count;
}

double CoveredFraction(const Picture& picture)
{
    if (picture.Empty())
        return 0.0;
    long covered = 0;
    for (size_t at = 0; at < picture.rgb.size(); at += 3) {
        if (picture.rgb[at] != 0 || picture.rgb[at + 1] != 0 || picture.rgb[at + 2] != 0)
            ++covered;
    }
    return static_cast<double>(covered) / (static_cast<double>(picture.width) * picture.height);
}

bool ShowsParticles(const Picture& picture)
{
    return CoveredFraction(picture) >= 0.99;
}

bool ShowsMarkerAt(const Picture& picture, int x, int y)
{
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            const int px = x + dx;
            const int py = y + dy;
            if (px < 0 || py < 0 || px >= picture.width || py >= picture.height)
                return false;
            if (!IsPureWhite(picture.At(px, py)))
                return false;
        }
    }
    return true;
}

HotSpot FindHotPixels(const Picture& picture)
{
    HotSpot spot;
    double sumX = 0.0;
    double sumY = 0.0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const Rgb c = picture.At(x, y);
            if (c.r >= 180 && !IsPureWhite(c)) {
                ++spot.count;
                sumX += x;
                sumY += y;
            }
        }
    }
    if (spot.count > 0) {
        spot.x = sumX / spot.count;
        spot.y = sumY / spot.count;
    }
    return spot;
}
