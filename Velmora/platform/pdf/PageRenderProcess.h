#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QImage>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>

// Pages of a PDF drawn for text recognition, and pictures decoded, in a process of their own
// (velmora-render-page), which is ended when the time is up or the caller stops: Poppler
// cannot be stopped inside some drawings, nor Qt inside an SVG of nested uses, and a thread
// that draws one cannot be ended at all. The process ends with this one, however it ends.
namespace PageRenderProcess {
enum class Outcome {
    drawn,
    failed,       // the bytes cannot be drawn
    tooLarge,     // a picture that takes more memory to decode than allowed
    outOfTime,
    stopped,
    unavailable,  // no drawing program beside this one, or one that does not work
};

struct Rendered {
    QImage image;  // in shades of grey; null unless drawn
    Outcome outcome = Outcome::failed;
};

struct Picture {
    QImage image;       // fitted into the size asked for, never enlarged; null unless drawn
    QByteArray format;  // as QImageReader names it
    QSize stored;       // the size the file holds
    Outcome outcome = Outcome::failed;
};

// Asked every few milliseconds while the process draws; true ends it.
using StopCheck = std::function<bool()>;

// Page `index` (from 0) of `pdf`, its longer side `longerSide` pixels. `stop` ends the
// drawing, and so does `deadline`.
Rendered render(const QByteArray& pdf, int index, int longerSide, const QDeadlineTimer& deadline,
                const StopCheck& stop = {});

// The picture file `data` fitted into a square of `longerSide` pixels, decoded holding at
// most `megabytes` of pixels; ended as `render` is.
Picture readPicture(const QByteArray& data, int longerSide, int megabytes, const QDeadlineTimer& deadline,
                    const StopCheck& stop = {});

// The drawing program in `folder` (a build tree), else where it is installed relative to
// `folder` (libexec/velmora beside bin); empty when neither is there. Never looked up on PATH.
QString programIn(const QString& folder);
// The drawing program of this process: in the folder set for testing, else beside the
// running program.
QString program();
void setProgramFolderForTesting(std::optional<QString> folder);
}
