/*
 * Walks an RTF byte string forward from its first brace and builds the text it holds. Braces push
 * and pop the formatting state, so a setting made in a group ends with it; a backslash leads to a
 * control symbol or word, which may change that state or add text. Plain and hex-escaped bytes are
 * gathered and decoded together once other text must be written, a group opens or closes, or the
 * code page changes. The default code page, the default font and the font table's code pages are
 * shared by all groups.
 */
#include "platform/richtext/RtfReader.h"

#include "platform/richtext/CodePage.h"

#include <QSet>

namespace {
// Groups that hold no body text when they begin with one of these words.
const QSet<QByteArray>& skippedDestinations() {
    static const QSet<QByteArray> words{
        "colortbl", "stylesheet", "info", "pict", "header", "headerl", "headerr", "headerf",
        "footer", "footerl", "footerr", "footerf", "footnote", "fldinst", "listtable",
        "listoverridetable", "revtbl", "rsidtbl", "xmlnstbl", "themedata", "colorschememapping",
        "datastore", "latentstyles", "generator", "objdata", "nonshppict", "private", "template",
        "filetbl", "pgdsctbl", "bkmkstart", "bkmkend", "txe", "xe", "tc", "atnauthor", "annotation"};
    return words;
}

const QHash<QByteArray, QString>& textOfWords() {
    static const QHash<QByteArray, QString> words{
        {"par", QStringLiteral("\n")}, {"line", QStringLiteral("\n")}, {"sect", QStringLiteral("\n")},
        {"page", QStringLiteral("\n")}, {"row", QStringLiteral("\n")}, {"nestrow", QStringLiteral("\n")},
        {"tab", QStringLiteral("\t")}, {"cell", QStringLiteral("\t")}, {"nestcell", QStringLiteral("\t")},
        {"emdash", QStringLiteral("\u2014")}, {"endash", QStringLiteral("\u2013")},
        {"bullet", QStringLiteral("\u2022")}, {"lquote", QStringLiteral("\u2018")},
        {"rquote", QStringLiteral("\u2019")}, {"ldblquote", QStringLiteral("\u201C")},
        {"rdblquote", QStringLiteral("\u201D")}, {"emspace", QStringLiteral("\u2003")},
        {"enspace", QStringLiteral("\u2002")}, {"qmspace", QStringLiteral("\u2005")},
    };
    return words;
}

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

int hexValue(char c) {
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool startsAsRtf(const QByteArray& rtf) {
    return rtf.trimmed().startsWith("{\\rtf");
}
}

std::optional<QString> RtfReader::plainText(const QByteArray& rtf) {
    if (!startsAsRtf(rtf))
        return std::nullopt;
    return RtfReader(rtf).read();
}

// Whatever precedes the document's group is not part of it.
RtfReader::RtfReader(const QByteArray& rtf) : m_rtf(rtf), m_position(rtf.indexOf('{')) {}

QString RtfReader::read() {
    while (m_position < m_rtf.size()) {
        const char c = m_rtf.at(m_position++);
        if (c == '{') {
            openGroup();
        } else if (c == '}') {
            closeGroup();
        } else if (c == '\\') {
            readControl();
        } else if (c != '\r' && c != '\n') {
            appendByte(c);
            // Raw line breaks are passed over without clearing the flag, so a destination word
            // still counts as the group's first when it stands on the next line.
            m_groupJustOpened = false;
        }
    }
    flushBytes();
    return m_text;
}

void RtfReader::openGroup() {
    flushBytes();
    // The new group starts as a copy of the current one, so skipping, the font's code page and the
    // fallback length carry inwards.
    m_outer.append(m_group);
    m_groupJustOpened = true;
}

void RtfReader::closeGroup() {
    flushBytes();
    m_fallbackLeft = 0;
    m_groupJustOpened = false;
    if (!m_outer.isEmpty())
        m_group = m_outer.takeLast();
}

void RtfReader::readControl() {
    if (m_position >= m_rtf.size())
        return;
    const char c = m_rtf.at(m_position);
    if (isLetter(c)) {
        readControlWord();
        return;
    }
    ++m_position;
    const bool opensGroup = m_groupJustOpened;
    m_groupJustOpened = false;
    switch (c) {
    case '\'':
        readHexByte();
        break;
    case '*':
        // An ignorable destination: nothing in it is body text this reader knows.
        if (opensGroup)
            m_group.skipped = true;
        break;
    case '\\':
    case '{':
    case '}':
        appendByte(c);
        break;
    case '~':
        appendText(QStringLiteral("\u00A0"));
        break;
    case '_':
        appendText(QStringLiteral("\u2011"));
        break;
    case '\n':
    case '\r':
        // For a backslash before CR LF only the CR is taken here; the main loop drops the LF, so
        // one break results.
        appendText(QStringLiteral("\n"));
        break;
    default:
        break;  // optional hyphen, index and formula symbols
    }
}

void RtfReader::readControlWord() {
    const qsizetype start = m_position;
    while (m_position < m_rtf.size() && isLetter(m_rtf.at(m_position)))
        ++m_position;
    const QByteArray word = m_rtf.mid(start, m_position - start);
    const qsizetype numberStart = m_position;
    if (m_position < m_rtf.size() && m_rtf.at(m_position) == '-')
        ++m_position;
    while (m_position < m_rtf.size() && isDigit(m_rtf.at(m_position)))
        ++m_position;
    std::optional<int> parameter;
    if (m_position > numberStart) {
        bool ok = false;
        const int value = m_rtf.mid(numberStart, m_position - numberStart).toInt(&ok);
        // A number too large for int, or a lone minus sign, leaves the word without a parameter.
        if (ok)
            parameter = value;
    }
    // One space belongs to the word as its delimiter; a second one is text.
    if (m_position < m_rtf.size() && m_rtf.at(m_position) == ' ')
        ++m_position;
    applyControlWord(word, parameter);
}

void RtfReader::readHexByte() {
    const int high = m_position < m_rtf.size() ? hexValue(m_rtf.at(m_position)) : -1;
    const int low = m_position + 1 < m_rtf.size() ? hexValue(m_rtf.at(m_position + 1)) : -1;
    // Without two hex digits nothing more is consumed, and what follows is read as ordinary input.
    if (high < 0 || low < 0)
        return;
    m_position += 2;
    appendByte(char(high * 16 + low));
}

void RtfReader::applyControlWord(const QByteArray& word, std::optional<int> parameter) {
    const bool opensGroup = m_groupJustOpened;
    m_groupJustOpened = false;
    if (opensGroup && applyDestination(word))
        return;
    // Inside the font table a word such as f defines a font instead of choosing one, so it must
    // not reach applyCharacterSet.
    if (m_group.fontTable) {
        applyFontTableWord(word, parameter);
        return;
    }
    if (applyCharacterSet(word, parameter))
        return;
    if (word == "bin") {
        // Raw binary may contain braces and backslashes, so it is jumped over even in a skipped
        // group. A length past the end simply ends the reading loop.
        m_position += qMax(0, parameter.value_or(0));
        return;
    }
    if (word == "u" && parameter) {
        appendUnicode(*parameter);
        return;
    }
    if (word == "uc" && parameter) {
        m_group.fallbackLength = qMax(0, *parameter);
        return;
    }
    if (const auto text = textOfWords().find(word); text != textOfWords().end())
        appendText(*text);
}

bool RtfReader::applyDestination(const QByteArray& word) {
    if (word == "fonttbl") {
        m_group.fontTable = true;
        // The font names are no body text, but the control words are still read for the code
        // pages.
        m_group.skipped = true;
        return true;
    }
    if (!skippedDestinations().contains(word))
        return false;
    m_group.skipped = true;
    return true;
}

bool RtfReader::applyCharacterSet(const QByteArray& word, std::optional<int> parameter) {
    if (word == "ansicpg" && parameter && *parameter > 0) {
        m_defaultCodePage = *parameter;
    } else if (word == "mac") {
        m_defaultCodePage = 10000;
    } else if (word == "pc") {
        m_defaultCodePage = 437;
    } else if (word == "pca") {
        m_defaultCodePage = 850;
    } else if (word == "deff" && parameter) {
        m_defaultFont = *parameter;
    } else if (word == "f" && parameter) {
        // Looked up when the word is read, so the font table has to come earlier; a font without a
        // known code page gives 0, the default.
        m_group.codePage = m_fontCodePages.value(*parameter, 0);
    } else if (word == "plain") {
        m_group.codePage = m_fontCodePages.value(m_defaultFont, 0);
    } else {
        return false;
    }
    return true;
}

void RtfReader::applyFontTableWord(const QByteArray& word, std::optional<int> parameter) {
    if (!parameter)
        return;
    if (word == "f") {
        m_fontBeingDefined = *parameter;
    } else if (word == "fcharset" && m_fontBeingDefined >= 0) {
        const int codePage = CodePage::ofCharset(*parameter);
        if (codePage != 0)
            m_fontCodePages.insert(m_fontBeingDefined, codePage);
    } else if (word == "cpg" && m_fontBeingDefined >= 0 && *parameter > 0) {
        // Replaces what an earlier fcharset gave the same font.
        m_fontCodePages.insert(m_fontBeingDefined, *parameter);
    }
}

void RtfReader::appendByte(char byte) {
    if (m_group.skipped)
        return;
    if (m_fallbackLeft > 0) {
        --m_fallbackLeft;
        return;
    }
    const int codePage = currentCodePage();
    // Double-byte pages need both halves in one decode: under 932 the bytes 82 A0 are a single
    // character, so bytes wait here until the page changes or something else flushes them.
    if (codePage != m_pendingCodePage)
        flushBytes();
    m_pendingCodePage = codePage;
    m_pendingBytes.append(byte);
}

void RtfReader::appendText(const QString& text) {
    if (m_group.skipped)
        return;
    flushBytes();
    m_fallbackLeft = 0;
    m_text.append(text);
}

void RtfReader::appendUnicode(int code) {
    if (m_group.skipped)
        return;
    flushBytes();
    // RTF writes the number as signed 16 bits: -10179 + 65536 = 55357, a high surrogate. The low
    // half arrives as its own escape and joins it in the string.
    m_text.append(QChar(char16_t(code < 0 ? code + 65536 : code)));
    m_fallbackLeft = m_group.fallbackLength;
}

void RtfReader::flushBytes() {
    if (m_pendingBytes.isEmpty())
        return;
    // Uses the page noted with the bytes, since the group's own may have changed by now.
    m_text.append(CodePage::decode(m_pendingBytes, m_pendingCodePage));
    m_pendingBytes.clear();
}

int RtfReader::currentCodePage() const {
    return m_group.codePage != 0 ? m_group.codePage : m_defaultCodePage;
}
