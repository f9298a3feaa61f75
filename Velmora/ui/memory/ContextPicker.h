#pragma once

#include "memory/ContextStore.h"

#include <QSet>
#include <QUuid>
#include <QWidget>
#include <optional>

class ContextActions;
class QFrame;
class QToolButton;
class QVBoxLayout;
class Tile;

// A button naming the active memory windows; its panel switches windows on and off
// within a budget, offers the window menu on every row, and, when the host asks for it,
// picks the window that receives automatic notes. The host owns both values and follows
// them through the change signals.
class ContextPicker : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxCapacity = 2000;

    explicit ContextPicker(bool offersWriteTarget = false, ContextStore& store = ContextStore::shared(),
                           QWidget* parent = nullptr);

    QSet<QUuid> selection() const { return m_selection; }
    void setSelection(const QSet<QUuid>& selection);
    bool offersWriteTarget() const { return m_offersWriteTarget; }
    std::optional<QUuid> writeTarget() const { return m_writeTarget; }
    void setWriteTarget(const std::optional<QUuid>& target);
    bool isOpen() const { return m_open; }
    void setOpen(bool open);

    ContextActions& actions() const { return *m_actions; }
    QList<ContextWindow> chosen() const;
    int totalCapacity() const;
    QString labelText() const;
    QFrame* panel() const { return m_panel; }

    // A click on a regular window's row.
    void toggle(const ContextWindow& window);

signals:
    void selectionChanged();
    void writeTargetChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void rebuildPanel();
    void addWriteTargetChoice(QVBoxLayout* column, const QList<ContextWindow>& chosen);
    Tile* coreRow(const ContextWindow& core);
    Tile* row(const ContextWindow& window);
    Tile* rowFrame(const ContextWindow& window, const QString& objectName);
    QToolButton* menuButton(const ContextWindow& window, QWidget* parent);
    QString statusLine(const ContextWindow& window) const;
    void forgetDeleted(const ContextWindow& window);

    ContextStore& m_store;
    bool m_offersWriteTarget;
    QSet<QUuid> m_selection;
    std::optional<QUuid> m_writeTarget;
    bool m_open = false;
    ContextActions* m_actions;
    QToolButton* m_button;
    QFrame* m_panel;
    QVBoxLayout* m_panelColumn;
};
