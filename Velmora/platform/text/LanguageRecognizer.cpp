#include "platform/text/LanguageRecognizer.h"

#include "platform/text/CommonWords.h"
#include "platform/text/TextFold.h"

#include <QMutex>
#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <memory>

#include <fingerprint.h>

namespace {

// Calibration: a clear everyday sentence ends well above 0.6, a lone word shared by the
// languages stays below it.
constexpr double ngramWeight = 1.0;
constexpr double commonWordWeight = 1.0;
constexpr int profileSize = 400;         // n-grams per exttextcat profile
constexpr int missingNgramPenalty = 400; // exttextcat's distance for an n-gram a profile lacks

struct FingerprintDeleter {
    void operator()(void* fingerprint) const { fp_Done(fingerprint); }
};
using Fingerprint = std::unique_ptr<void, FingerprintDeleter>;

Fingerprint newFingerprint() {
    Fingerprint fingerprint(fp_Init("velmora"));
    if (fingerprint) fp_SetProperty(fingerprint.get(), TCPROP_UTF8AWARE, TC_TRUE);
    return fingerprint;
}

// Profiles are read once per process and only read afterwards, so threads share them.
void* profile(const QString& language) {
    static QMutex mutex;
    static std::map<QString, Fingerprint> loaded;
    const QMutexLocker lock(&mutex);
    auto found = loaded.find(language);
    if (found == loaded.end()) {
        const bool plainCode = std::all_of(language.begin(), language.end(), [](QChar c) { return c >= u'a' && c <= u'z'; });
        const QByteArray path = QStringLiteral(VELMORA_EXTTEXTCAT_DATA "/%1.lm").arg(language).toLocal8Bit();
        Fingerprint read = newFingerprint();
        if (!plainCode || !read || !fp_Read(read.get(), path.constData(), profileSize)) read.reset();
        found = loaded.emplace(language, std::move(read)).first;
    }
    return found->second.get();
}

// Lower-case words: letters, marks and apostrophes; digits and punctuation separate them.
QStringList words(const QString& text) {
    QStringList found;
    QString current;
    for (const QChar c : TextFold::lower(text.normalized(QString::NormalizationForm_C))) {
        if (c.isLetter() || c.isMark() || c == u'\'' || c == u'\u2019') {
            current += c == u'\u2019' ? QChar(u'\'') : c;
        } else if (!current.isEmpty()) {
            found.append(current);
            current.clear();
        }
    }
    if (!current.isEmpty()) found.append(current);
    return found;
}

// How far the text's n-gram ranks lie from each profile, as a share of the largest possible
// distance; also the number of n-grams the text gave, which says how much the shares can be trusted.
struct NgramDistances {
    std::vector<double> shares;
    int ngrams = 0;
};

NgramDistances ngramDistances(const QStringList& textWords, const QStringList& languages) {
    NgramDistances result;
    const QByteArray joined = textWords.join(QLatin1Char(' ')).toUtf8();
    Fingerprint unknown = newFingerprint();
    if (!unknown || !fp_Create(unknown.get(), joined.constData(), joined.size(), profileSize)) return result;
    // Against a profile without n-grams every n-gram of the text pays the full penalty.
    const Fingerprint empty = newFingerprint();
    const int worst = empty ? fp_Compare(empty.get(), unknown.get(), INT_MAX) : 0;
    if (worst <= 0) return result;
    result.ngrams = worst / missingNgramPenalty;
    for (const QString& language : languages)
        result.shares.push_back(double(fp_Compare(profile(language), unknown.get(), INT_MAX)) / worst);
    return result;
}

std::vector<double> softmax(const std::vector<double>& logits) {
    const double top = *std::max_element(logits.begin(), logits.end());
    std::vector<double> weights;
    for (double logit : logits) weights.push_back(std::exp(logit - top));
    double total = 0;
    for (double weight : weights) total += weight;
    for (double& weight : weights) weight /= total;
    return weights;
}

} // namespace

LanguageRecognizer::LanguageRecognizer(QStringList languages, QHash<QString, double> priors)
    : m_priors(std::move(priors)) {
    for (const QString& language : languages)
        if (!m_languages.contains(language) && profile(language) && !CommonWords::of(language).isEmpty())
            m_languages.append(language);
}

double LanguageRecognizer::prior(const QString& language) const {
    return m_priors.value(language, 1.0 / m_languages.size());
}

std::vector<LanguageHypothesis> LanguageRecognizer::hypotheses(const QString& text, int maximum) const {
    const QStringList textWords = words(text);
    if (textWords.isEmpty() || m_languages.isEmpty() || maximum <= 0) return {};
    const NgramDistances distances = ngramDistances(textWords, m_languages);
    if (distances.shares.empty()) return {};

    // Rank distances of more n-grams are more certain; the square root keeps long texts from
    // turning small differences into certainty.
    const double ngramScale = ngramWeight * std::sqrt(double(distances.ngrams));
    std::vector<double> logits;
    for (qsizetype i = 0; i < m_languages.size(); ++i) {
        const QSet<QString>& common = CommonWords::of(m_languages[i]);
        const auto hits = std::count_if(textWords.begin(), textWords.end(), [&](const QString& w) { return common.contains(w); });
        logits.push_back(std::log(prior(m_languages[i])) - ngramScale * distances.shares[i] + commonWordWeight * double(hits));
    }
    const std::vector<double> probabilities = softmax(logits);

    std::vector<LanguageHypothesis> ranked;
    for (qsizetype i = 0; i < m_languages.size(); ++i) ranked.push_back({m_languages[i], probabilities[i]});
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.probability > b.probability; });
    ranked.resize(std::min<size_t>(ranked.size(), size_t(maximum)));
    return ranked;
}
