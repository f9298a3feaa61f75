#include "documents/AttachmentLoader.h"

#include "documents/AttachmentLimits.h"
#include "documents/DocumentReader.h"
#include "documents/Drawing.h"
#include "documents/TextEncoding.h"
#include "platform/pdf/PageRenderProcess.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/process/Workers.h"
#include "platform/store/AtomicFile.h"
#include "platform/text/Graphemes.h"
#include "platform/text/TextFold.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QScopeGuard>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <list>
#include <qcoro/qcorotimer.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <variant>

namespace {
using Kind = ChatAttachment::Kind;
using LoadError = ChatAttachment::LoadError;

const QString pagesNote = QStringLiteral(
    "(Pages-Datei: nur die erste Seite ist lesbar. Für das ganze Dokument in Pages über Ablage \u2192 "
    "Exportieren als Word oder PDF speichern.)");

struct FileBytes {
    QByteArray bytes;
    std::optional<LoadError::Case> refusal;
};

LoadError::Case caseOfOpenError(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return LoadError::Case::missing;
    case EACCES:
    case EPERM:
        return LoadError::Case::notPermitted;
    case ENXIO:
        return LoadError::Case::notAFile;
    default:
        return LoadError::Case::unreadable;
    }
}

// Only a regular file is read, and it is opened without blocking: a pipe or a device (also
// behind a link, or put in the file's place since it was looked at) would hold the reading
// thread in open() or read() for ever.
std::variant<int, LoadError::Case> openRegularFile(const QString& path) {
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor == -1)
        return caseOfOpenError(errno);
    struct stat facts {};
    if (::fstat(descriptor, &facts) != 0 || !S_ISREG(facts.st_mode)) {
        const bool folder = S_ISDIR(facts.st_mode);
        ::close(descriptor);
        return folder ? LoadError::Case::folder : LoadError::Case::notAFile;
    }
    return descriptor;
}

// At most maxBytes + 1 of the file: more means it is too large.
FileBytes readRegularFile(const QString& path, qint64 maxBytes) {
    const std::variant<int, LoadError::Case> opened = openRegularFile(path);
    if (const auto* refusal = std::get_if<LoadError::Case>(&opened))
        return {{}, *refusal};
    const int descriptor = std::get<int>(opened);
    struct stat facts {};
    ::fstat(descriptor, &facts);
    const std::optional<QByteArray> bytes =
        AtomicFile::readUpTo(descriptor, std::min<qint64>(facts.st_size, maxBytes) + 1, maxBytes + 1);
    ::close(descriptor);
    return bytes ? FileBytes{*bytes} : FileBytes{{}, LoadError::Case::unreadable};
}

FileBytes readWhole(const QString& path, qint64 maxBytes) {
    if (QFileInfo(path).size() > maxBytes)
        return {{}, LoadError::Case::tooLarge};
    FileBytes read = readRegularFile(path, maxBytes);
    if (read.bytes.size() > maxBytes)
        return {{}, LoadError::Case::tooLarge};
    return read;
}

bool isTableFile(const QString& ext) {
    return ext == QLatin1String("csv") || ext == QLatin1String("tsv");
}

QCoro::Task<QByteArray> fileData(QString path, QString name, QString ext) {
    const bool table = isTableFile(ext);
    const qint64 maxBytes = table ? AttachmentLimits::maxTableBytes : AttachmentLimits::maxFileBytes;
    // Futures are named: GCC 12 destroys temporaries of a co_await expression twice.
    QFuture<FileBytes> reading = Workers::run(readWhole, path, maxBytes);
    const FileBytes read = co_await reading;
    if (read.refusal == LoadError::Case::tooLarge && table)
        throw LoadError(LoadError::Case::tableTooLarge, name);
    if (read.refusal)
        throw LoadError(*read.refusal, name);
    co_return read.bytes;
}

enum class Route { image, pdf, document, refused, text };

