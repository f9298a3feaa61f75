// Writes a tiny qwen2 model with random weights: the real tokenizer and chat template of a
// tool-calling model, two layers of width 64. It answers nonsense, but it loads, tokenizes,
// renders chats and decodes like a real one, fast enough for tests.
#include "TinyWeights.h"

#include <fstream>
#include <sstream>

namespace {
constexpr int64_t width = tinyTextWidth;
constexpr int64_t layers = 2;
constexpr int64_t heads = 4;
constexpr int64_t kvHeads = 2;
constexpr int64_t feedForward = 128;
constexpr int64_t headWidth = width / heads;

std::string readText(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}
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
    writer.add("token_embd.weight", GGML_TYPE_F16, {width, vocabSize}, 0.02f);
    writer.add("output_norm.weight", GGML_TYPE_F32, {width}, 0);
    for (int64_t i = 0; i < layers; ++i) {
        const std::string block = "blk." + std::to_string(i) + ".";
        writer.add(block + "attn_norm.weight", GGML_TYPE_F32, {width}, 0);
        writer.add(block + "attn_q.weight", GGML_TYPE_F32, {width, width}, 0.05f);
        writer.add(block + "attn_k.weight", GGML_TYPE_F32, {width, kvWidth}, 0.05f);
        writer.add(block + "attn_v.weight", GGML_TYPE_F32, {width, kvWidth}, 0.05f);
        writer.add(block + "attn_q.bias", GGML_TYPE_F32, {width}, 0.01f);
        writer.add(block + "attn_k.bias", GGML_TYPE_F32, {kvWidth}, 0.01f);
        writer.add(block + "attn_v.bias", GGML_TYPE_F32, {kvWidth}, 0.01f);
        writer.add(block + "attn_output.weight", GGML_TYPE_F32, {width, width}, 0.05f);
        writer.add(block + "ffn_norm.weight", GGML_TYPE_F32, {width}, 0);
        writer.add(block + "ffn_gate.weight", GGML_TYPE_F32, {width, feedForward}, 0.05f);
        writer.add(block + "ffn_up.weight", GGML_TYPE_F32, {width, feedForward}, 0.05f);
        writer.add(block + "ffn_down.weight", GGML_TYPE_F32, {feedForward, width}, 0.05f);
    }

    const bool written = writeWhole(out, argv[3]);
    ggml_free(tensors);
    gguf_free(out);
    gguf_free(vocab);
    return written ? 0 : 1;
}
