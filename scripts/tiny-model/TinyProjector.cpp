// Writes a tiny image projector with random weights for the tiny model: a two-layer vision
// encoder over 32x32 pictures in 8x8 patches and a two-layer projection into the model's
// width. It sees nothing, but it loads, encodes pictures and feeds them to the model like a
// real one.
#include "TinyWeights.h"

namespace {
// The header keys and the tensors are both built from these constants, so a changed size reaches
// the two together. Main writes the header, then adds the weights in the order a picture passes
// through them: patches, positions, encoder layers, projection. The tensors' data stays in the
// ggml context, which is freed only after writeWhole has read it.
constexpr int64_t width = 32;
constexpr int64_t layers = 2;
constexpr int64_t heads = 4;
constexpr int64_t feedForward = 48;
constexpr int64_t projectionHidden = 64;
constexpr int64_t imageSize = 32;
constexpr int64_t patchSize = 8;
// 32 / 8 = 4 patches a side, so 16 in all; the image size must be a multiple of the patch size.
constexpr int64_t patches = (imageSize / patchSize) * (imageSize / patchSize);

// Scale 0 makes the weights ones, so at first only the small random bias changes the normalized
// values.
void addNorm(Writer& writer, const std::string& name) {
    writer.add(name + ".weight", GGML_TYPE_F32, {width}, 0);
    writer.add(name + ".bias", GGML_TYPE_F32, {width}, 0.01f);
}

// Input extent first, as ggml orders them, and one bias per output: 32 to 48 gives 1536 weights
// and 48 biases.
void addLinear(Writer& writer, const std::string& name, int64_t in, int64_t out) {
    writer.add(name + ".weight", GGML_TYPE_F32, {in, out}, 0.05f);
    writer.add(name + ".bias", GGML_TYPE_F32, {out}, 0.01f);
}
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT.gguf\n", argv[0]);
        return 2;
    }
    gguf_context* out = gguf_init_empty();
    gguf_set_val_str(out, "general.architecture", "clip");
    gguf_set_val_str(out, "general.name", "velmora-tiny-test-projector");
    gguf_set_val_u32(out, "general.file_type", 0);
    gguf_set_val_bool(out, "clip.has_vision_encoder", true);
    gguf_set_val_str(out, "clip.projector_type", "mlp");
    gguf_set_val_bool(out, "clip.use_gelu", true);
    gguf_set_val_u32(out, "clip.vision.embedding_length", width);
    gguf_set_val_u32(out, "clip.vision.feed_forward_length", feedForward);
    gguf_set_val_u32(out, "clip.vision.block_count", layers);
    gguf_set_val_u32(out, "clip.vision.attention.head_count", heads);
    gguf_set_val_f32(out, "clip.vision.attention.layer_norm_epsilon", 1e-5f);
    gguf_set_val_u32(out, "clip.vision.projection_dim", tinyTextWidth);
    gguf_set_val_u32(out, "clip.vision.image_size", imageSize);
    gguf_set_val_u32(out, "clip.vision.patch_size", patchSize);
    // With a deviation of 0.5 as well, channel values from 0 to 1 map to -1 to 1.
    const float mean[3] = {0.5f, 0.5f, 0.5f};
    const float deviation[3] = {0.5f, 0.5f, 0.5f};
    gguf_set_arr_data(out, "clip.vision.image_mean", GGUF_TYPE_FLOAT32, mean, 3);
    gguf_set_arr_data(out, "clip.vision.image_std", GGUF_TYPE_FLOAT32, deviation, 3);

    // A fixed size, unlike the model's computed one: the weights take about 100 KB, so larger
    // constants need a new look at it.
    ggml_init_params tensorParams{4 * 1024 * 1024, nullptr, false};
    ggml_context* tensors = ggml_init(tensorParams);
    Writer writer(out, tensors);
    writer.add("v.patch_embd.weight", GGML_TYPE_F16, {patchSize, patchSize, 3, width}, 0.05f);
    // One row for each of the 16 patches and none for a class token, which this encoder does not
    // have.
    writer.add("v.position_embd.weight", GGML_TYPE_F32, {width, patches}, 0.02f);
    addNorm(writer, "v.pre_ln");
    for (int64_t i = 0; i < layers; ++i) {
        const std::string block = "v.blk." + std::to_string(i) + ".";
        addNorm(writer, block + "ln1");
        addLinear(writer, block + "attn_q", width, width);
        addLinear(writer, block + "attn_k", width, width);
        addLinear(writer, block + "attn_v", width, width);
        addLinear(writer, block + "attn_out", width, width);
        addNorm(writer, block + "ln2");
        addLinear(writer, block + "ffn_up", width, feedForward);
        addLinear(writer, block + "ffn_down", feedForward, width);
    }
    addLinear(writer, "mm.0", width, projectionHidden);
    // Must end at the model's embedding width, since the results take the place of token
    // embeddings there.
    addLinear(writer, "mm.2", projectionHidden, tinyTextWidth);

    const bool written = writeWhole(out, argv[1]);
    ggml_free(tensors);
    gguf_free(out);
    return written ? 0 : 1;
}