Route routeFor(const QString& name, const QString& ext) {
    // Spreadsheets and presentations, also OpenDocument ones: their kind has a message of its own.
    static const QSet<QString> refused{QStringLiteral("xlsx"), QStringLiteral("xls"),  QStringLiteral("numbers"),
                                       QStringLiteral("key"),  QStringLiteral("pptx"), QStringLiteral("ods"),
                                       QStringLiteral("odp")};
    // A PDF is known by its name without reading the MIME database, which costs a text PDF's
    // start a tenth of its reading.
    if (ext == QLatin1String("pdf"))
        return Route::pdf;
    const QList<QMimeType> types = ext.isEmpty() ? QList<QMimeType>() : QMimeDatabase().mimeTypesForFileName(name);
    if (!types.isEmpty()) {
        const QMimeType& type = types.first();
        const QStringList lineage = QStringList{type.name()} + type.allAncestors();
        if (std::any_of(lineage.begin(), lineage.end(), [](const QString& t) { return t.startsWith(u"image/"); }))
            return Route::image;
        if (type.inherits(QStringLiteral("application/pdf")))
            return Route::pdf;
    }
    if (DocumentReader::extensions().contains(ext))
        return Route::document;
    if (refused.contains(ext))
        return Route::refused;
    return Route::text;
}

std::atomic<std::chrono::milliseconds::rep> pdfBudgetMs{
    std::chrono::milliseconds(AttachmentLimits::pdfTextBudget).count()};

std::chrono::milliseconds pdfBudget() {
    return std::chrono::milliseconds(pdfBudgetMs.load());
}

void stopWhenCancelled(const LoadProgress& progress) {
    if (progress.cancelled())
        throw LoadCancelled();
}

// The picture as the model is shown it and what it says; none when the data holds no image.
// Throws a LoadError for a picture that cannot be decoded within bounds.
struct Seen {
    QByteArray picture;
    QString text;
};

// Why a picture or page that was not drawn ends the load; none when it merely cannot be drawn.
std::optional<LoadError::Case> refusalOf(PageRenderProcess::Outcome outcome) {
    switch (outcome) {
    case PageRenderProcess::Outcome::tooLarge:
        return LoadError::Case::imageTooLarge;
    case PageRenderProcess::Outcome::outOfTime:
        return LoadError::Case::tooLong;
    case PageRenderProcess::Outcome::unavailable:
        return LoadError::Case::recognitionUnavailable;
    case PageRenderProcess::Outcome::drawn:
    case PageRenderProcess::Outcome::failed:
    case PageRenderProcess::Outcome::stopped:
        break;
    }
    return std::nullopt;
}

// Pictures between the start of their decoding and the end of their recognition, on the main
// thread. Recognition reads one picture at a time while the others decode: however many are
// sent at once, three are underway. With two, none was decoded while one was read and the
// other waited for it, and fifty posters took a third longer.
constexpr int picturesAtOnce = 3;
int picturesUnderway = 0;
// Loads waiting for a turn, first come first served.
std::list<const LoadProgress*> waitingForPicture;

// A picture's place among those underway, held until it is read.
struct PictureTurn {
    PictureTurn() { ++picturesUnderway; }
    ~PictureTurn() { --picturesUnderway; }
    PictureTurn(const PictureTurn&) = delete;
    PictureTurn& operator=(const PictureTurn&) = delete;
};

// Throws LoadCancelled when the load is cancelled while it waits.
QCoro::Task<std::unique_ptr<PictureTurn>> pictureTurn(std::shared_ptr<const LoadProgress> progress) {
    constexpr std::chrono::milliseconds cancelCheck{50};
    const auto waiting = waitingForPicture.insert(waitingForPicture.end(), progress.get());
    const auto leave = qScopeGuard([waiting] { waitingForPicture.erase(waiting); });
    while (picturesUnderway >= picturesAtOnce || waitingForPicture.begin() != waiting) {
        stopWhenCancelled(*progress);
        co_await QCoro::sleepFor(cancelCheck);
    }
    co_return std::make_unique<PictureTurn>();
}

