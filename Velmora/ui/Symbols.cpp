/*
 * Turns a symbol's name into a picture of one colour. sourceIcon() picks the icon, from the
 * desktop's theme when the table has a name for the symbol and the theme has that icon, otherwise
 * from the bundled SVG drawing; pixmap() then renders and recolours it. icon() wraps that finished
 * pixmap, so a new colour or pixel ratio needs a new icon. The drawings must be registered before
 * their paths are looked up, so sourceIcon() and hasDrawing() both call loadDrawings() first.
 */
#include "ui/Symbols.h"

#include <QFile>
#include <QHash>
#include <QPainter>

// Outside any namespace: the macro declares the resource's initialiser where it stands.
static void loadDrawings() {
    // The drawings live in a static library; the linker keeps them only when referenced.
    static const bool loaded = [] {
        Q_INIT_RESOURCE(symbols);
        return true;
    }();
    Q_UNUSED(loaded);
}

namespace {

// The dots of a symbol stay in the file name: "doc.text" gives ":/symbols/doc.text.svg".
QString drawingPath(const QString& symbol) {
    return QStringLiteral(":/symbols/") + symbol + QStringLiteral(".svg");
}

// Built on first use. Symbols may share a theme icon, as the plain and the filled warning triangle
// do; a symbol left out here can only come from the bundled drawings.
const QHash<QString, QString>& themeNames() {
    static const QHash<QString, QString> names{
        {QStringLiteral("paintbrush"), QStringLiteral("applications-graphics")},
        {QStringLiteral("heart.fill"), QStringLiteral("emblem-favorite")},
        {QStringLiteral("music.note"), QStringLiteral("audio-x-generic")},
        {QStringLiteral("photo.on.rectangle"), QStringLiteral("image-x-generic")},
        {QStringLiteral("person.crop.circle"), QStringLiteral("x-office-address-book")},
        {QStringLiteral("square.stack.3d.up"), QStringLiteral("system-run")},
        {QStringLiteral("calendar"), QStringLiteral("x-office-calendar")},
        {QStringLiteral("checkmark.circle"), QStringLiteral("emblem-default")},
        {QStringLiteral("location.fill"), QStringLiteral("find-location")},
        {QStringLiteral("mappin.and.ellipse"), QStringLiteral("mark-location")},
        {QStringLiteral("magnifyingglass"), QStringLiteral("edit-find")},
        {QStringLiteral("book"), QStringLiteral("accessories-dictionary")},
        {QStringLiteral("cloud.sun"), QStringLiteral("weather-few-clouds")},
        {QStringLiteral("plus.forwardslash.minus"), QStringLiteral("accessories-calculator")},
        {QStringLiteral("envelope"), QStringLiteral("mail-unread")},
        {QStringLiteral("archivebox"), QStringLiteral("package-x-generic")},
        {QStringLiteral("exclamationmark.triangle"), QStringLiteral("dialog-warning")},
        {QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("dialog-warning")},
        {QStringLiteral("arrow.down.right.and.arrow.up.left"), QStringLiteral("view-restore")},
        {QStringLiteral("shield.lefthalf.filled"), QStringLiteral("security-medium")},
        {QStringLiteral("tablecells"), QStringLiteral("x-office-spreadsheet")},
        {QStringLiteral("photo"), QStringLiteral("image-x-generic")},
        {QStringLiteral("doc.badge.plus"), QStringLiteral("document-new")},
        {QStringLiteral("link"), QStringLiteral("insert-link")},
        {QStringLiteral("phone.fill"), QStringLiteral("call-start")},
        {QStringLiteral("doc.text"), QStringLiteral("text-x-generic")},
        {QStringLiteral("doc.plaintext"), QStringLiteral("text-x-generic")},
        {QStringLiteral("doc.richtext"), QStringLiteral("x-office-document")},
        {QStringLiteral("doc.text.fill"), QStringLiteral("x-office-document")},
        {QStringLiteral("arrow.up"), QStringLiteral("go-up")},
        {QStringLiteral("xmark.circle.fill"), QStringLiteral("window-close")},
        {QStringLiteral("paperclip"), QStringLiteral("mail-attachment")},
        {QStringLiteral("tray.and.arrow.down"), QStringLiteral("document-save")},
        {QStringLiteral("square.and.arrow.down"), QStringLiteral("document-save-as")},
        {QStringLiteral("square.and.arrow.up"), QStringLiteral("document-send")},
        {QStringLiteral("doc.viewfinder"), QStringLiteral("scanner")},
        {QStringLiteral("person.fill"), QStringLiteral("avatar-default")},
        {QStringLiteral("checkmark.seal.fill"), QStringLiteral("emblem-default")},
        {QStringLiteral("pin"), QStringLiteral("view-pin")},
        {QStringLiteral("character.bubble"), QStringLiteral("preferences-desktop-locale")},
    };
    return names;
}

QIcon sourceIcon(const QString& symbol) {
    loadDrawings();
    // Stays null when no drawing is bundled; the theme may still have an icon.
    const QIcon drawing = QFile::exists(drawingPath(symbol)) ? QIcon(drawingPath(symbol)) : QIcon();
    const QString name = Symbols::themeName(symbol);
    // Symbolic icons are single-coloured, so tinting them keeps their shape.
    return name.isEmpty() ? drawing : QIcon::fromTheme(name + QStringLiteral("-symbolic"), drawing);
}

}

namespace Symbols {

// A symbol that is not in the table gives an empty string, which tells sourceIcon() to skip the
// theme.
QString themeName(const QString& symbol) {
    return themeNames().value(symbol);
}

bool hasDrawing(const QString& symbol) {
    loadDrawings();
    return QFile::exists(drawingPath(symbol));
}

QPixmap pixmap(const QString& symbol, int size, const QColor& color, qreal devicePixelRatio) {
    const QIcon source = sourceIcon(symbol);
    // Neither the theme nor the bundle has the symbol, so there is nothing to tint.
    if (source.isNull())
        return {};
    // From logical to device pixels: a size of 16 at a ratio of 1.5 asks for 24.
    const int pixels = qRound(size * devicePixelRatio);
    QPixmap tinted = source.pixmap(QSize(pixels, pixels));
    {
        // The inner block ends the painter before the pixmap's ratio is changed below.
        QPainter painter(&tinted);
        // SourceIn keeps the fill in proportion to the icon's alpha: smooth edges survive, and the
        // icon's own colours are replaced.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(tinted.rect(), color);
    }
    // Without the ratio the picture would be laid out by its device pixels, too large on a dense
    // screen.
    tinted.setDevicePixelRatio(devicePixelRatio);
    return tinted;
}

QIcon icon(const QString& symbol, int size, const QColor& color, qreal devicePixelRatio) {
    return QIcon(pixmap(symbol, size, color, devicePixelRatio));
}

}
