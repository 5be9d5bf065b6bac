#include "resample.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <numbers>

#include "heap_buffer.h"

namespace tessmora::pixels {

namespace {

// One pixel's four channels; the SIMD build computes each as one 128-bit vector, the plain build channel by channel.
typedef float Float4 __attribute__((vector_size(16)));
typedef uint8_t Byte4 __attribute__((vector_size(4)));

constexpr double kLobes = 3.0;

double lanczos3(double x) {
    x = std::fabs(x);
    if (x < 1e-9) return 1.0;
    if (x >= kLobes) return 0.0;
    const double px = std::numbers::pi * x;
    return kLobes * std::sin(px) * std::sin(px / kLobes) / (px * px);
}

// Along one axis of `sourceLength` pixels reduced to `targetLength`: for each target pixel the first source pixel it
// draws on, how many it draws on, and their weights (summing to one, each spread over a pixel's four channels),
// `taps` apart. The kernel is widened by the reduction so that it cuts off above the new grid's Nyquist frequency;
// near the edges it is cut and weighed anew.
struct AxisFilter {
    int taps = 0;
    HeapBuffer<int> first;
    HeapBuffer<int> count;
    HeapBuffer<Float4> weights;

    bool build(int sourceLength, int targetLength) {
        const double scale = static_cast<double>(sourceLength) / targetLength;
        const double support = kLobes * scale;
        taps = static_cast<int>(std::ceil(2.0 * support)) + 1;
        if (!first.allocate(targetLength) || !count.allocate(targetLength) ||
            !weights.allocate(static_cast<size_t>(targetLength) * taps)) {
            return false;
        }
        for (int i = 0; i < targetLength; ++i) {
            const double centre = (i + 0.5) * scale;
            const int start = std::max(0, static_cast<int>(centre - support + 0.5));
            const int stop = std::min(sourceLength, static_cast<int>(centre + support + 0.5));
            const int n = std::min(taps, stop - start);
            Float4* w = &weights[static_cast<size_t>(i) * taps];
            double sum = 0.0;
            for (int k = 0; k < n; ++k) sum += lanczos3((start + k + 0.5 - centre) / scale);
            for (int k = 0; k < n; ++k) {
                const auto weight =
                    static_cast<float>(sum != 0.0 ? lanczos3((start + k + 0.5 - centre) / scale) / sum : 1.0 / n);
                w[k] = Float4{weight, weight, weight, weight};
            }
            first[i] = start;
            count[i] = n;
        }
        return true;
    }

    const Float4* weightsOf(int i) const { return &weights[static_cast<size_t>(i) * taps]; }
};

// A source row as premultiplied floats, where colour that is weighed by its own coverage cannot bleed out of
// transparent pixels (an opaque pixel's coverage is exactly 1).
void loadRow(const uint8_t* rgba, int width, Float4* out) {
    for (int x = 0; x < width; ++x) {
        Byte4 bytes;
        std::memcpy(&bytes, rgba + static_cast<size_t>(x) * 4, sizeof bytes);
        const Float4 v = __builtin_convertvector(bytes, Float4);
        Float4 coverage = __builtin_shufflevector(v, v, 3, 3, 3, 3) * (1.0f / 255.0f);
        coverage[3] = 1.0f;
        out[x] = v * coverage;
    }
}

// `out` := the weighted sum of `n` rows, four pixels at a time kept in registers across the rows.
void sumRows(const Float4* const* rows, const Float4* weights, int n, int width, Float4* out) {
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        Float4 a0{}, a1{}, a2{}, a3{};
        for (int k = 0; k < n; ++k) {
            const Float4* r = rows[k] + x;
            const Float4 w = weights[k];
            a0 += r[0] * w;
            a1 += r[1] * w;
            a2 += r[2] * w;
            a3 += r[3] * w;
        }
        out[x] = a0;
        out[x + 1] = a1;
        out[x + 2] = a2;
        out[x + 3] = a3;
    }
    for (; x < width; ++x) {
        Float4 a{};
        for (int k = 0; k < n; ++k) a += rows[k][x] * weights[k];
        out[x] = a;
    }
}

void filterAcross(const Float4* line, const AxisFilter& filter, int targetWidth, Float4* out) {
    for (int x = 0; x < targetWidth; ++x) {
        const Float4* w = filter.weightsOf(x);
        const Float4* source = line + filter.first[x];
        const int n = filter.count[x];
        Float4 even{}, odd{};
        int k = 0;
        for (; k + 2 <= n; k += 2) {
            even += source[k] * w[k];
            odd += source[k + 1] * w[k + 1];
        }
        if (k < n) even += source[k] * w[k];
        out[x] = even + odd;
    }
}

uint8_t toByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f); }

