// Pictures of the program's window: parsing the PPM that grim writes, comparing,
// finding what the shipped shader draws, and saving PNG files that a failure message
// can point to.
#include "Picture.h"

#include "Expectations.h"

#include <png.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

// Reads one unsigned decimal header field of a PPM, skipping white space and comments.
bool ReadPpmField(const std::string& bytes, size_t& at, int& value)
{
    // Comments and white space may alternate, so the loop runs until neither is left. The inner
    // loop stops on the newline that ends a comment, and the next turn skips it as white space.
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
    // No further digit is taken once the value has reached 100000, so the result is at most 999999
    // and fits an int however long the run of digits is.
    while (at < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[at])) && parsed < 100000)
        parsed = parsed * 10 + (bytes[at++] - '0');
    value = static_cast<int>(parsed);
    return true;
}

bool IsPureWhite(Rgb c)
{
    return c.r == 255 && c.g == 255 && c.b == 255;
}

}  // namespace

Rgb Picture::At(int x, int y) const
{
    // Widened to size_t before multiplying, so a large picture cannot overflow int. With a width
    // of 4, pixel (1, 2) starts at byte (2 * 4 + 1) * 3 = 27. Nothing is checked here: callers
    // must keep x and y inside the picture.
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
    // The fields are read in header order, each call moving at past its digits. The last test
    // makes sure that a byte follows the header before it is stepped over.
    if (!ReadPpmField(bytes, at, width) || !ReadPpmField(bytes, at, height) ||
        !ReadPpmField(bytes, at, maximum) || maximum != 255 || at >= bytes.size())
        return {};
    ++at;  // the single white space character that ends the header
    const size_t size = static_cast<size_t>(width) * height * 3;
    // The pixel data must fill the rest exactly: a 2 x 2 picture needs 12 bytes, and both a
    // truncated file and one with trailing bytes give an empty picture.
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
    png_image image;
    // libpng's simplified API needs the fields that are not set below to be zero.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGB;
    const bool written =
        png_image_write_to_file(&image, path.c_str(), 0, picture.rgb.data(), picture.width * 3, nullptr) != 0;
    png_image_free(&image);
    return written;
}

long CountDifferingPixels(const Picture& a, const Picture& b, int levels)
{
    // Beyond this point both buffers are indexed with the same offset, which relies on equal
    // sizes.
    if (a.width != b.width || a.height != b.height)
        return -1;
    // The difference is taken as int, so it may be negative before abs. With levels 2, values 3
    // and 5 count as equal, 3 and 6 as apart.
    const auto apart = [levels](uint8_t p, uint8_t q) { return std::abs(int{p} - int{q}) > levels; };
    long count = 0;
    for (size_t at = 0; at < a.rgb.size(); at += 3) {
        if (apart(a.rgb[at], b.rgb[at]) || apart(a.rgb[at + 1], b.rgb[at + 1]) || apart(a.rgb[at + 2], b.rgb[at + 2]))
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

double ShareOfColour(const Picture& picture, Rgb colour)
{
    if (picture.Empty())
        return 0.0;
    long same = 0;
    for (size_t at = 0; at < picture.rgb.size(); at += 3)
        same += picture.rgb[at] == colour.r && picture.rgb[at + 1] == colour.g && picture.rgb[at + 2] == colour.b;
    return static_cast<double>(same) / (static_cast<double>(picture.width) * picture.height);
}

bool ShowsParticles(const Picture& picture)
{
    return CoveredFraction(picture) >= kParticlesCoverAtLeast;
}

bool ShowsMarkerAt(const Picture& picture, int x, int y)
{
    // A side of 5 gives a reach of 2, so offsets -2 to 2 are checked.
    const int reach = kMarkerCheckedSide / 2;
    for (int dy = -reach; dy <= reach; ++dy) {
        for (int dx = -reach; dx <= reach; ++dx) {
            const int px = x + dx;
            const int py = y + dy;
            // A square that sticks out of the picture counts as no marker; this also keeps At
            // within its buffer.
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
            if (c.r >= kHotRedAtLeast && !IsPureWhite(c)) {
                ++spot.count;
                sumX += x;
                sumY += y;
            }
        }
    }
    // Without hot pixels the centroid stays at 0, 0, so count tells whether it means anything.
    if (spot.count > 0) {
        spot.x = sumX / spot.count;
        spot.y = sumY / spot.count;
    }
    return spot;
}
