// The only file that speaks llama.cpp's API; a version bump of llama.cpp changes this file.
#include "platform/lm/LlamaEngine.h"

#include "platform/cpu/IdleProcessors.h"
#include "platform/lm/GenerationError.h"
#include "platform/lm/LogitSelection.h"
#include "platform/lm/SchemaText.h"
#include "platform/lm/Utf8Repair.h"

#include <chat.h>
#include <common.h>
#include <ggml-cpu.h>
#include <llama-cpp.h>
#include <llama.h>
#include <log.h>
#include <mtmd-helper.h>
#include <mtmd.h>
#include <sampling.h>

#include <QJsonDocument>
#include <QUuid>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <mutex>
#include <numeric>
#include <optional>
#include <regex>
#include <stdexcept>

namespace {
using Clock = std::chrono::steady_clock;
using Tokens = std::vector<llama_token>;

// Snapshots come at most this often, about a screen's frame rate: reading the answer so far
// through the chat format's parser costs more per token than a small model's step, and
// nobody sees more than a frame's worth of change anyway. The final answer always follows.
constexpr auto snapshotInterval = std::chrono::milliseconds(16);

// Prompt tokens handed to llama.cpp at once.
constexpr int batchTokens = 2048;

// Prompt tokens computed in one step: each window's scratch memory grows with them (18 MiB at
// 256 with the 315M model, 41 MiB at llama.cpp's default of 512), its reading speed on a CPU
// hardly does (1.5% slower than at 512; at 128 17% slower). Some projectors need all of a
// picture's tokens in one step: with a projector llama.cpp's default stays.
constexpr int stepTokens = 256;

const char* const schemaHint = "\n\nAnswer with a JSON object that follows this JSON schema:\n";

void errorsOnlyLog(ggml_log_level level, const char* text, void*) {
    if (level == GGML_LOG_LEVEL_ERROR) {
        std::fputs(text, stderr);
    }
}

bool notStopped(const std::atomic<bool>* stop) {
    return !stop->load(std::memory_order_relaxed);
}

// llama.cpp asks these while it loads tensors and between the operations of a step.
bool continueLoading(float, void* stop) {
    return notStopped(static_cast<const std::atomic<bool>*>(stop));
}

bool abortStep(void* stop) {
    return !notStopped(static_cast<const std::atomic<bool>*>(stop));
}

void initialiseBackendOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        llama_log_set(errorsOnlyLog, nullptr);
        mtmd_log_set(errorsOnlyLog, nullptr);
        mtmd_helper_log_set(errorsOnlyLog, nullptr);
        common_log_set_verbosity_thold(-1);
        llama_backend_init();
    });
}

std::string utf8(const QString& text) {
    return text.toStdString();
}

