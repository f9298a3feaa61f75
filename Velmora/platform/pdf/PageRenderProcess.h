#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QImage>
#include <QString>
#include <functional>

// Pages of a PDF drawn for text recognition in a process of their own (velmora-render-page),
// which is ended when the time is up or the caller stops: Poppler cannot be stopped inside
// some drawings, and a thread that draws one cannot be ended at all.
namespace PageRenderProcess {
enum class Outcome { drawn, failed, outOfTime, stopped };

struct Rendered {
    QImage image;  // in shades of grey; null unless drawn
    Outcome outcome = Outcome::failed;
};

// Page `index` (from 0) of `pdf`, its longer side `longerSide` pixels. `stop` is asked every
// few milliseconds while the page is drawn; true ends the drawing, and so does `deadline`.
Rendered render(const QByteArray& pdf, int index, int longerSide, const QDeadlineTimer& deadline,
                const std::function<bool()>& stop = {});

// The drawing program: beside the running program, else where it is installed relative to
// it (libexec/velmora), else where it was built.
QString program();
}
