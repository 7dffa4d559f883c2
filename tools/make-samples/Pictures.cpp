/*
 * Draws each picture as a pure function of position and size, in integer arithmetic, so that the
 * same arguments give the same sample on any host. pictureSample picks the drawing function and
 * fits its result to 0..maxValue; sceneSamples does the same for three channels at once.
 * pictureColours supplies the matching colour maps, whose entries are indexed by the values the
 * single-channel drawings return, so indices and colours must be changed together.
 */
#include "Pictures.h"

#include <algorithm>
#include <cstdint>

namespace samples {

namespace {

using i64 = std::int64_t;

std::uint8_t u8(i64 v) { return static_cast<std::uint8_t>(std::clamp<i64>(v, 0, 255)); }

bool inCircle(i64 x, i64 y, i64 cx, i64 cy, i64 r) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; }

// Blue sky over green fields with a red sun: each band shows on its own.
Rgb scene(i64 w, i64 h, i64 x, i64 y) {
    // The sun is tested before sky and field, so it covers them. For a height of 100 the horizon
    // is row 60; row 30 then has t = 50 and the sky colour 80, 120, 210.
    const i64 horizon = h * 3 / 5;
    const i64 side = std::min(w, h);
    if (inCircle(x, y, w * 3 / 4, h / 4, std::max<i64>(side / 8, 1))) return Rgb{230, 40, 30};
    if (y < horizon) {
        const i64 t = horizon > 0 ? y * 100 / horizon : 0;  // 0 at the top, 100 at the horizon
        return Rgb{u8(30 + t), u8(70 + t), u8(220 - t / 5)};
    }
    const i64 depth = h - horizon > 0 ? (y - horizon) * 100 / (h - horizon) : 0;
    // Diagonal stripes, a sixteenth of the shorter side wide; the minimum of 1 avoids a division
    // by zero on tiny images.
    const bool furrow = ((x + y) / std::max<i64>(side / 16, 1)) % 2 == 0;
    return Rgb{u8(30 + depth / 4), u8(110 + depth - (furrow ? 25 : 0)), u8(40)};
}

// Two round hills rising out of the sea, as a level 0..1 of maxValue.
std::uint32_t terrain(i64 w, i64 h, i64 x, i64 y, std::uint32_t maxValue) {
    struct Hill { i64 cx, cy, r; };
    const i64 side = std::max<i64>(std::min(w, h), 1);
    const Hill hills[] = {{w / 3, h / 2, side * 2 / 5}, {w * 3 / 4, h / 3, side / 4}};
    i64 best = 0;  // in parts of 1,000,000
    for (const Hill& hill : hills) {
        // A radius that rounds down to 0 still gets r2 = 1, which keeps the division valid and
        // leaves the hill one pixel.
        const i64 r2 = std::max<i64>(hill.r * hill.r, 1);
        const i64 d2 = (x - hill.cx) * (x - hill.cx) + (y - hill.cy) * (y - hill.cy);
        // The level falls with the squared distance, from 1000000 at the centre to 0 at the rim,
        // and the higher hill wins where they overlap. At 100 x 100 the first hill is centred on
        // 33, 50 with radius 40; at 53, 50 the level is 1000000 - 400 * 1000000 / 1600 = 750000,
        // or 191 for a maxValue of 255.
        if (d2 < r2) best = std::max(best, 1000000 - d2 * 1000000 / r2);
    }
    // The product reaches about 4.3e15 for 32-bit samples, hence the 64-bit type.
    return static_cast<std::uint32_t>(best * static_cast<i64>(maxValue) / 1000000);
}

// A checkered frame around a red square, a yellow disc and a green triangle.
std::uint32_t shapes(i64 w, i64 h, i64 x, i64 y) {
    // Returns indices 0 to 5, which pictureColours gives their colours. The first shape that
    // matches wins, and the frame comes first.
    const i64 side = std::max<i64>(std::min(w, h), 1);
    const i64 frame = std::max<i64>(side / 16, 1);
    if (x < frame || y < frame || x >= w - frame || y >= h - frame) return ((x / frame + y / frame) % 2) ? 4 : 5;
    if (x >= w / 10 && x < w * 3 / 10 && y >= h / 3 && y < h * 2 / 3) return 1;
    if (inCircle(x, y, w / 2, h / 2, side / 5)) return 2;
    const i64 top = h / 4, bottom = h * 3 / 4, apex = w * 8 / 10, half = w / 10;
    if (y >= top && y < bottom && bottom > top) {
        // Half the triangle's width at this row, growing from 0 at the top. At 100 x 100, row 50
        // gives 25 * 10 / 50 = 5, so columns 75 to 85 are filled.
        const i64 spread = (y - top) * half / (bottom - top);
        if (x >= apex - spread && x <= apex + spread) return 3;
    }
    return 0;
}

// A horizontal ramp, reversed in the middle third of the rows.
std::uint32_t ramp(i64 w, i64 h, i64 x, i64 y, std::uint32_t maxValue) {
    // Dividing by w - 1 lets the last column reach maxValue exactly: a width of 5 and a maximum of
    // 255 give 0, 63, 127, 191, 255. A single column has no slope and takes 0.
    const i64 v = w > 1 ? x * static_cast<i64>(maxValue) / (w - 1) : 0;
    const bool reversed = y >= h / 3 && y < h * 2 / 3;
    return static_cast<std::uint32_t>(reversed ? static_cast<i64>(maxValue) - v : v);
}

// One vertical bar per index value, in reverse order in the lower half.
std::uint32_t bars(i64 w, i64 h, i64 x, i64 y, std::uint32_t maxValue) {
    const i64 count = static_cast<i64>(maxValue) + 1;
    // As x < w, the index stays below count. With 16 values over 100 columns, column 50 is index 8
    // above and 7 below. An image narrower than count skips some values.
    const i64 index = w > 0 ? x * count / w : 0;
    return static_cast<std::uint32_t>(y >= h / 2 ? count - 1 - index : index);
}

// Expects 0 <= i < steps. Each segment moves one channel while the other two hold still, and
// starts at the colour the previous one runs towards, so the circle has no jumps.
Rgb hueWheel(int i, int steps) {
    // Six segments round the colour circle, bright and well apart.
    const int seg = (i * 6) / steps;
    // The position within the segment, 0 to 254. For i = 4 of 16 steps, seg is 1 and pos is 382 %
    // 255 = 127, giving 128, 255, 0.
    const int pos = (i * 6 * 255 / steps) % 255;
    const auto up = static_cast<std::uint8_t>(pos), down = static_cast<std::uint8_t>(255 - pos);
    switch (seg % 6) {
    case 0: return Rgb{255, up, 0};
    case 1: return Rgb{down, 255, 0};
    case 2: return Rgb{0, 255, up};
    case 3: return Rgb{0, down, 255};
    case 4: return Rgb{up, 0, 255};
    default: return Rgb{255, 0, down};
    }
}

} // namespace