std::string compactJson(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

// In the schema's declared property order, which the grammar and the model follow.
std::string schemaJson(const QJsonObject& schema) {
    return SchemaText::write(schema).toStdString();
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Drops a multi-byte character cut off at the end (a token may end inside one).
QString completeUtf8(const std::string& text) {
    size_t end = text.size();
    size_t start = end;
    while (start > 0 && end - start < 4 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80) {
        --start;
    }
    if (start > 0) {
        const auto lead = static_cast<unsigned char>(text[start - 1]);
        const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (length > end - start + 1) {
            end = start - 1;
        }
    }
    return QString::fromUtf8(text.data(), qsizetype(end));
}

common_chat_msg message(const char* role, const QString& content) {
    common_chat_msg result;
    result.role = role;
    result.content = utf8(content);
    return result;
}

// mediaMarker (empty: pictures unseen) stands for each picture, after the prompt's text.
common_chat_msg promptMessage(const TranscriptEntry& entry, const QString& mediaMarker) {
    QString content = entry.text;
    if (entry.responseSchema && entry.includeSchemaInPrompt) {
        content += QString::fromUtf8(schemaHint) + QString::fromStdString(schemaJson(*entry.responseSchema));
    }
    if (!mediaMarker.isEmpty()) {
        for (qsizetype i = 0; i < entry.images.size(); ++i) {
            content += QLatin1Char('\n') + mediaMarker;
        }
    }
    return message("user", content);
}

common_chat_msg toolCallsMessage(const TranscriptEntry& entry) {
    common_chat_msg result = message("assistant", {});
    for (const TranscriptToolCall& call : entry.toolCalls) {
        result.tool_calls.push_back({utf8(call.toolName), compactJson(call.arguments), utf8(call.id)});
    }
    return result;
}

common_chat_msg toolOutputMessage(const TranscriptEntry& entry) {
    common_chat_msg result = message("tool", entry.text);
    result.tool_name = utf8(entry.toolName);
    result.tool_call_id = utf8(entry.toolCallId);
    return result;
}

std::vector<common_chat_msg> chatMessages(const Transcript& transcript, const QString& mediaMarker) {
    std::vector<common_chat_msg> messages;
    for (const TranscriptEntry& entry : transcript.entries) {
        switch (entry.kind) {
        case TranscriptEntry::Kind::instructions:
            // Kept even when empty, so no template slips in a default system text.
            messages.push_back(message("system", entry.text));
            break;
        case TranscriptEntry::Kind::prompt:
            messages.push_back(promptMessage(entry, mediaMarker));
            break;
        case TranscriptEntry::Kind::response:
            messages.push_back(message("assistant", entry.text));
            break;
        case TranscriptEntry::Kind::toolCalls:
            messages.push_back(toolCallsMessage(entry));
            break;
        case TranscriptEntry::Kind::toolOutput:
            messages.push_back(toolOutputMessage(entry));
            break;
        }
    }
    return messages;
}

// The prompts' pictures in the order their markers appear in the chat.
QList<QByteArray> promptImages(const Transcript& transcript) {
    QList<QByteArray> images;
    for (const TranscriptEntry& entry : transcript.entries) {
        if (entry.kind == TranscriptEntry::Kind::prompt) {
            images += entry.images;
        }
    }
    return images;
}

const TranscriptEntry* lastPrompt(const Transcript& transcript) {
    for (auto it = transcript.entries.crbegin(); it != transcript.entries.crend(); ++it) {
        if (it->kind == TranscriptEntry::Kind::prompt) {
            return &*it;
        }
    }
    return nullptr;
}

// The template's "required" grammar still lets free text come before the call; without it
// the first thing the model writes is the call.
std::string strictToolGrammar(const std::string& grammar) {
    static const std::regex freeText(R"(\s*until-[0-9]+\?)");
    static const std::regex rootRule(R"((^|\n)root ::= [^\n]*)");
    std::smatch root;
    if (!std::regex_search(grammar, root, rootRule)) {
        return grammar;
    }
    return root.prefix().str() + std::regex_replace(root.str(), freeText, "") + root.suffix().str();
}

// The samplers after top-k, when those before it do nothing with these settings (as with
// llama.cpp's defaults, where penalties, DRY and top-n-sigma are off): top-k then comes first.
std::optional<std::vector<common_sampler_type>> samplersAfterTopK(const common_params_sampling& params) {
    const auto topK = std::find(params.samplers.begin(), params.samplers.end(), COMMON_SAMPLER_TYPE_TOP_K);
    if (!params.grammar.empty() || params.mirostat != 0 || params.top_k <= 0 || topK == params.samplers.end()) {
        return std::nullopt;
    }
    const bool nothingBefore = std::all_of(params.samplers.begin(), topK, [&](common_sampler_type type) {
        switch (type) {
        case COMMON_SAMPLER_TYPE_PENALTIES:
            return params.penalty_last_n == 0 ||
                   (params.penalty_repeat == 1.0f && params.penalty_freq == 0.0f && params.penalty_present == 0.0f);
        case COMMON_SAMPLER_TYPE_DRY:
            return params.dry_multiplier == 0.0f;
        case COMMON_SAMPLER_TYPE_TOP_N_SIGMA:
            return params.top_n_sigma <= 0.0f;
        default:
            return false;
        }
    });
    if (!nothingBefore) {
        return std::nullopt;
    }
    return std::vector<common_sampler_type>(topK + 1, params.samplers.end());
}

// Greedy decoding under a grammar: the best token the grammar allows. It is looked for among
// the best few logits first, then down the ranking in blocks. llama.cpp's own sampler checks
// the whole vocabulary whenever the best token does not fit, and such a check holds a decoded
// copy of every token for each open path through the grammar at once: with JSON's optional
// whitespace, tens of MiB a step.
class AllowedBest {
public:
    AllowedBest(const llama_model* model, const common_params_sampling& params)
        : m_vocabSize(llama_vocab_n_tokens(llama_model_get_vocab(model))) {
        const llama_vocab* vocab = llama_model_get_vocab(model);
        m_grammar.reset(llama_sampler_init_grammar(vocab, params.grammar.grammar.c_str(), "root"));
        if (!m_grammar) {
            throw GenerationError(GenerationError::Kind::decodingFailure, QStringLiteral("cannot read the grammar"));
        }
        // The chat's grammars start with the answer's opening, which the prompt already holds.
        if (common_grammar_needs_prefill(params.grammar)) {
            for (const llama_token token : common_tokenize(vocab, params.generation_prompt, false, true)) {
                llama_sampler_accept(m_grammar.get(), token);
            }
        }
    }

    llama_token next(const float* logits) {
        std::optional<llama_token> token = firstAllowed(logits, LogitSelection::largest(logits, m_vocabSize, firstLook));
        if (!token) {
            token = allowedBeyondFirstLook(logits);
        }
        if (!token) {
            throw GenerationError(GenerationError::Kind::decodingFailure, QStringLiteral("the grammar allows no token"));
        }
        llama_sampler_accept(m_grammar.get(), *token);
        return *token;
    }

private:
    static constexpr int firstLook = 64;
    static constexpr size_t blockSize = 4096;

    // The whole ranking, best first and of equal logits the lower id first, as the first look had it.
    std::optional<llama_token> allowedBeyondFirstLook(const float* logits) {
        std::vector<int> ranking(static_cast<size_t>(m_vocabSize));
        std::iota(ranking.begin(), ranking.end(), 0);
        std::sort(ranking.begin(), ranking.end(),
                  [logits](int a, int b) { return logits[a] > logits[b] || (logits[a] == logits[b] && a < b); });
        for (size_t start = std::min(ranking.size(), size_t(firstLook)); start < ranking.size(); start += blockSize) {
            const auto from = ranking.begin() + std::ptrdiff_t(start);
            const auto to = ranking.begin() + std::ptrdiff_t(std::min(ranking.size(), start + blockSize));
            if (const auto token = firstAllowed(logits, std::vector<int>(from, to))) {
                return token;
            }
        }
        return std::nullopt;
    }

    // Of `ids`, in their order, the first the grammar allows.
    std::optional<llama_token> firstAllowed(const float* logits, const std::vector<int>& ids) {
        m_candidates.clear();
        for (const int id : ids) {
            m_candidates.push_back({llama_token(id), logits[id], 0.0f});
        }
        llama_token_data_array candidates{m_candidates.data(), m_candidates.size(), -1, false};
        llama_sampler_apply(m_grammar.get(), &candidates);
        for (size_t i = 0; i < candidates.size; ++i) {
            if (candidates.data[i].logit != -INFINITY) {
                return candidates.data[i].id;
            }
        }
        return std::nullopt;
    }

    int m_vocabSize;
    llama_sampler_ptr m_grammar;
    std::vector<llama_token_data> m_candidates;
};

// Chooses each next token, doing per token no more than the sampling needs: greedy decoding
// takes the best logit, or under a grammar the best the grammar allows; default sampling
// picks the top-k logits in one pass and runs llama.cpp's remaining samplers on those few;
// only a grammar while sampling, which must see every token, gets llama.cpp's sampler over
// the whole vocabulary. A lazy grammar, which waits for its trigger, does too.
class TokenPicker {
public:
    TokenPicker(const llama_model* model, common_params_sampling params, bool greedy)
        : m_vocabSize(llama_vocab_n_tokens(llama_model_get_vocab(model))) {
        if (greedy && params.grammar.empty()) {
            m_mode = Mode::best;
            return;
        }
        if (greedy && !params.grammar_lazy) {
            m_mode = Mode::bestAllowed;
            m_allowedBest.emplace(model, params);
            return;
        }
        if (const auto afterTopK = samplersAfterTopK(params); afterTopK && !greedy) {
            m_mode = Mode::fewBest;
            m_topK = params.top_k;
            params.samplers = *afterTopK;
            const llama_vocab* vocab = llama_model_get_vocab(model);
            int32_t count = 0;
            const llama_token* suppressed = llama_vocab_get_suppress_tokens(vocab, &count);
            m_suppressed.assign(suppressed, suppressed + count);
        }
        m_sampler.reset(common_sampler_init(model, params));
        if (!m_sampler) {
            throw GenerationError(GenerationError::Kind::decodingFailure, QStringLiteral("cannot set up sampling"));
        }
    }

    llama_token next(llama_context* context) {
        if (m_mode == Mode::best) {
            return llama_token(LogitSelection::firstMaximum(llama_get_logits_ith(context, -1), m_vocabSize));
        }
        if (m_mode == Mode::bestAllowed) {
            return m_allowedBest->next(llama_get_logits_ith(context, -1));
        }
        const llama_token token = m_mode == Mode::fewBest ? fromBest(llama_get_logits_ith(context, -1))
                                                          : common_sampler_sample(m_sampler.get(), context, -1);
        common_sampler_accept(m_sampler.get(), token, true);
        return token;
    }

private:
    enum class Mode { best, bestAllowed, fewBest, everyToken };

    llama_token fromBest(const float* logits) {
        // Suppressed tokens never take part: look past as many as there are.
        const std::vector<int> best = LogitSelection::largest(logits, m_vocabSize, m_topK + int(m_suppressed.size()));
        m_candidates.clear();
        for (const int id : best) {
            if (int(m_candidates.size()) < m_topK &&
                std::find(m_suppressed.begin(), m_suppressed.end(), id) == m_suppressed.end()) {
                m_candidates.push_back({llama_token(id), logits[id], 0.0f});
            }
        }
        llama_token_data_array candidates{m_candidates.data(), m_candidates.size(), -1, true};
        llama_sampler_apply(common_sampler_get(m_sampler.get()), &candidates);
        if (candidates.selected < 0 || size_t(candidates.selected) >= candidates.size) {
            throw GenerationError(GenerationError::Kind::decodingFailure, QStringLiteral("sampling chose no token"));
        }
        return candidates.data[candidates.selected].id;
    }

    int m_vocabSize;
    Mode m_mode = Mode::everyToken;
    int m_topK = 0;
    std::vector<llama_token> m_suppressed;
    std::vector<llama_token_data> m_candidates;
    common_sampler_ptr m_sampler;
    std::optional<AllowedBest> m_allowedBest;
};

size_t commonPrefix(const Tokens& a, const Tokens& b) {
    size_t n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n]) {
        ++n;
    }
    return n;
}

