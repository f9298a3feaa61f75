#include "documents/TextEncoding.h"

#include <QStringDecoder>
#include <array>

namespace {
// 0x80 to 0x9F; the five codes Windows-1252 leaves free keep their Latin-1 meaning.
constexpr std::array<char16_t, 32> windows1252High{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Bytes looked at to tell UTF-16 without a byte-order mark by its zero bytes.
constexpr qsizetype sniffedBytes = 4096;

bool startsWith(const QByteArray& bytes, const char* mark) {
    return bytes.startsWith(QByteArray::fromRawData(mark, 2));
}

// Text of Latin letters in UTF-16 has a zero byte in nearly every pair, always on the same
// side: the high one, after the low in little-endian order. Other text never has those.
std::optional<QStringDecoder::Encoding> utf16ByZeros(const QByteArray& bytes) {
    const qsizetype pairs = std::min(bytes.size(), sniffedBytes) / 2;
    if (pairs < 2)
        return std::nullopt;
    qsizetype zerosFirst = 0;
    qsizetype zerosSecond = 0;
    for (qsizetype pair = 0; pair < pairs; ++pair) {
        zerosFirst += bytes.at(2 * pair) == '\0';
        zerosSecond += bytes.at(2 * pair + 1) == '\0';
    }
    const auto mostly = [pairs](qsizetype zeros) { return zeros * 10 >= pairs * 4; };
    const auto hardly = [pairs](qsizetype zeros) { return zeros * 20 <= pairs; };
    if (mostly(zerosSecond) && hardly(zerosFirst))
        return QStringDecoder::Utf16LE;
    if (mostly(zerosFirst) && hardly(zerosSecond))
        return QStringDecoder::Utf16BE;
    return std::nullopt;
}

std::optional<QStringDecoder::Encoding> utf16Of(const QByteArray& bytes) {
    if (startsWith(bytes, "\xFF\xFE"))
        return QStringDecoder::Utf16LE;
    if (startsWith(bytes, "\xFE\xFF"))
        return QStringDecoder::Utf16BE;
    return utf16ByZeros(bytes);
}

// A file pieced together from two programs can be UTF-8 in some lines and Windows-1252 in
// others: each line in the encoding it is valid in.
QString byLine(const QByteArray& bytes) {
    QString text;
    text.reserve(bytes.size());
    qsizetype start = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        end = end < 0 ? bytes.size() : end + 1;
        const QByteArray line = bytes.sliced(start, end - start);
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString decoded = utf8(line);
        text += utf8.hasError() ? TextEncoding::fromWindows1252(line) : decoded;
        start = end;
    }
    return text;
}
}

namespace TextEncoding {
bool isUtf16(const QByteArray& bytes) {
    return utf16Of(bytes).has_value();
}

QString decoded(const QByteArray& bytes) {
    if (const auto utf16 = utf16Of(bytes)) {
        QStringDecoder decoder(*utf16);
        return decoder(bytes);
    }
    // Stateless: a Windows-1252 letter as the last byte is an error, not a sequence to be continued.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return byLine(bytes);
}

QString fromWindows1252(const QByteArray& bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        *out++ = QChar(byte >= 0x80 && byte < 0xA0 ? windows1252High[byte - 0x80] : char16_t(byte));
    }
    return text;
}
}
