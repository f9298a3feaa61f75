#include "ui/FileDialogColumns.h"

#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QLocale>
#include <QTreeView>

namespace {
constexpr int dateColumn = 3;
// Room for the cell's margins on both sides.
constexpr int cellPadding = 16;

QTreeView* detailView(const QFileDialog& dialog) {
    return dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
}

class Filter : public QObject {
public:
    explicit Filter(QObject* parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show)
            return false;
        const auto* dialog = qobject_cast<QFileDialog*>(watched);
        QTreeView* view = dialog ? detailView(*dialog) : nullptr;
        if (view && view->header()->sectionSize(dateColumn) < FileDialogColumns::dateWidth(*dialog))
            view->header()->resizeSection(dateColumn, FileDialogColumns::dateWidth(*dialog));
        return false;
    }
};

Filter* instance = nullptr;
}

namespace FileDialogColumns {

void install() {
    if (!instance) {
        instance = new Filter(qApp);
        qApp->installEventFilter(instance);
    }
}

// The dialog's model writes a file's date in the system's short style; a late date with
// two-digit fields is as wide as any.
int dateWidth(const QFileDialog& dialog) {
    const QTreeView* view = detailView(dialog);
    const QFontMetrics metrics = view ? view->fontMetrics() : dialog.fontMetrics();
    const QDateTime widest(QDate(2028, 12, 28), QTime(23, 58, 58));
    return metrics.horizontalAdvance(QLocale::system().toString(widest, QLocale::ShortFormat)) + cellPadding;
}

}