// The caller holds a turn.
QCoro::Task<std::optional<Seen>> seenInTurn(QByteArray data, QString name,
                                            std::shared_ptr<const LoadProgress> progress) {
    Drawing* const drawing = Drawing::parts();
    if (!drawing)
        throw LoadError(LoadError::Case::recognitionUnavailable, name);
    QCoro::Task<Drawing::SeenPicture> seeing =
        drawing->seenPicture(std::exchange(data, QByteArray()), progress, pdfBudget());
    const Drawing::SeenPicture seen = co_await seeing;
    if (seen.outcome == PageRenderProcess::Outcome::stopped)
        throw LoadCancelled();
    if (const std::optional<LoadError::Case> refusal = refusalOf(seen.outcome))
        throw LoadError(*refusal, name);
    if (seen.outcome != PageRenderProcess::Outcome::drawn)
        co_return std::nullopt;
    co_return Seen{seen.shown, seen.text};
}

QCoro::Task<std::optional<Seen>> recognizedImage(QByteArray data, QString name,
                                                 std::shared_ptr<const LoadProgress> progress) {
    QCoro::Task<std::unique_ptr<PictureTurn>> waiting = pictureTurn(progress);
    const std::unique_ptr<PictureTurn> turn = co_await waiting;
    QCoro::Task<std::optional<Seen>> seeing = seenInTurn(std::move(data), std::move(name), std::move(progress));
    co_return co_await seeing;
}

// The file is read only when its turn comes: however many are sent, those waiting hold
// nothing but their path. A folder named as a picture is no picture.
QCoro::Task<ChatAttachment> imageAttachment(QString path, QString name, QString ext,
                                            std::shared_ptr<LoadProgress> progress) {
    QCoro::Task<std::unique_ptr<PictureTurn>> waiting = pictureTurn(progress);
    const std::unique_ptr<PictureTurn> turn = co_await waiting;
    QByteArray data;
    if (!QFileInfo(path).isDir()) {
        QCoro::Task<QByteArray> reading = fileData(path, name, ext);
        data = co_await reading;
    }
    QCoro::Task<std::optional<Seen>> recognition = seenInTurn(std::move(data), name, progress);
    const std::optional<Seen> seen = co_await recognition;
    if (!seen)
        throw LoadError(LoadError::Case::unreadable, name);
    ChatAttachment attachment{.name = name, .kind = Kind::image, .image = seen->picture};
    if (!seen->text.isEmpty())
        attachment.text = QStringLiteral("Im Bild erkannter Text:\n") + Graphemes::prefix(seen->text, ChatAttachment::maxChars);
    attachment.truncated = Graphemes::count(seen->text) > ChatAttachment::maxChars;
    co_return attachment;
}

struct TextLayer {
    bool opened = false;
    bool tooLong = false;
    QString text;
    int pages = 0;
};

TextLayer textLayer(const QByteArray& data, const std::shared_ptr<LoadProgress>& progress) {
    const std::optional<PdfDocument> document = PdfDocument::open(data);
    if (!document)
        return {};
    const std::optional<QString> text = document->text(
        pdfBudget(), [&](int read, int total) { progress->setPages(read, total); },
        [&] { return progress->cancelled(); });
    if (!text)
        return {true, true};
    return {true, false, TextFold::trimmedWhitespace(*text), document->pageCount()};
}

QString pageCount(int pages) {
    return QString::number(pages) + QStringLiteral(" Seite") + (pages == 1 ? QString() : QStringLiteral("n"));
}

// Without the drawing module no page is drawn: as without text recognition, nothing is read.
QCoro::Task<ChatAttachment::RecognizedPages> recognizedPages(QByteArray data, std::shared_ptr<LoadProgress> progress) {
    Drawing* const drawing = Drawing::parts();
    if (!drawing)
        co_return ChatAttachment::RecognizedPages{};
    QCoro::Task<ChatAttachment::RecognizedPages> recognition =
        drawing->recognizedPages(std::move(data), AttachmentLimits::maxRecognizedPages, progress, pdfBudget());
    co_return co_await recognition;
}

