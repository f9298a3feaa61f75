// Random weights written into GGUF files, shared by the tiny model and its tiny projector.
#pragma once

#include <ggml.h>
#include <gguf.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

// Width of the tiny model's embeddings; the projector must feed the same width.
constexpr int64_t tinyTextWidth = 64;

struct Random {
    uint64_t state = 0x5eed1234abcdULL;
    // Roughly normal, mean 0, deviation about `scale` (sum of uniforms).
    float next(float scale) {
        float sum = 0;
        for (int i = 0; i < 4; ++i) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            sum += float(state >> 40) / float(1ULL << 24) - 0.5f;
        }
        return sum * scale * 1.7f;
    }
};

class Writer {
public:
    Writer(gguf_context* out, ggml_context* tensors) : m_out(out), m_tensors(tensors) {}

    // A tensor of the given extents (ggml order); scale 0 fills it with ones.
    void add(const std::string& name, ggml_type type, std::initializer_list<int64_t> extents, float scale) {
        std::vector<int64_t> ne(extents);
        ggml_tensor* tensor = ggml_new_tensor(m_tensors, type, int(ne.size()), ne.data());
        ggml_set_name(tensor, name.c_str());
        const int64_t count = ggml_nelements(tensor);
        // In chunks: a large model's embedding alone would take half a gigabyte as floats.
        constexpr int64_t chunk = 1 << 16;
        std::vector<float> values(size_t(std::min(count, chunk)));
        for (int64_t start = 0; start < count; start += chunk) {
            const int64_t length = std::min(chunk, count - start);
            for (int64_t i = 0; i < length; ++i) {
                values[size_t(i)] = scale > 0 ? m_random.next(scale) : 1.0f;
            }
            if (type == GGML_TYPE_F16) {
                ggml_fp32_to_fp16_row(values.data(), static_cast<ggml_fp16_t*>(tensor->data) + start, length);
            } else {
                std::copy_n(values.data(), length, static_cast<float*>(tensor->data) + start);
            }
        }
        gguf_add_tensor(m_out, tensor);
    }

private:
    gguf_context* m_out;
    ggml_context* m_tensors;
    Random m_random;
};

// Written beside the target and renamed, so a reader never sees half a file.
inline bool writeWhole(gguf_context* out, const std::string& target) {
    const std::string partial = target + ".partial";
    if (!gguf_write_to_file(out, partial.c_str(), false) || std::rename(partial.c_str(), target.c_str()) != 0) {
        std::fprintf(stderr, "cannot write %s\n", target.c_str());
        return false;
    }
    return true;
}