std::uint32_t pictureSample(Picture picture, int width, int height, std::uint32_t maxValue, int x, int y,
                            int channel) {
    const i64 w = width, h = height, px = x, py = y;
    switch (picture) {
    case Picture::scene: {
        const Rgb c = scene(w, h, px, py);
        const std::uint32_t v = channel == 0 ? c.r : channel == 1 ? c.g : c.b;
        // 64 bits are needed, as 255 times a 32-bit maximum overflows 32.
        return static_cast<std::uint32_t>(static_cast<std::uint64_t>(v) * maxValue / 255);
    }
    case Picture::terrain: return terrain(w, h, px, py, maxValue);
    case Picture::shapes:
        // Indices wrap when the samples are too narrow for six of them: with a maxValue of 3,
        // index 5 becomes 1. The sum is made in 64 bits because a 32-bit maximum plus 1 would wrap
        // to 0, a division by zero.
        return static_cast<std::uint32_t>(static_cast<std::uint64_t>(shapes(w, h, px, py)) %
                                          (static_cast<std::uint64_t>(maxValue) + 1));
    case Picture::ramp: return ramp(w, h, px, py, maxValue);
    case Picture::bars: return bars(w, h, px, py, maxValue);
    }
    return 0;
}

// Must scale exactly as pictureSample does: rows delivered for the scene come from here, while the
// expected PNM asks for one channel at a time.
void sceneSamples(int width, int height, std::uint32_t maxValue, int x, int y, std::uint32_t (&rgb)[3]) {
    const Rgb c = scene(width, height, x, y);
    const std::uint8_t v[3] = {c.r, c.g, c.b};
    for (int k = 0; k < 3; ++k) {
        rgb[k] = static_cast<std::uint32_t>(static_cast<std::uint64_t>(v[k]) * maxValue / 255);
    }
}

Palette pictureColours(Picture picture) {
    // Starts as a grey ramp, so entries that the switch leaves alone stay grey, such as 16 to 255
    // for bars.
    Palette p{};
    for (int i = 0; i < 256; ++i) {
        const auto v = static_cast<std::uint8_t>(i);
        p[static_cast<std::size_t>(i)] = Rgb{v, v, v};
    }
    switch (picture) {
    case Picture::terrain:
        // Deep to shallow sea, lowland green, upland brown, snow.
        for (int i = 0; i < 256; ++i) {
            // Four ranges of 64 entries with deliberate steps between them: entry 63 is 41, 166,
            // 246 and entry 64 is 40, 150, 60.
            Rgb c;
            if (i < 64) c = Rgb{u8(10 + i / 2), u8(40 + i * 2), u8(120 + i * 2)};
            else if (i < 128) c = Rgb{u8(40 + (i - 64)), u8(150 + (i - 64)), u8(60)};
            else if (i < 192) c = Rgb{u8(150 + (i - 128)), u8(130 - (i - 128)), u8(50)};
            else c = Rgb{u8(180 + (i - 192)), u8(160 + (i - 192) * 3 / 2), u8(150 + (i - 192) * 3 / 2)};
            p[static_cast<std::size_t>(i)] = c;
        }
        break;
    case Picture::shapes:
        p[0] = Rgb{20, 30, 80};
        p[1] = Rgb{220, 40, 40};
        p[2] = Rgb{240, 220, 40};
        p[3] = Rgb{40, 180, 70};
        p[4] = Rgb{250, 250, 250};
        p[5] = Rgb{10, 10, 10};
        // shapes never returns an index above 5; these only fill the map.
        for (int i = 6; i < 256; ++i) p[static_cast<std::size_t>(i)] = Rgb{u8(i), u8(255 - i), 128};
        break;
    case Picture::bars:
        for (int i = 0; i < 16; ++i) p[static_cast<std::size_t>(i)] = hueWheel(i, 16);
        break;
    case Picture::scene:
    case Picture::ramp:
        for (int i = 0; i < 256; ++i) p[static_cast<std::size_t>(i)] = hueWheel(i, 256);
        break;
    }
    return p;
}

} // namespace samples