// The chunks as the slot's cache holds them: text tokens, and per picture one stand-in per
// position it takes, which no text token equals.
Tokens flatTokens(const mtmd_input_chunks* chunks) {
    Tokens flat;
    for (size_t i = 0; i < mtmd_input_chunks_size(chunks); ++i) {
        const mtmd_input_chunk* chunk = mtmd_input_chunks_get(chunks, i);
        if (mtmd_input_chunk_get_type(chunk) == MTMD_INPUT_CHUNK_TYPE_TEXT) {
            size_t count = 0;
            const llama_token* tokens = mtmd_input_chunk_get_tokens_text(chunk, &count);
            flat.insert(flat.end(), tokens, tokens + count);
        } else {
            flat.insert(flat.end(), size_t(mtmd_input_chunk_get_n_pos(chunk)), LLAMA_TOKEN_NULL);
        }
    }
    return flat;
}

// The most bytes of prompt text, spaces left out, that one token can stand for; 0 when no
// such bound is known. Byte-level BPE and SentencePiece tokens cover exactly the bytes of
// their piece (an unknown character, up to 4 bytes, becomes one token); only a special
// token that strips the whitespace beside it covers more, and then only whitespace.
// Tokenizers that normalise text (WordPiece, Unigram and the like) may fold any run of
// characters into one token: they get no bound.
size_t longestPiece(const llama_vocab* vocab) {
    const auto type = llama_vocab_type(vocab);
    if (type != LLAMA_VOCAB_TYPE_BPE && type != LLAMA_VOCAB_TYPE_SPM) {
        return 0;
    }
    size_t longest = 4;
    for (llama_token token = 0; token < llama_vocab_n_tokens(vocab); ++token) {
        longest = std::max(longest, common_token_to_piece(vocab, token, true).size());
    }
    return longest;
}