QCoro::Task<ChatAttachment> pdfAttachment(QByteArray data, QString name, std::shared_ptr<LoadProgress> progress) {
    QFuture<TextLayer> reading = Workers::run(textLayer, data, progress);
    const TextLayer layer = co_await reading;
    stopWhenCancelled(*progress);
    if (!layer.opened)
        throw LoadError(LoadError::Case::unreadable, name);
    if (layer.tooLong)
        throw LoadError(LoadError::Case::tooLong, name);
    QString header = QStringLiteral("PDF mit ") + pageCount(layer.pages) + QStringLiteral(".\n");
    QString content = layer.text;
    // Fewer than 40 characters a page: a scan, perhaps with a few words of text. Only such a
    // short text is counted whole; a book's would cost a good part of reading it.
    if (!Graphemes::longerThan(layer.text, 40 * std::max(layer.pages, 1) - 1)) {
        const qsizetype layerLength = Graphemes::count(layer.text);
        QCoro::Task<ChatAttachment::RecognizedPages> recognition = recognizedPages(data, progress);
        const ChatAttachment::RecognizedPages pages = co_await recognition;
        stopWhenCancelled(*progress);
        if (pages.refusal)
            throw LoadError(*pages.refusal, name);
        const QString& recognized = pages.text;
        if (Graphemes::longerThan(recognized, layerLength)) {
            content = recognized;
            header = QStringLiteral("Eingescanntes PDF mit ") + pageCount(layer.pages) +
                     QStringLiteral(", Text per Texterkennung gelesen") +
                     (layer.pages > AttachmentLimits::maxRecognizedPages
                          ? QStringLiteral(" (nur die ersten %1 Seiten)").arg(AttachmentLimits::maxRecognizedPages)
                          : QString()) +
                     QStringLiteral(".\n");
        }
    }
    if (content.isEmpty())
        throw LoadError(LoadError::Case::noText, name);
    co_return ChatAttachment::textual(name, Kind::pdf, content, header);
}

QString pdfText(const QByteArray& data) {
    const std::optional<PdfDocument> document = PdfDocument::open(data);
    return document ? document->text(AttachmentLimits::pdfTextBudget).value_or(QString()) : QString();
}

QCoro::Task<ChatAttachment> previewAttachment(DocumentReader::Preview preview, QString name,
                                              std::shared_ptr<LoadProgress> progress) {
    ChatAttachment attachment{.name = name, .kind = Kind::document, .truncated = true};
    QString content;
    if (preview.pdf) {
        QFuture<QString> reading = Workers::run(pdfText, *preview.pdf);
        content = co_await reading;
    }
    if (content.isEmpty()) {
        std::optional<Seen> seen;
        if (preview.imageData) {
            QCoro::Task<std::optional<Seen>> recognition = recognizedImage(*preview.imageData, name, progress);
            seen = co_await recognition;
        }
        if (!seen)
            throw LoadError(LoadError::Case::pagesUnreadable, name);
        content = seen->text;
        attachment.image = seen->picture;
    }
    attachment.text = Graphemes::prefix(content, ChatAttachment::maxChars) + u'\n' + pagesNote;
    co_return attachment;
}

QCoro::Task<ChatAttachment> documentAttachment(QByteArray data, QUrl url, QString name,
                                               std::shared_ptr<LoadProgress> progress) {
    QFuture<std::optional<DocumentReader::Result>> reading = Workers::run(DocumentReader::read, data, url);
    const std::optional<DocumentReader::Result> result = co_await reading;
    if (!result) {
        const bool pages = TextFold::lower(name).endsWith(QStringLiteral(".pages"));
        throw LoadError(pages ? LoadError::Case::pagesUnreadable : LoadError::Case::unreadable, name);
    }
    if (const auto* preview = std::get_if<DocumentReader::Preview>(&*result))
        co_return co_await previewAttachment(*preview, name, progress);
    const QString text = TextFold::trimmedWhitespace(std::get<QString>(*result));
    if (text.isEmpty())
        throw LoadError(LoadError::Case::noText, name);
    co_return ChatAttachment::textual(name, Kind::document, text, QString());
}

// A CSV or TSV file that parses as a table, else the text itself; none for bytes that are
// no text.
std::optional<ChatAttachment> textOrTable(const QByteArray& data, const QString& name, const QString& ext) {
    if (AttachmentLoader::looksBinary(data))
        return std::nullopt;
    const QString text = TextEncoding::decoded(data);
    if (isTableFile(ext)) {
        if (std::optional<CSVTable> table = CSVTable::parse(text)) {
            const TablePreview preview = table->preview(ChatAttachment::maxChars);
            return ChatAttachment{.name = name, .kind = Kind::table, .text = preview.text, .table = std::move(table),
                    .truncated = preview.truncated};
        }
    }
    return ChatAttachment::textual(name, Kind::text, text, QString());
}

