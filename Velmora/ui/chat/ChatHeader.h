#pragma once

#include "memory/ContextWindow.h"

#include <QSet>
#include <QUuid>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class AvailabilityBanner;
class ChatModel;
class QHBoxLayout;
class ContextStore;
class QToolButton;
class SymbolLabel;

// The top strip of the chat: whether the model is ready, which memory window the chat
// writes to, and the Chats, Settings and New buttons; in a narrow window the first takes a
// line of its own. When it first comes on screen it
// gives unlisted memory windows a saved chat and fills in missing token counts.
class ChatHeader : public QWidget {
    Q_OBJECT
public:
    explicit ChatHeader(ChatModel& model, QWidget* parent = nullptr);

    // The chat's memory window: the first regular window of the store that the chat uses.
    static std::optional<ContextWindow> memoryWindow(const QSet<QUuid>& contextIDs, const ContextStore& store);
    // "Allgemein · 3 Notizen", or "Neuer Chat" without a memory window.
    static QString memoryText(const QSet<QUuid>& contextIDs, const ContextStore& store);

    SymbolLabel* memoryLabel() const { return m_memory; }
    AvailabilityBanner* banner() const { return m_banner; }
    QToolButton* historyButton() const { return m_history; }
    QToolButton* settingsButton() const { return m_settings; }
    QToolButton* newButton() const { return m_new; }

signals:
    void historyRequested();
    void settingsToggled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void arrangeBanner();
    void syncMemoryLabel();
    static QCoro::Task<> maintainMemory();

    ChatModel& m_model;
    // The banner's own line above the buttons' row, used in a narrow window.
    QHBoxLayout* m_bannerLine;
    QHBoxLayout* m_row;
    AvailabilityBanner* m_banner;
    SymbolLabel* m_memory;
    QToolButton* m_history;
    QToolButton* m_settings;
    QToolButton* m_new;
    bool m_maintained = false;
};
