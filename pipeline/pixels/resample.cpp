#include "resample.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

#include "heap_buffer.h"

namespace tessmora::pixels {

namespace {

// One pixel's four channels; the SIMD build computes each as one 128-bit vector, the plain build channel by channel.
typedef float Float4 __attribute__((vector_size(16)));

constexpr double kLobes = 3.0;

double lanczos3(double x) {
    x = std::fabs(x);
    if (x < 1e-9) return 1.0;
    if (x >= kLobes) return 0.0;
    const double px = std::numbers::pi * x;
    return kLobes * std::sin(px) * std::sin(px / kLobes) / (px * px);
}

// Along one axis of `sourceLength` pixels reduced to `targetLength`: for each target pixel the first source pixel it
// draws on, how many it draws on, and their weights (summing to one), `taps` apart. The kernel is widened by the
// reduction so that it cuts off above the new grid's Nyquist frequency; near the edges it is cut and weighed anew.
struct AxisFilter {
    int taps = 0;
    HeapBuffer<int> first;
    HeapBuffer<int> count;
    HeapBuffer<float> weights;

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
            float* w = &weights[static_cast<size_t>(i) * taps];
            double sum = 0.0;
            for (int k = 0; k < n; ++k) sum += lanczos3((start + k + 0.5 - centre) / scale);
            for (int k = 0; k < n; ++k) {
                w[k] = static_cast<float>(sum != 0.0 ? lanczos3((start + k + 0.5 - centre) / scale) / sum : 1.0 / n);
            }
            first[i] = start;
            count[i] = n;
        }
        return true;
    }
};

bool isOpaque(const uint8_t* rgba, size_t pixels) {
    for (size_t i = 0; i < pixels; ++i) {
        if (rgba[i * 4 + 3] != 255) return false;
    }
    return true;
}

// A source row as premultiplied floats, where colour that is weighed by its own coverage cannot bleed out of
// transparent pixels.
void loadRow(const uint8_t* rgba, int width, bool opaque, Float4* out) {
    for (int x = 0; x < width; ++x) {
        const uint8_t* p = rgba + static_cast<size_t>(x) * 4;
        Float4 v = {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]),
                    static_cast<float>(p[3])};
        if (!opaque) {
            const float coverage = v[3] / 255.0f;
            v *= Float4{coverage, coverage, coverage, 1.0f};
        }
        out[x] = v;
    }
}

void filterRow(const Float4* line, const AxisFilter* filter, int targetWidth, Float4* out) {
    if (!filter) {
        std::copy(line, line + targetWidth, out);
        return;
    }
    for (int x = 0; x < targetWidth; ++x) {
        const float* w = &filter->weights[static_cast<size_t>(x) * filter->taps];
        const Float4* source = line + filter->first[x];
        Float4 sum = {0, 0, 0, 0};
        for (int k = 0; k < filter->count[x]; ++k) sum += source[k] * w[k];
        out[x] = sum;
    }
}

uint8_t toByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f); }

void storeRow(const Float4* row, int width, bool opaque, bool whiteMatte, uint8_t* out) {
    for (int x = 0; x < width; ++x) {
        const Float4 v = row[x];
        uint8_t* p = out + static_cast<size_t>(x) * 4;
        const float alpha = opaque ? 255.0f : std::clamp(v[3], 0.0f, 255.0f);
        if (whiteMatte) {
            // Premultiplied colour over white: what source-over drawing onto a white canvas gives.
            for (int c = 0; c < 3; ++c) p[c] = toByte(v[c] + (255.0f - alpha));
            p[3] = 255;
        } else if (opaque) {
            for (int c = 0; c < 3; ++c) p[c] = toByte(v[c]);
            p[3] = 255;
        } else if (toByte(alpha) == 0) {
            p[0] = p[1] = p[2] = p[3] = 0;
        } else {
            for (int c = 0; c < 3; ++c) p[c] = toByte(v[c] * 255.0f / alpha);
            p[3] = toByte(alpha);
        }
    }
}

}  // namespace

bool reduceRgba(const uint8_t* from, PixelSize fromSize, uint8_t* to, PixelSize toSize, bool whiteMatte) {
    const bool opaque = isOpaque(from, static_cast<size_t>(fromSize.width) * fromSize.height);
    AxisFilter horizontal;
    AxisFilter vertical;
    const bool scalesWidth = toSize.width != fromSize.width;
    const bool scalesHeight = toSize.height != fromSize.height;
    if (scalesWidth && !horizontal.build(fromSize.width, toSize.width)) return false;
    if (scalesHeight && !vertical.build(fromSize.height, toSize.height)) return false;

    // Rows filtered across, kept in a ring as long as some target row still draws on them.
    const int ringRows = scalesHeight ? vertical.taps : 1;
    HeapBuffer<Float4> line;
    HeapBuffer<Float4> ring;
    HeapBuffer<Float4> sum;
    if (!line.allocate(fromSize.width) || !ring.allocate(static_cast<size_t>(ringRows) * toSize.width) ||
        !sum.allocate(toSize.width)) {
        return false;
    }
    const size_t sourceStride = static_cast<size_t>(fromSize.width) * 4;
    int filteredRows = 0;  // source rows filtered across so far, in order
    auto ringRow = [&](int row) { return &ring[static_cast<size_t>(row % ringRows) * toSize.width]; };
    auto filterUpTo = [&](int end) {
        for (; filteredRows < end; ++filteredRows) {
            loadRow(from + filteredRows * sourceStride, fromSize.width, opaque, line.get());
            filterRow(line.get(), scalesWidth ? &horizontal : nullptr, toSize.width, ringRow(filteredRows));
        }
    };

    for (int y = 0; y < toSize.height; ++y) {
        uint8_t* out = to + static_cast<size_t>(y) * toSize.width * 4;
        if (!scalesHeight) {
            filterUpTo(y + 1);
            storeRow(ringRow(y), toSize.width, opaque, whiteMatte, out);
            continue;
        }
        const int start = vertical.first[y];
        const int n = vertical.count[y];
        filterUpTo(start + n);
        const float* w = &vertical.weights[static_cast<size_t>(y) * vertical.taps];
        std::fill(sum.get(), sum.get() + toSize.width, Float4{0, 0, 0, 0});
        for (int k = 0; k < n; ++k) {
            const Float4* row = ringRow(start + k);
            const float weight = w[k];
            for (int x = 0; x < toSize.width; ++x) sum[x] += row[x] * weight;
        }
        storeRow(sum.get(), toSize.width, opaque, whiteMatte, out);
    }
    return true;
}

}  // namespace tessmora::pixels