size_t bytesBesidesSpaces(const std::string& text) {
    return size_t(std::count_if(text.begin(), text.end(), [](char c) { return !std::isspace(static_cast<unsigned char>(c)); }));
}

QString stripCodeFence(QString text) {
    text = text.trimmed();
    if (text.startsWith(QLatin1String("```")) && text.endsWith(QLatin1String("```")) && text.size() >= 6) {
        const qsizetype firstLineEnd = text.indexOf(QLatin1Char('\n'));
        text = text.mid(firstLineEnd < 0 ? 3 : firstLineEnd + 1);
        text.chop(3);
    }
    return text.trimmed();
}
}

struct LlamaEngine::Impl {
    struct Slot {
        int owner = 0;       // session holding the slot, 0 when free
        CachePriority priority = CachePriority::sideJob;  // the owner's
        Tokens tokens;       // what the slot's cache holds, in order
        uint64_t lastUse = 0;
        llama_context* context = nullptr;  // the slot's own window, made when first used
    };

    Settings settings;
    StopFlag stop;
    int mostThreads = 0;       // of the thread pool: the setting, else the physical cores; at most the usable processors
    size_t longestPiece = 0;   // bytes of the vocabulary's longest token
    llama_model* model = nullptr;
    const llama_vocab* vocab = nullptr;
    common_chat_templates_ptr templates;
    std::vector<Slot> slotTable;
    llama_batch batch{};
    uint64_t clock = 0;
    LlamaStepStats stats;
    mtmd::context_ptr vision;  // the image projector, when one loaded
    ggml_threadpool* threadPool = nullptr;
    QString visionError;

    ~Impl() {
        vision.reset();
        templates.reset();
        if (batch.token) llama_batch_free(batch);
        for (const Slot& slot : slotTable) {
            if (slot.context) llama_free(slot.context);
        }
        if (threadPool) ggml_threadpool_free(threadPool);
        if (model) llama_model_free(model);
    }

    int slotFor(int session, CachePriority priority, const Tokens& prompt);
    llama_context* contextOf(int slot);
    int ownedSlot(int session) const;
    int bestFreeSlot(const Tokens& prompt) const;
    int leastRecentlyUsedSlot(CachePriority priority) const;
    void refuseWhatCannotFit(const std::string& prompt, qsizetype images) const;
    int threadsForReply() const;
    void decodePrompt(int slot, const Tokens& prompt);
    void keepCached(int slot, size_t keep, size_t promptSize);
    void loadProjector(const QString& path);
    mtmd::input_chunks_ptr imageChunks(const std::string& prompt, const QList<QByteArray>& images) const;
    void decodeImagePrompt(int slot, const mtmd_input_chunks* chunks, const Tokens& flat);
    void decode(int slot, const Tokens& tokens, size_t from, bool lastLogits);
    void throwIfStopped() const;
    common_chat_params render(const Transcript& transcript, const QList<LlamaToolSpec>& tools,
                              const GenerationOptions& options, const QString& mediaMarker) const;
    common_params_sampling sampling(const common_chat_params& chat, const GenerationOptions& options,
                                    bool structured, bool strictTools) const;
    ModelReply reply(const std::string& raw, const common_chat_parser_params& parser, bool toolsOffered,
                     bool structured) const;
};

LlamaEngine::LlamaEngine(const QString& path, const Settings& settings, StopFlag stop) : d(std::make_unique<Impl>()) {
    initialiseBackendOnce();
    d->settings = settings;
    d->stop = stop ? std::move(stop) : std::make_shared<std::atomic<bool>>(false);
    // More threads than processors only wait for each other, and a count in the thousands
    // crashes llama.cpp's pool or asks it for a terabyte.
    const int wanted = settings.threads > 0 ? settings.threads : common_cpu_get_num_math();
    d->mostThreads = std::clamp(wanted, 1, IdleProcessors::usable());
    llama_model_params modelParams = llama_model_default_params();
    modelParams.n_gpu_layers = 0;
    modelParams.progress_callback = continueLoading;
    modelParams.progress_callback_user_data = d->stop.get();
    d->model = llama_model_load_from_file(utf8(path).c_str(), modelParams);
    if (!d->model) {
        throw std::runtime_error(notStopped(d->stop.get()) ? "cannot load the model file " + utf8(path)
                                                          : std::string("loading was stopped"));
    }
    d->vocab = llama_model_get_vocab(d->model);
    d->longestPiece = longestPiece(d->vocab);

    // One pool for every decode, as llama.cpp's own tools keep it, instead of one made per step.
    ggml_threadpool_params pool = ggml_threadpool_params_default(d->mostThreads);
    d->threadPool = ggml_threadpool_new(&pool);
    d->batch = llama_batch_init(batchTokens, 0, 1);
    d->slotTable.resize(size_t(std::max(settings.slotCount, 1)));
    try {
        d->templates = common_chat_templates_init(d->model, "");
    } catch (const std::exception& error) {
        throw std::runtime_error(std::string("the model's chat template is unusable: ") + error.what());
    }
    if (!settings.projectorPath.isEmpty() && notStopped(d->stop.get())) {
        d->loadProjector(settings.projectorPath);
    }
    if (!notStopped(d->stop.get())) {
        throw std::runtime_error("loading was stopped");
    }
}

