#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>

// A generator that draws a picture from a short English text on this computer.
class ImageCreator {
public:
    enum class Style { animation, illustration, sketch };

    // Why a generator could not be set up or could not draw.
    struct Error : std::runtime_error {
        enum class Kind { notSupported, unavailable, backgroundCreationForbidden, declined };
        explicit Error(Kind kind);
        Kind kind;
    };

    // Sets a generator up; throws Error when this computer has none that works.
    using Factory = std::function<QCoro::Task<std::shared_ptr<ImageCreator>>()>;

    virtual ~ImageCreator() = default;

    virtual QList<Style> availableStyles() const = 0;
    // The first picture drawn for the text as a picture file, or none when the generator ends
    // without one. Throws Error (or any other exception) when drawing fails.
    virtual QCoro::Task<std::optional<QByteArray>> firstImage(QString subject, Style style) = 0;

    // The generator installed here. No on-device generator exists for this platform, so
    // setting it up always reports that it is not supported.
    static QCoro::Task<std::shared_ptr<ImageCreator>> installed();
};
