// Writes a qwen2 model with random weights: the real tokenizer and chat template of a
// tool-calling model. It answers nonsense, but it loads, tokenizes, renders chats and decodes
// like a real one. The tiny size (two layers of width 64) is fast enough for tests; the large
// one (about 315M parameters, a small chat model's width with twelve layers) gives benchmarks
// a realistic step.
#include "TinyWeights.h"

#include <cstring>
#include <fstream>
#include <sstream>

namespace {
// Main picks a row of sizes, copies the vocabulary file's metadata and adds the chat template,
// then fills two contexts side by side: a GGUF one for the header and a ggml one, sized beforehand
// by tensorBytes, for the weights. Writer creates each tensor in the second and registers it with
// the first, so both must live until writeWhole returns. One generator with a fixed start state
// feeds all tensors, so reordering the add calls changes their values.
struct Shape {
    const char* name;
    int64_t width;
    int64_t layers;
    int64_t heads;
    int64_t kvHeads;
    int64_t feedForward;
    // F32 or F16 only: Writer::add converts for F16 and copies plain floats for whatever else it
    // is given.
    ggml_type matrices;
};

// The first row is the default. Heads must divide width evenly: 64 / 4 gives 16 values a head, 896
// / 14 gives 64.
constexpr Shape shapes[] = {
    {"tiny", tinyTextWidth, 2, 4, 2, 128, GGML_TYPE_F32},
    {"large", 896, 12, 14, 2, 4864, GGML_TYPE_F16},
};

const Shape* shapeNamed(const char* name) {
    for (const Shape& shape : shapes) {
        if (std::strcmp(shape.name, name) == 0) {
            return &shape;
        }
    }
    return nullptr;
}

// Room for every tensor of the model: the embedding in half precision, the layers' matrices
// in their type, norms and biases in single precision, and each tensor's bookkeeping.
size_t tensorBytes(const Shape& shape, int64_t vocabSize) {
    // Keys and values have fewer heads than queries: 2 * 16 = 32 values for tiny, 2 * 64 = 128 for
    // large.
    const int64_t kvWidth = shape.kvHeads * (shape.width / shape.heads);
    // Query and output, then key and value, then the three feed-forward matrices; for tiny 8192 +
    // 4096 + 24576 = 36864 values. A matrix added to main's loop must be counted here too, or the
    // context can run out of room.
    const int64_t matrixValues = 2 * shape.width * shape.width + 2 * shape.width * kvWidth +
                                 3 * shape.width * shape.feedForward;
    const int64_t vectorValues = 3 * shape.width + 2 * kvWidth;
    const size_t perLayer = size_t(matrixValues) * ggml_type_size(shape.matrices) + size_t(vectorValues) * 4;
    // A layer adds 12 tensors and the model two more, so 64 overheads for each leave slack for
    // alignment.
    return size_t(vocabSize * shape.width * 2 + shape.width * 4) + size_t(shape.layers) * perLayer +
           64 * ggml_tensor_overhead() * size_t(shape.layers + 1);
}

// A file that cannot be opened gives an empty string, so main treats a missing and an empty
// template alike.
std::string readText(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}
}

int main(int argc, char** argv) {
    const Shape* shape = &shapes[0];
    if (argc == 6 && std::strcmp(argv[1], "--size") == 0) {
        shape = shapeNamed(argv[2]);
        // Puts the vocabulary, template and output at argv[1] to argv[3] in both forms of the
        // call.
        argv += 2;
        argc -= 2;
    }
    if (argc != 4 || !shape) {
        std::fprintf(stderr, "usage: %s [--size tiny|large] VOCAB.gguf TEMPLATE.jinja OUT.gguf\n", argv[0]);
        return 2;
    }
    const int64_t width = shape->width;
    const int64_t headWidth = width / shape->heads;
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
    // Copied before the other keys are set, because a later value replaces an earlier one of the
    // same name.
    gguf_set_kv(out, vocab);
    gguf_set_val_str(out, "general.architecture", "qwen2");
    gguf_set_val_str(out, "general.name", (std::string("velmora-") + shape->name + "-test-model").c_str());
    gguf_set_val_u32(out, "qwen2.context_length", 32768);
    // These sizes must agree with the extents of the tensors added below, which the loader checks
    // against them.
    gguf_set_val_u32(out, "qwen2.embedding_length", width);
    gguf_set_val_u32(out, "qwen2.block_count", uint32_t(shape->layers));
    gguf_set_val_u32(out, "qwen2.feed_forward_length", uint32_t(shape->feedForward));
    gguf_set_val_u32(out, "qwen2.attention.head_count", uint32_t(shape->heads));
    gguf_set_val_u32(out, "qwen2.attention.head_count_kv", uint32_t(shape->kvHeads));
    gguf_set_val_f32(out, "qwen2.attention.layer_norm_rms_epsilon", 1e-6f);
    gguf_set_val_f32(out, "qwen2.rope.freq_base", 1000000.0f);
    gguf_set_val_u32(out, "general.file_type", 1);
    gguf_set_val_str(out, "tokenizer.chat_template", chatTemplate.c_str());

    ggml_init_params tensorParams{tensorBytes(*shape, vocabSize), nullptr, false};
    ggml_context* tensors = ggml_init(tensorParams);
    Writer writer(out, tensors);
    const int64_t kvWidth = shape->kvHeads * headWidth;
    const int64_t feedForward = shape->feedForward;
    const ggml_type matrix = shape->matrices;
    // One row per token, hence the vocabulary's token count. No separate output matrix is added.
    writer.add("token_embd.weight", GGML_TYPE_F16, {width, vocabSize}, 0.02f);
    writer.add("output_norm.weight", GGML_TYPE_F32, {width}, 0);
    for (int64_t i = 0; i < shape->layers; ++i) {
        const std::string block = "blk." + std::to_string(i) + ".";
        writer.add(block + "attn_norm.weight", GGML_TYPE_F32, {width}, 0);
        writer.add(block + "attn_q.weight", matrix, {width, width}, 0.05f);
        writer.add(block + "attn_k.weight", matrix, {width, kvWidth}, 0.05f);
        writer.add(block + "attn_v.weight", matrix, {width, kvWidth}, 0.05f);
        writer.add(block + "attn_q.bias", GGML_TYPE_F32, {width}, 0.01f);
        writer.add(block + "attn_k.bias", GGML_TYPE_F32, {kvWidth}, 0.01f);
        writer.add(block + "attn_v.bias", GGML_TYPE_F32, {kvWidth}, 0.01f);
        writer.add(block + "attn_output.weight", matrix, {width, width}, 0.05f);
        writer.add(block + "ffn_norm.weight", GGML_TYPE_F32, {width}, 0);
        writer.add(block + "ffn_gate.weight", matrix, {width, feedForward}, 0.05f);
        writer.add(block + "ffn_up.weight", matrix, {width, feedForward}, 0.05f);
        // The extents are swapped against the two above: input comes first, and this one leads
        // back to the model's width.
        writer.add(block + "ffn_down.weight", matrix, {feedForward, width}, 0.05f);
    }

    const bool written = writeWhole(out, argv[3]);
    ggml_free(tensors);
    gguf_free(out);
    gguf_free(vocab);
    return written ? 0 : 1;
}