// Rounded to whole levels within 0 to 255.
Byte4 toBytes(Float4 v) {
    const Float4 low{}, high{255.0f, 255.0f, 255.0f, 255.0f};
    v = v < low ? low : v;
    v = v > high ? high : v;
    return __builtin_convertvector(v + 0.5f, Byte4);
}

// Where the filter's coverage rounds to full, the pixel is opaque: its colour needs no division, which keeps an
// opaque image's pixels free of the rounding a division would add.
constexpr float kOpaque = 254.5f;

void storeRow(const Float4* row, int width, bool whiteMatte, uint8_t* out) {
    for (int x = 0; x < width; ++x) {
        Float4 v = row[x];
        uint8_t* p = out + static_cast<size_t>(x) * 4;
        const float alpha = std::clamp(v[3], 0.0f, 255.0f);
        if (whiteMatte || alpha >= kOpaque) {
            // Over white, premultiplied colour gains what the pixel does not cover: what source-over drawing onto a
            // white canvas gives.
            if (whiteMatte) v += 255.0f - alpha;
            v[3] = 255.0f;
        } else if (toByte(alpha) == 0) {
            v = Float4{};
        } else {
            v *= 255.0f / alpha;
            v[3] = alpha;
        }
        const Byte4 bytes = toBytes(v);
        std::memcpy(p, &bytes, sizeof bytes);
    }
}

}  // namespace

// Down the columns first, then across: each target row is the weighted sum of a few source rows, kept in a ring
// of converted rows while some target row still draws on them, and then filtered across.
bool reduceRgba(const uint8_t* from, PixelSize fromSize, RowRange band, uint8_t* to, PixelSize toSize, RowRange part,
                bool whiteMatte) {
    AxisFilter horizontal;
    AxisFilter vertical;
    const bool scalesWidth = toSize.width != fromSize.width;
    const bool scalesHeight = toSize.height != fromSize.height;
    if (scalesWidth && !horizontal.build(fromSize.width, toSize.width)) return false;
    if (scalesHeight && !vertical.build(fromSize.height, toSize.height)) return false;
    const int last = part.first + part.count - 1;
    const int firstNeeded = scalesHeight ? vertical.first[part.first] : part.first;
    const int endNeeded = scalesHeight ? vertical.first[last] + vertical.count[last] : last + 1;
    if (firstNeeded < band.first || endNeeded > band.first + band.count) return false;

    const int ringRows = scalesHeight ? vertical.taps : 1;
    HeapBuffer<Float4> ring;
    HeapBuffer<Float4> column;
    HeapBuffer<Float4> across;
    HeapBuffer<const Float4*> rows;
    if (!ring.allocate(static_cast<size_t>(ringRows) * fromSize.width) || !column.allocate(fromSize.width) ||
        !across.allocate(toSize.width) || !rows.allocate(ringRows)) {
        return false;
    }
    const size_t sourceStride = static_cast<size_t>(fromSize.width) * 4;
    auto ringRow = [&](int row) { return &ring[static_cast<size_t>(row % ringRows) * fromSize.width]; };
    int loaded = firstNeeded;  // source rows converted so far, in order
    auto loadUpTo = [&](int end) {
        for (; loaded < end; ++loaded) {
            loadRow(from + static_cast<size_t>(loaded - band.first) * sourceStride, fromSize.width, ringRow(loaded));
        }
    };

    for (int y = part.first; y <= last; ++y) {
        const Float4* line;
        if (scalesHeight) {
            const int start = vertical.first[y];
            const int n = vertical.count[y];
            loadUpTo(start + n);
            for (int k = 0; k < n; ++k) rows[k] = ringRow(start + k);
            sumRows(rows.get(), vertical.weightsOf(y), n, fromSize.width, column.get());
            line = column.get();
        } else {
            loadUpTo(y + 1);
            line = ringRow(y);
        }
        if (scalesWidth) {
            filterAcross(line, horizontal, toSize.width, across.get());
            line = across.get();
        }
        storeRow(line, toSize.width, whiteMatte, to + static_cast<size_t>(y - part.first) * toSize.width * 4);
    }
    return true;
}

}  // namespace tessmora::pixels