LlamaEngine::~LlamaEngine() = default;

int LlamaEngine::slotContext() const {
    return d->settings.slotContext;
}

int LlamaEngine::threads() const {
    return d->mostThreads;
}

bool LlamaEngine::seesImages() const {
    return d->vision != nullptr;
}

QString LlamaEngine::imageError() const {
    return d->visionError;
}

int LlamaEngine::tokenCount(const QString& text) const {
    return int(common_tokenize(d->vocab, utf8(text), false, false).size());
}

LlamaStepStats LlamaEngine::lastStats() const {
    return d->stats;
}

void LlamaEngine::releaseSession(int session) {
    // The tokens stay: a later session that starts alike reuses them.
    for (auto& slot : d->slotTable) {
        if (slot.owner == session) {
            slot.owner = 0;
        }
    }
}

// Live sessions lose their slot only when no slot is free, side jobs before conversations.
int LlamaEngine::Impl::slotFor(int session, CachePriority priority, const Tokens& prompt) {
    int chosen = ownedSlot(session);
    if (chosen < 0) chosen = bestFreeSlot(prompt);
    if (chosen < 0) chosen = leastRecentlyUsedSlot(CachePriority::sideJob);
    if (chosen < 0) chosen = leastRecentlyUsedSlot(CachePriority::conversation);
    Slot& slot = slotTable[size_t(chosen)];
    slot.owner = session;
    slot.priority = priority;
    slot.lastUse = ++clock;
    return chosen;
}

int LlamaEngine::Impl::ownedSlot(int session) const {
    for (size_t i = 0; i < slotTable.size(); ++i) {
        if (slotTable[i].owner == session) return int(i);
    }
    return -1;
}

// A free slot that holds most of the prompt or whose cache the prompt mostly continues; else
// an empty one, its window already made if there is one; else the least recently used. A few
// shared tokens (an opening two prompts have in common) are not worth another session's cache.
int LlamaEngine::Impl::bestFreeSlot(const Tokens& prompt) const {
    int continued = -1;
    size_t continuedShared = 0;
    int empty = -1;
    int oldest = -1;
    for (size_t i = 0; i < slotTable.size(); ++i) {
        const Slot& slot = slotTable[i];
        if (slot.owner != 0) continue;
        const size_t shared = commonPrefix(slot.tokens, prompt);
        const bool worthKeeping = shared > 0 && shared * 2 >= std::min(slot.tokens.size(), prompt.size());
        if (worthKeeping && (continued < 0 || shared > continuedShared)) {
            continued = int(i);
            continuedShared = shared;
        }
        if (slot.tokens.empty() && (empty < 0 || (slot.context && !slotTable[size_t(empty)].context))) {
            empty = int(i);
        }
        if (oldest < 0 || slot.lastUse < slotTable[size_t(oldest)].lastUse) {
            oldest = int(i);
        }
    }
    return continued >= 0 ? continued : empty >= 0 ? empty : oldest;
}

// Tokenizing a prompt costs time and memory in proportion to its length: one that is sure to
// overflow the window is refused by its size first. Each picture's marker becomes at least
// one token of its own.
void LlamaEngine::Impl::refuseWhatCannotFit(const std::string& prompt, qsizetype images) const {
    if (longestPiece == 0) {
        return;
    }
    const size_t markerBytes = size_t(images) * std::strlen(mtmd_default_marker());
    const size_t text = bytesBesidesSpaces(prompt);
    const size_t fewestTokens = (text - std::min(text, markerBytes) + longestPiece - 1) / longestPiece;
    if (fewestTokens >= size_t(settings.slotContext)) {
        throw GenerationError(GenerationError::Kind::exceededContextWindowSize,
                              QStringLiteral("at least %1 prompt tokens, the window holds %2")
                                  .arg(fewestTokens)
                                  .arg(settings.slotContext));
    }
}

// Workers beyond the idle processors wait for each other at every step on a busy machine:
// unless the user set a count, a reply takes the processors idle as it starts.
int LlamaEngine::Impl::threadsForReply() const {
    return settings.threads > 0 ? mostThreads : std::min(IdleProcessors::count(), mostThreads);
}

// Among the slots of this priority; -1 when there is none.
int LlamaEngine::Impl::leastRecentlyUsedSlot(CachePriority priority) const {
    int chosen = -1;
    for (size_t i = 0; i < slotTable.size(); ++i) {
        if (slotTable[i].priority != priority) continue;
        if (chosen < 0 || slotTable[i].lastUse < slotTable[size_t(chosen)].lastUse) chosen = int(i);
    }
    return chosen;
}