QString fileNameOf(const QString& path) {
    return QFileInfo(QDir::cleanPath(path)).fileName();
}

QString extensionOf(const QString& name) {
    return QFileInfo(name).suffix().toLower();
}

// A folder is read only as the package of a document, never as text.
bool isRefusedFolder(const QString& path, const QString& name) {
    return QFileInfo(path).isDir() && routeFor(name, extensionOf(name)) == Route::text;
}

// Bytes a text is judged by before the whole file is read.
constexpr qint64 headBytes = 64 * 1024;
}

namespace AttachmentLoader {

void setPdfBudgetForTesting(std::optional<std::chrono::milliseconds> budget) {
    pdfBudgetMs = budget.value_or(AttachmentLimits::pdfTextBudget).count();
}

bool looksBinary(const QByteArray& bytes) {
    // Every other byte of UTF-16 text is 0: its characters decide.
    if (TextEncoding::isUtf16(bytes))
        return looksBinary(TextEncoding::decoded(bytes).toUtf8());
    const qsizetype controls = std::count_if(bytes.cbegin(), bytes.cend(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && byte != '\n' && byte != '\r' && byte != '\t' && byte != '\f') || byte == 0x7f;
    });
    return bytes.contains('\0') || controls * 100 > bytes.size();
}

std::optional<AttachmentLoadError> refusal(const QString& path) {
    const QString name = fileNameOf(path);
    if (isRefusedFolder(path, name))
        return AttachmentLoadError(LoadError::Case::folder, name);
    if (QFileInfo(path).isDir())
        return std::nullopt;
    const FileBytes head = readRegularFile(path, headBytes - 1);
    if (head.refusal)
        return AttachmentLoadError(*head.refusal, name);
    if (routeFor(name, extensionOf(name)) == Route::text && looksBinary(head.bytes))
        return AttachmentLoadError(LoadError::Case::notText, name);
    return std::nullopt;
}

bool isBlankText(const QString& path) {
    const QString name = fileNameOf(path);
    if (QFileInfo(path).isDir() || routeFor(name, extensionOf(name)) != Route::text)
        return false;
    const FileBytes head = readRegularFile(path, headBytes - 1);
    return !head.refusal && head.bytes.size() < headBytes && !looksBinary(head.bytes)
        && TextFold::trimmedWhitespace(TextEncoding::decoded(head.bytes)).isEmpty();
}

QCoro::Task<ChatAttachment> load(QUrl url, std::shared_ptr<LoadProgress> progress) {
    if (!progress)
        progress = std::make_shared<LoadProgress>();
    const QString path = url.toLocalFile();
    const QString name = fileNameOf(path);
    const QString ext = extensionOf(name);
    if (isRefusedFolder(path, name))
        throw LoadError(LoadError::Case::folder, name);
    const Route route = routeFor(name, ext);
    if (route == Route::image) {
        QCoro::Task<ChatAttachment> picture = imageAttachment(path, name, ext, progress);
        co_return co_await picture;
    }
    const bool folder = QFileInfo(path).isDir();
    QByteArray data;
    if (!folder)
        data = co_await fileData(path, name, ext);
    switch (route) {
    case Route::pdf:
        co_return co_await pdfAttachment(data, name, progress);
    case Route::document:
        co_return co_await documentAttachment(data, url, name, progress);
    case Route::refused:
        throw LoadError(LoadError::Case::unsupported, name);
    case Route::image:  // read in its turn, above
    case Route::text:
        break;
    }
    QFuture<std::optional<ChatAttachment>> reading = Workers::run(textOrTable, data, name, ext);
    const std::optional<ChatAttachment> attachment = co_await reading;
    if (!attachment)
        throw LoadError(LoadError::Case::notText, name);
    co_return *attachment;
}

}
