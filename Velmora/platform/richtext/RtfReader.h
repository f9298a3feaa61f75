#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

// The plain text of a Rich Text Format document: paragraphs, line breaks, tabs and table
// cells become line breaks and tabs; fonts, styles, pictures, fields' codes, headers and
// other destinations that hold no body text are left out. Characters come from \uN escapes
// and from bytes in the code page of the document or of the current font.
class RtfReader {
public:
    // Nothing when the bytes are not an RTF document.
    static std::optional<QString> plainText(const QByteArray& rtf);

private:
    struct Group {
        bool skipped = false;
        bool fontTable = false;
        int fallbackLength = 1;  // characters after \uN that stand in for it (\ucN)
        int codePage = 0;        // 0: the document's default
    };

    explicit RtfReader(const QByteArray& rtf);

    QString read();
    void readControl();
    void readControlWord();
    void readHexByte();
    void applyControlWord(const QByteArray& word, std::optional<int> parameter);
    bool applyDestination(const QByteArray& word);
    bool applyCharacterSet(const QByteArray& word, std::optional<int> parameter);
    void applyFontTableWord(const QByteArray& word, std::optional<int> parameter);
    void openGroup();
    void closeGroup();
    void appendByte(char byte);
    void appendText(const QString& text);
    void appendUnicode(int code);
    void flushBytes();
    int currentCodePage() const;

    const QByteArray& m_rtf;
    qsizetype m_position = 0;
    QList<Group> m_outer;
    Group m_group;
    QString m_text;
    QByteArray m_pendingBytes;
    int m_pendingCodePage = 0;
    int m_fallbackLeft = 0;
    bool m_groupJustOpened = false;
    int m_defaultCodePage = 1252;
    int m_defaultFont = -1;
    int m_fontBeingDefined = -1;
    QHash<int, int> m_fontCodePages;
};