// A session's window and its cache take memory only once a session uses them; a window once
// made stays for whichever session takes the slot next.
llama_context* LlamaEngine::Impl::contextOf(int slot) {
    Slot& target = slotTable[size_t(slot)];
    if (target.context) {
        return target.context;
    }
    llama_context_params params = llama_context_default_params();
    params.n_seq_max = 1;
    params.n_ctx = uint32_t(settings.slotContext);
    params.n_batch = uint32_t(batchTokens);
    if (!vision) {
        params.n_ubatch = uint32_t(stepTokens);
    }
    params.n_threads = mostThreads;
    params.n_threads_batch = mostThreads;
    params.no_perf = true;
    target.context = llama_init_from_model(model, params);
    if (!target.context) {
        throw GenerationError(GenerationError::Kind::decodingFailure, QStringLiteral("cannot create a context for the model"));
    }
    llama_set_abort_callback(target.context, abortStep, stop.get());
    if (threadPool) {
        llama_attach_threadpool(target.context, threadPool, threadPool);
    }
    return target.context;
}

void LlamaEngine::Impl::decode(int slot, const Tokens& tokens, size_t from, bool lastLogits) {
    Slot& target = slotTable[size_t(slot)];
    llama_context* context = target.context;
    const size_t batchSize = size_t(llama_n_batch(context));
    for (size_t start = from; start < tokens.size(); start += batchSize) {
        // A long prompt is many batches: a stop ends it at the next one.
        throwIfStopped();
        common_batch_clear(batch);
        const size_t end = std::min(tokens.size(), start + batchSize);
        for (size_t i = start; i < end; ++i) {
            const bool logits = lastLogits && i + 1 == tokens.size();
            common_batch_add(batch, tokens[i], llama_pos(target.tokens.size()), {0}, logits);
            target.tokens.push_back(tokens[i]);
        }
        if (llama_decode(context, batch) != 0) {
            llama_memory_seq_rm(llama_get_memory(context), 0, -1, -1);
            target.tokens.clear();
            throwIfStopped();
            throw GenerationError(GenerationError::Kind::decodingFailure, QStringLiteral("decoding failed"));
        }
    }
}

void LlamaEngine::Impl::throwIfStopped() const {
    if (!notStopped(stop.get())) {
        throw GenerationError(GenerationError::Kind::decodingFailure, QStringLiteral("the answer was stopped"));
    }
}

void LlamaEngine::Impl::decodePrompt(int slot, const Tokens& prompt) {
    Slot& target = slotTable[size_t(slot)];
    // The last prompt token is decoded again when everything matched: its logits start the answer.
    keepCached(slot, std::min(commonPrefix(target.tokens, prompt), prompt.size() - 1), prompt.size());
    decode(slot, prompt, target.tokens.size(), true);
}

// Cuts the slot's cache after `keep` tokens, or empties it when the cache cannot cut there.
void LlamaEngine::Impl::keepCached(int slot, size_t keep, size_t promptSize) {
    Slot& target = slotTable[size_t(slot)];
    llama_memory_t memory = llama_get_memory(target.context);
    if (!llama_memory_seq_rm(memory, 0, llama_pos(keep), -1)) {
        llama_memory_seq_rm(memory, 0, -1, -1);
        target.tokens.clear();
    } else {
        target.tokens.resize(keep);
    }
    stats.reusedTokens = int(target.tokens.size());
    stats.decodedTokens = int(promptSize - target.tokens.size());
}

// Pictures are the projector's: without one the text model works on, blind.
void LlamaEngine::Impl::loadProjector(const QString& path) {
    mtmd_context_params params = mtmd_context_params_default();
    params.use_gpu = false;
    params.print_timings = false;
    params.warmup = false;
    params.n_threads = mostThreads;
    vision.reset(mtmd_init_from_file(utf8(path).c_str(), model, params));
    if (vision && !mtmd_support_vision(vision.get())) {
        vision.reset();
    }
    if (!vision) {
        visionError = QStringLiteral("cannot load the image projector ") + path;
    }
}

// The rendered chat cut at its media markers, each picture decoded from its PNG bytes.
mtmd::input_chunks_ptr LlamaEngine::Impl::imageChunks(const std::string& prompt, const QList<QByteArray>& images) const {
    mtmd::bitmaps bitmaps;
    for (const QByteArray& image : images) {
        const mtmd_helper_bitmap_wrapper decoded = mtmd_helper_bitmap_init_from_buf(
            vision.get(), reinterpret_cast<const unsigned char*>(image.constData()), size_t(image.size()), false,
            mtmd_helper_init_opt_default());
        if (decoded.video_ctx) {
            mtmd_helper_video_free(decoded.video_ctx);
        }
        if (!decoded.bitmap) {
            throw GenerationError(GenerationError::Kind::decodingFailure, QStringLiteral("cannot read an attached picture"));
        }
        bitmaps.entries.emplace_back(decoded.bitmap);
    }
    mtmd::input_chunks_ptr chunks(mtmd_input_chunks_init());
    const mtmd_input_text text{prompt.c_str(), prompt.size(), true, true};
    auto pointers = bitmaps.c_ptr();
    if (mtmd_tokenize(vision.get(), chunks.get(), &text, pointers.data(), pointers.size()) != 0) {
        throw GenerationError(GenerationError::Kind::decodingFailure, QStringLiteral("cannot prepare the pictures"));
    }
    return chunks;
}

