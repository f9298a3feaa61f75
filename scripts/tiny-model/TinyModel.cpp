// Writes a tiny qwen2 model with random weights: the real tokenizer and chat template of a
// tool-calling model, two layers of width 64. It answers nonsense, but it loads, tokenizes,
// renders chats and decodes like a real one, fast enough for tests.
#include <ggml.h>
#include <gguf.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {
constexpr int64_t width = 64;
constexpr int64_t layers = 2;
constexpr int64_t heads = 4;
constexpr int64_t kvHeads = 2;
constexpr int64_t feedForward = 128;
constexpr int64_t headWidth = width / heads;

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

std::string readText(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

class Writer {
public:
    Writer(gguf_context* out, ggml_context* tensors) : m_out(out), m_tensors(tensors) {}

    void add(const std::string& name, ggml_type type, int64_t ne0, int64_t ne1, float scale) {
        ggml_tensor* tensor = ne1 > 0 ? ggml_new_tensor_2d(m_tensors, type, ne0, ne1)
                                      : ggml_new_tensor_1d(m_tensors, type, ne0);
        ggml_set_name(tensor, name.c_str());
        const int64_t count = ggml_nelements(tensor);
        std::vector<float> values(size_t(count), 1.0f);
        if (scale > 0) {
            for (float& value : values) {
                value = m_random.next(scale);
            }
        }
        if (type == GGML_TYPE_F16) {
            ggml_fp32_to_fp16_row(values.data(), static_cast<ggml_fp16_t*>(tensor->data), count);
        } else {
            std::copy(values.begin(), values.end(), static_cast<float*>(tensor->data));
        }
        gguf_add_tensor(m_out, tensor);
    }

private:
    gguf_context* m_out;
    ggml_context* m_tensors;
    Random m_random;
};
}

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s VOCAB.gguf TEMPLATE.jinja OUT.gguf\n", argv[0]);
        return 2;
    }
    gguf_init_params vocabParams{true, nullptr};
    gguf_context* vocab = gguf_init_from_file(argv[1], vocabParams);
    if (!vocab) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const int64_t tokensKey = gguf_find_key(vocab, "tokenizer.ggml.tokens");
    const int64_t vocabSize = int64_t(gguf_get_arr_n(vocab, tokensKey));
    const std::string chatTemplate = readText(argv[2]);
    if (chatTemplate.empty()) {
        std::fprintf(stderr, "cannot read %s\n", argv[2]);
        return 1;
    }

    gguf_context* out = gguf_init_empty();
    gguf_set_kv(out, vocab);
    gguf_set_val_str(out, "general.architecture", "qwen2");
    gguf_set_val_str(out, "general.name", "velmora-tiny-test-model");
    gguf_set_val_u32(out, "qwen2.context_length", 32768);
    gguf_set_val_u32(out, "qwen2.embedding_length", width);
    gguf_set_val_u32(out, "qwen2.block_count", layers);
    gguf_set_val_u32(out, "qwen2.feed_forward_length", feedForward);
    gguf_set_val_u32(out, "qwen2.attention.head_count", heads);
    gguf_set_val_u32(out, "qwen2.attention.head_count_kv", kvHeads);
    gguf_set_val_f32(out, "qwen2.attention.layer_norm_rms_epsilon", 1e-6f);
    gguf_set_val_f32(out, "qwen2.rope.freq_base", 1000000.0f);
    gguf_set_val_u32(out, "general.file_type", 1);
    gguf_set_val_str(out, "tokenizer.chat_template", chatTemplate.c_str());

    const size_t bytes = size_t(vocabSize * width * 2 + 4 * 1024 * 1024);
    ggml_init_params tensorParams{bytes, nullptr, false};
    ggml_context* tensors = ggml_init(tensorParams);
    Writer writer(out, tensors);
    const int64_t kvWidth = kvHeads * headWidth;
    writer.add("token_embd.weight", GGML_TYPE_F16, width, vocabSize, 0.02f);
    writer.add("output_norm.weight", GGML_TYPE_F32, width, 0, 0);
    for (int64_t i = 0; i < layers; ++i) {
        const std::string block = "blk." + std::to_string(i) + ".";
        writer.add(block + "attn_norm.weight", GGML_TYPE_F32, width, 0, 0);
        writer.add(block + "attn_q.weight", GGML_TYPE_F32, width, width, 0.05f);
        writer.add(block + "attn_k.weight", GGML_TYPE_F32, width, kvWidth, 0.05f);
        writer.add(block + "attn_v.weight", GGML_TYPE_F32, width, kvWidth, 0.05f);
        writer.add(block + "attn_q.bias", GGML_TYPE_F32, width, 0, 0.01f);
        writer.add(block + "attn_k.bias", GGML_TYPE_F32, kvWidth, 0, 0.01f);
        writer.add(block + "attn_v.bias", GGML_TYPE_F32, kvWidth, 0, 0.01f);
        writer.add(block + "attn_output.weight", GGML_TYPE_F32, width, width, 0.05f);
        writer.add(block + "ffn_norm.weight", GGML_TYPE_F32, width, 0, 0);
        writer.add(block + "ffn_gate.weight", GGML_TYPE_F32, width, feedForward, 0.05f);
        writer.add(block + "ffn_up.weight", GGML_TYPE_F32, width, feedForward, 0.05f);
        writer.add(block + "ffn_down.weight", GGML_TYPE_F32, feedForward, width, 0.05f);
    }

    // Written beside the target and renamed, so a reader never sees half a model.
    const std::string partial = std::string(argv[3]) + ".partial";
    const bool written = gguf_write_to_file(out, partial.c_str(), false);
    ggml_free(tensors);
    gguf_free(out);
    gguf_free(vocab);
    if (!written || std::rename(partial.c_str(), argv[3]) != 0) {
        std::fprintf(stderr, "cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
