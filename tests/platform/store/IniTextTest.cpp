#include "platform/store/IniText.h"
#include "support/ScratchFolder.h"

#include <QDebug>
#include <QFile>
#include <QPointF>
#include <QSettings>
#include <gtest/gtest.h>

namespace {
// Settings of every kind the INI text distinguishes.
QSettings::SettingsMap everyKind() {
    return {
        {QStringLiteral("instructions"),
         QStringLiteral("Sei knapp; nutze \"Tools\", = und \\ gern.\nZweite Zeile: å ä ö.\tEnde  ")},
        {QStringLiteral("useWeb"), false},
        {QStringLiteral("useWiki"), true},
        {QStringLiteral("count"), 42},
        {QStringLiteral("ratio"), 1.5},
        {QStringLiteral("at"), QStringLiteral("@foo")},
        {QStringLiteral("empty"), QString()},
        {QStringLiteral("list"), QStringList{QStringLiteral("a"), QStringLiteral("b,c"), QStringLiteral("@d")}},
        {QStringLiteral("single"), QStringList{QStringLiteral("only")}},
        {QStringLiteral("none"), QStringList{}},
        {QStringLiteral("grp/key"), QStringLiteral("v")},
        {QStringLiteral("grp/sub/key"), QStringLiteral("w")},
        {QStringLiteral("General/x"), QStringLiteral("y")},
        {QStringLiteral("sp ace"), QStringLiteral(" lead")},
        {QStringLiteral("ümlaut"), QStringLiteral("x")},
        {QStringLiteral("中"), QStringLiteral("y")},
        {QStringLiteral("bytes"), QByteArray("a\0b\xff", 4)},
        {QStringLiteral("control"), QStringLiteral("a\x01" "bc\x7f")},
        {QStringLiteral("emoji"), QStringLiteral("😀 und 中")},
        {QStringLiteral("nul"), QString(QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b"))},
        {QStringLiteral("point"), QPointF(1.5, -2)},
        {QStringLiteral("path"), QStringLiteral("/home/nutzer/Modelle/klein.gguf")},
    };
}

// What Qt reads from the file: parsed from a copy, since QSettings serves a file it has
// just written from its cache.
QSettings::SettingsMap readByQt(const QString& path) {
    static int copies = 0;
    const QString copy = path + QStringLiteral(".copy-%1").arg(++copies);
    QFile::copy(path, copy);
    const QSettings settings(copy, QSettings::IniFormat);
    QSettings::SettingsMap read;
    for (const QString& key : settings.allKeys())
        read.insert(key, settings.value(key));
    return read;
}

// Keys, types and values, readable in a failure message.
std::string described(const QSettings::SettingsMap& settings) {
    QString text;
    QDebug(&text) << settings;
    return text.toStdString();
}
}

TEST(IniText, WritesTheTextQtWritesAndReadsItBack) {
    const ScratchFolder folder;
    {
        QSettings qt(folder.path(QStringLiteral("qt.conf")), QSettings::IniFormat);
        const QSettings::SettingsMap settings = everyKind();
        for (auto it = settings.cbegin(); it != settings.cend(); ++it)
            qt.setValue(it.key(), it.value());
    }
    const QByteArray byQt = folder.read(QStringLiteral("qt.conf"));

    EXPECT_EQ(IniText::encode(everyKind()), byQt);
    EXPECT_EQ(described(IniText::decode(byQt)), described(readByQt(folder.path(QStringLiteral("qt.conf")))));
}

// Hand-edited files: comments, CRLF, spaces, quotes, escapes and odd sections read as Qt reads them.
TEST(IniText, ReadsHandWrittenFilesAsQtDoes) {
    const QByteArray texts[] = {
        "\xEF\xBB\xBF[General]\r\nuseWeb = false \r\n; a comment\r\n\r\ninstructions=\"  quoted; \" \r\n",
        "[general]\nlist=false, false\nquoted=\"a, b\", c\nescapes=\\x41\\102\\q\\\"x\\\"\\n\n",
        "[%General]\nx=1\n[Grp]\nsub\\key=2\n%U4E2D%20x=3\nbad%ZZ=4\n[a%2Fb]\nk=@@at\n",
        "no section=1\njust text\n[General]\nv=@Invalid()\nb=@ByteArray(\\0\\xff)\ns=@String(x)\n",
        "[General]\nempty=\nspaces=   \nlong=one\\\n",
        // A ';' outside quotes ends the value; the rest of that line is a comment.
        "[General]\ninstructions=be brief; answer in German\nthreads = 4 ; four\nkept=\"a;b\" ;c\n",
        "[Grp] ; a group\nk=v;c=d\n  ; indented comment\n;k2=x\nlast=1;",
        // A backslash carries the value over the line break (LF, CRLF or LFCR).
        "[General]\nlong=first \\\n  second\nnext=x\ncrlf=a\\\r\nb\r\nlfcr=c\\\n\rd\nlist=a,\\\n b\n",
        // A line break inside quotes belongs to the value; so does an '=' or ';'.
        "[General]\nquoted=\"one\ntwo; three\" ; note\nafter=1\n\"a=b\"=c\n",
    };
    const ScratchFolder folder;
    int index = 0;
    for (const QByteArray& text : texts) {
        const QString name = QStringLiteral("hand-%1.conf").arg(++index);
        folder.write(name, text);
        EXPECT_EQ(described(IniText::decode(text)), described(readByQt(folder.path(name)))) << text.toStdString();
    }
}