// The text before the first picture is reused from the cache like any prompt; the pictures
// and what follows them are evaluated again.
void LlamaEngine::Impl::decodeImagePrompt(int slot, const mtmd_input_chunks* chunks, const Tokens& flat) {
    Slot& target = slotTable[size_t(slot)];
    const size_t leadingText = size_t(std::find(flat.begin(), flat.end(), LLAMA_TOKEN_NULL) - flat.begin());
    keepCached(slot, std::min(commonPrefix(target.tokens, flat), leadingText), flat.size());
    const Tokens leading(flat.begin(), flat.begin() + std::ptrdiff_t(leadingText));
    decode(slot, leading, target.tokens.size(), false);
    const size_t count = mtmd_input_chunks_size(chunks);
    const bool startsWithText = mtmd_input_chunk_get_type(mtmd_input_chunks_get(chunks, 0)) == MTMD_INPUT_CHUNK_TYPE_TEXT;
    for (size_t i = startsWithText ? 1 : 0; i < count; ++i) {
        throwIfStopped();
        // The helper adds text chunks' tokens to this.
        llama_pos next = llama_pos(target.tokens.size());
        const int failed = mtmd_helper_eval_chunk_single(vision.get(), target.context, mtmd_input_chunks_get(chunks, i),
                                                         next, 0, llama_n_batch(target.context), i + 1 == count, &next);
        if (failed != 0) {
            llama_memory_seq_rm(llama_get_memory(target.context), 0, -1, -1);
            target.tokens.clear();
            throw GenerationError(GenerationError::Kind::decodingFailure, QStringLiteral("cannot evaluate the pictures"));
        }
        target.tokens.insert(target.tokens.end(), flat.begin() + std::ptrdiff_t(target.tokens.size()),
                             flat.begin() + next);
    }
}

common_chat_params LlamaEngine::Impl::render(const Transcript& transcript, const QList<LlamaToolSpec>& tools,
                                             const GenerationOptions& options, const QString& mediaMarker) const {
    common_chat_templates_inputs inputs;
    inputs.messages = chatMessages(transcript, mediaMarker);
    for (const LlamaToolSpec& tool : tools) {
        inputs.tools.push_back({utf8(tool.name), utf8(tool.description), schemaJson(tool.parameters)});
    }
    inputs.tool_choice = options.toolChoiceRequired && !tools.isEmpty() ? COMMON_CHAT_TOOL_CHOICE_REQUIRED
                                                                        : COMMON_CHAT_TOOL_CHOICE_AUTO;
    const TranscriptEntry* prompt = lastPrompt(transcript);
    if (prompt && prompt->responseSchema) {
        inputs.json_schema = schemaJson(*prompt->responseSchema);
    }
    inputs.add_generation_prompt = true;
    inputs.enable_thinking = false;
    try {
        return common_chat_templates_apply(templates.get(), inputs);
    } catch (const std::exception& error) {
        throw GenerationError(GenerationError::Kind::decodingFailure,
                              QStringLiteral("cannot render the chat: ") + QString::fromStdString(error.what()));
    }
}

common_params_sampling LlamaEngine::Impl::sampling(const common_chat_params& chat, const GenerationOptions& options,
                                                   bool structured, bool strictTools) const {
    common_params_sampling params;
    if (options.temperature) {
        params.temp = float(*options.temperature);
    }
    if (options.greedy) {
        params.samplers = {COMMON_SAMPLER_TYPE_TOP_K};
        params.top_k = 1;
    }
    if (!chat.grammar.empty()) {
        const auto type = structured ? COMMON_GRAMMAR_TYPE_OUTPUT_FORMAT : COMMON_GRAMMAR_TYPE_TOOL_CALLS;
        params.grammar = {type, strictTools ? strictToolGrammar(chat.grammar) : chat.grammar};
        params.grammar_lazy = chat.grammar_lazy && !strictTools;
        params.generation_prompt = chat.generation_prompt;
        for (common_grammar_trigger trigger : chat.grammar_triggers) {
            if (trigger.type == COMMON_GRAMMAR_TRIGGER_TYPE_TOKEN && trigger.token == LLAMA_TOKEN_NULL) {
                const Tokens ids = common_tokenize(vocab, trigger.value, false, true);
                if (ids.size() == 1) {
                    trigger.token = ids.front();
                } else {
                    trigger.type = COMMON_GRAMMAR_TRIGGER_TYPE_WORD;
                }
            }
            params.grammar_triggers.push_back(trigger);
        }
    }
    for (const std::string& preserved : chat.preserved_tokens) {
        const Tokens ids = common_tokenize(vocab, preserved, false, true);
        if (ids.size() == 1) {
            params.preserved_tokens.insert(ids.front());
        }
    }
    return params;
}

