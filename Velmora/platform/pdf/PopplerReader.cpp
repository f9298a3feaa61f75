#include "platform/pdf/PopplerReader.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QStringList>

// Poppler's own API, for the text layer.
#include <Catalog.h>
#include <GlobalParams.h>
#include <goo/GooString.h>
#include <PDFDoc.h>
#include <Page.h>
#include <Stream.h>
#include <TextOutputDev.h>
#include <XRef.h>

namespace {
// As Poppler's Qt documents report a fault of the file.
void reportError(ErrorCategory, Goffset position, const char* message) {
    qDebug() << (position >= 0 ? QStringLiteral("Error (%1): ").arg(position) : QStringLiteral("Error: ")) +
                    QString::fromLatin1(message);
}

// Poppler's documents need its global settings: kept for the whole process.
void keepGlobalSettings() {
    static const GlobalParamsIniter settings(reportError);
}

std::unique_ptr<PDFDoc> coreDocument(const QByteArray& data) {
    keepGlobalSettings();
    return std::make_unique<PDFDoc>(new MemStream(data.constData(), 0, data.size(), Object(objNull)));
}

// Page `number` (from 1) as the page tree holds it. Poppler's document believes the tree's
// stated count, and one larger than the file's objects reads as no page at all; the catalog,
// asked before anything has asked for that count, walks the tree itself.
Page* pageInTree(PDFDoc& document, int number) {
    Catalog* catalog = document.getCatalog();
    return catalog && catalog->isOk() ? catalog->getPage(number) : nullptr;
}

// A page cannot be more often in the tree than the file has objects.
int pagesInTree(PDFDoc& document) {
    const int most = document.getXRef()->getNumObjects();
    int pages = 0;
    while (pages < most && pageInTree(document, pages + 1))
        ++pages;
    return pages;
}

// A text device that can be stopped within a page. Poppler asks its abort check only after
// some work in one content stream, and each form starts that count anew: forms that each do
// little (a million of them from 2 KB) may never be asked about. This device is asked at every
// form it meets, and once it has stopped it draws no more forms.
class StoppableTextDevice : public TextOutputDev {
public:
    StoppableTextDevice(const QDeadlineTimer& deadline, const PdfReader::StopCheck& stop)
        : TextOutputDev(nullptr, false, 0, false, false), m_deadline(deadline), m_stop(stop) {}

    bool stopped() {
        m_stopped = m_stopped || m_deadline.hasExpired() || (m_stop && m_stop());
        return m_stopped;
    }
    // Poppler checks after each operator that shows text, and a writer that places every glyph
    // on its own shows a page in thousands of them: reading the clock each time doubled the
    // instruction cache misses of reading the page. The caller is asked each time, the clock
    // every 64th.
    bool stoppedSoon() {
        m_stopped = m_stopped || (m_stop && m_stop()) || (++m_checks % 64 == 0 && m_deadline.hasExpired());
        return m_stopped;
    }
    bool useDrawForm() override { return stoppedSoon(); }
    void drawForm(Ref) override {}

    static bool abortCheck(void* device) { return static_cast<StoppableTextDevice*>(device)->stoppedSoon(); }

private:
    const QDeadlineTimer& m_deadline;
    const PdfReader::StopCheck& m_stop;
    bool m_stopped = false;
    unsigned m_checks = 0;
};
}

// Parsing the file is most of what a short PDF costs: it is parsed once for its text.
PopplerReader::PopplerReader(const QByteArray& data) : m_data(data), m_core(coreDocument(m_data)) {}

PopplerReader::~PopplerReader() = default;

void PopplerReader::countPages() {
    m_pageCount = m_core->getNumPages();
    if (m_pageCount == 0) {
        m_core = coreDocument(m_data);
        m_pageCount = m_core->isOk() ? pagesInTree(*m_core) : 0;
    }
}

std::unique_ptr<PopplerReader> PopplerReader::open(const QByteArray& data) {
    std::unique_ptr<PopplerReader> document(new PopplerReader(data));
    // A file locked by a password does not open either: any page call on one crashes Poppler.
    if (!document->m_core->isOk())
        return nullptr;
    document->countPages();
    return document;
}

int PopplerReader::pageCount() const {
    return m_pageCount;
}

// One text device reads every page, as pdftotext does: the device keeps the colour spaces
// the pages parsed, so an embedded colour profile becomes a colour transform once, not once a
// page (a fresh device per page spent half its time on that). Each page's text is taken as
// Poppler::Page::text takes it: the text of the crop box, in reading order.
std::optional<QString> PopplerReader::text(const QDeadlineTimer& deadline, const PageHandler& onPage,
                                           const StopCheck& stop) const {
    PDFDoc* const document = m_core.get();
    StoppableTextDevice device(deadline, stop);
    if (!device.isOk())
        return QString();
    QStringList pages;
    for (int number = 1; number <= m_pageCount; ++number) {
        if (device.stopped())
            return std::nullopt;
        if (Page* page = pageInTree(*document, number)) {
            page->displaySlice(&device, 72, 72, 0, false, true, -1, -1, -1, -1, false,
                               &StoppableTextDevice::abortCheck, &device);
            // A page cut short has lost text: none is better than part of it.
            if (device.stopped())
                return std::nullopt;
            const PDFRectangle* box = page->getCropBox();
            const std::unique_ptr<GooString> raw(device.getText(box->x1, box->y1, box->x2, box->y2));
            QString text = QString::fromUtf8(raw->c_str());
            while (text.endsWith(u'\n'))
                text.chop(1);
            pages.append(text);
        }
        if (onPage)
            onPage(number, m_pageCount);
    }
    return pages.join(u'\n');
}

extern "C" Q_DECL_EXPORT PdfReader* velmoraPdfReader(const QByteArray& data) {
    return PopplerReader::open(data).release();
}
