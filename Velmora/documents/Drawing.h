#pragma once

#include "documents/ChatAttachment.h"
#include "documents/TableData.h"
#include "platform/pdf/PageRenderProcess.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QUrl>
#include <chrono>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class LoadProgress;

// What needs Qt Gui (documents written, pictures decoded and read, the clipboard, the desktop)
// is the drawing module, so that a process maps Qt Gui and the display's, font and image
// libraries only once it draws. The core reaches it only through this interface.
class Drawing {
public:
    static constexpr char moduleName[] = "velmora-drawing";
    static constexpr char factoryName[] = "velmoraDrawingParts";

    // The parts linked into this program, else those of the module, loaded the first time;
    // null when the module is missing.
    static Drawing* parts();

    virtual ~Drawing() = default;

    // An application that can draw with fonts, on the offscreen platform: it shows nothing,
    // and programs it starts keep the user's platform.
    virtual std::unique_ptr<QCoreApplication> offscreenApplication(int& argc, char* argv[]) = 0;

    // Empty when the writer fails.
    virtual QByteArray docx(const std::optional<QString>& title, const QString& body,
                            const std::optional<TableData>& table) = 0;
    virtual QByteArray pdf(const std::optional<QString>& title, const QString& body,
                           const std::optional<TableData>& table) = 0;
    virtual QByteArray tablePDF(const TableData& table) = 0;

    // The picture file as PNG; none when the bytes hold no picture.
    virtual std::optional<QByteArray> png(const QByteArray& picture) = 0;

    // What the model is shown of a picture file and the text read in it.
    struct SeenPicture {
        PageRenderProcess::Outcome outcome = PageRenderProcess::Outcome::failed;
        QByteArray shown;  // empty unless drawn
        QString text;
    };
    // Decoded off the main thread, within `budget`, stopped once `progress` is cancelled.
    virtual QCoro::Task<SeenPicture> seenPicture(QByteArray data, std::shared_ptr<const LoadProgress> progress,
                                                 std::chrono::milliseconds budget) = 0;
    // The recognised text of a scanned PDF's first `maxPages` pages.
    virtual QCoro::Task<ChatAttachment::RecognizedPages> recognizedPages(QByteArray pdf, int maxPages,
                                                                         std::shared_ptr<const LoadProgress> progress,
                                                                         std::chrono::milliseconds budget) = 0;

    // Whether Qt reads pictures with this file suffix on this computer.
    virtual bool readsPictureSuffix(const QString& suffix) = 0;

    virtual QString clipboardText() = 0;
    virtual void openWithDesktop(const QUrl& url) = 0;
};