ModelReply LlamaEngine::Impl::reply(const std::string& raw, const common_chat_parser_params& parser,
                                    bool toolsOffered, bool structured) const {
    common_chat_msg parsed;
    bool complete = true;
    try {
        parsed = common_chat_parse(raw, false, parser);
    } catch (const std::exception&) {
        // Cut off by the length limit, or off the format: keep the text before any call.
        complete = false;
        try {
            parsed = common_chat_parse(raw, true, parser);
        } catch (const std::exception&) {
            parsed.content = raw;
        }
    }
    ModelReply result;
    if (complete && toolsOffered && !parsed.tool_calls.empty()) {
        for (const common_chat_tool_call& call : parsed.tool_calls) {
            const QJsonDocument arguments = QJsonDocument::fromJson(QByteArray::fromStdString(call.arguments));
            if (!arguments.isObject()) {
                throw GenerationError(GenerationError::Kind::decodingFailure,
                                      QStringLiteral("tool arguments are not a JSON object"));
            }
            const QString id = call.id.empty() ? QUuid::createUuid().toString(QUuid::WithoutBraces)
                                               : QString::fromStdString(call.id);
            result.toolCalls.append({id, QString::fromStdString(call.name), arguments.object()});
        }
        return result;
    }
    result.text = completeUtf8(parsed.content);
    if (structured) {
        result.text = stripCodeFence(result.text);
    }
    return result;
}

ModelReply LlamaEngine::generate(int session, CachePriority priority, const Transcript& transcript,
                                 const QList<LlamaToolSpec>& tools, const GenerationOptions& options,
                                 const std::function<void(const QString&)>& onSnapshot) {
    d->stats = {};
    // Requests queued behind a stopped one end before the chat is even rendered.
    d->throwIfStopped();
    const auto started = Clock::now();
    const TranscriptEntry* prompt = lastPrompt(transcript);
    const bool structured = prompt && prompt->responseSchema;
    const bool strictTools = options.toolChoiceRequired && !tools.isEmpty();
    const QList<QByteArray> images = d->vision ? promptImages(transcript) : QList<QByteArray>{};
    const QString mediaMarker = images.isEmpty() ? QString() : QString::fromUtf8(mtmd_default_marker());
    const common_chat_params chat = d->render(transcript, tools, options, mediaMarker);
    d->refuseWhatCannotFit(chat.prompt, images.size());

    // Pictures cut the prompt into text and picture chunks.
    const mtmd::input_chunks_ptr chunks = images.isEmpty() ? nullptr : d->imageChunks(chat.prompt, images);
    const Tokens promptTokens = chunks ? flatTokens(chunks.get()) : common_tokenize(d->vocab, chat.prompt, true, true);
    d->stats.promptTokens = int(promptTokens.size());
    if (promptTokens.empty()) {
        throw GenerationError(GenerationError::Kind::decodingFailure, QStringLiteral("the chat rendered empty"));
    }
    if (int(promptTokens.size()) >= d->settings.slotContext) {
        throw GenerationError(GenerationError::Kind::exceededContextWindowSize,
                              QStringLiteral("%1 prompt tokens, the window holds %2")
                                  .arg(promptTokens.size())
                                  .arg(d->settings.slotContext));
    }
    d->stats.renderSeconds = secondsSince(started);
    d->stats.threads = d->threadsForReply();
    const auto decodingStarted = Clock::now();
    const int slot = d->slotFor(session, priority, promptTokens);
    llama_context* context = d->contextOf(slot);
    llama_set_n_threads(context, d->stats.threads, d->stats.threads);
    d->throwIfStopped();
    if (chunks) {
        d->decodeImagePrompt(slot, chunks.get(), promptTokens);
    } else {
        d->decodePrompt(slot, promptTokens);
    }
    d->stats.promptSeconds = secondsSince(decodingStarted);

    TokenPicker picker(d->model, d->sampling(chat, options, structured, strictTools), options.greedy);
    common_chat_parser_params parser(chat);
    parser.parser.load(chat.parser);
    parser.parse_tool_calls = !tools.isEmpty();

    const auto generationStarted = Clock::now();
    std::string raw;
    size_t settled = 0;  // of raw, whole UTF-8
    QString shown;
    Clock::time_point lastSnapshot;
    for (int produced = 0; produced < options.maximumResponseTokens; ++produced) {
        d->throwIfStopped();
        const llama_token token = picker.next(context);
        if (llama_vocab_is_eog(d->vocab, token)) {
            break;
        }
        Utf8Repair::append(raw, settled, common_token_to_piece(context, token, true));
        ++d->stats.generatedTokens;
        const auto stop = std::find_if(chat.additional_stops.begin(), chat.additional_stops.end(),
                                       [&](const std::string& s) { return !s.empty() && raw.ends_with(s); });
        if (stop != chat.additional_stops.end()) {
            raw.resize(raw.size() - stop->size());
            break;
        }
        if (int(d->slotTable[size_t(slot)].tokens.size()) + 1 >= d->settings.slotContext) {
            throw GenerationError(GenerationError::Kind::exceededContextWindowSize,
                                  QStringLiteral("the answer filled the context window"));
        }
        const auto stepStarted = Clock::now();
        d->decode(slot, {token}, 0, true);
        d->stats.stepSeconds += secondsSince(stepStarted);
        if (onSnapshot && Clock::now() - lastSnapshot >= snapshotInterval) {
            try {
                const QString visible = completeUtf8(common_chat_parse(raw, true, parser).content);
                if (visible != shown && !visible.isEmpty()) {
                    shown = visible;
                    onSnapshot(shown);
                    lastSnapshot = Clock::now();
                }
            } catch (const std::exception&) {
                // Not parseable yet; the next token may complete it.
            }
        }
    }
    d->stats.generationSeconds = secondsSince(generationStarted);
    return d->reply(raw, parser, !tools.isEmpty(), structured);
}
