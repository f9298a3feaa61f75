/*
 * Declares a Drawing implementation covering document writing, picture decoding, page recognition
 * and desktop access. Code such as Exporter and ImageMaker calls these methods through a Drawing
 * pointer and needs nothing from this header.
 */
#pragma once

#include "documents/Drawing.h"

// The drawing module's side of Drawing.
class DrawingParts final : public Drawing {
public:
    // Qt keeps the reference to argc, so argc and argv must outlive the application.
    std::unique_ptr<QCoreApplication> offscreenApplication(int& argc, char* argv[]) override;
    QByteArray docx(const std::optional<QString>& title, const QString& body,
                    const std::optional<TableData>& table) override;
    QByteArray pdf(const std::optional<QString>& title, const QString& body,
                   const std::optional<TableData>& table) override;
    QByteArray tablePDF(const TableData& table) override;
    // On no value ImageMaker::pngOrRaw keeps the original bytes, while drawing a picture ends in
    // its no-image answer.
    std::optional<QByteArray> png(const QByteArray& picture) override;
    QCoro::Task<SeenPicture> seenPicture(QByteArray data, std::shared_ptr<const LoadProgress> progress,
                                         std::chrono::milliseconds budget) override;
    QCoro::Task<ChatAttachment::RecognizedPages> recognizedPages(QByteArray pdf, int maxPages,
                                                                 std::shared_ptr<const LoadProgress> progress,
                                                                 std::chrono::milliseconds budget) override;
    bool readsPictureSuffix(const QString& suffix) override;
    QString clipboardText() override;
    void openWithDesktop(const QUrl& url) override;
};
