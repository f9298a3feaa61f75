#pragma once

#include "documents/GeneratedFile.h"

#include <QHash>
#include <QScrollArea>
#include <QUuid>
#include <optional>
#include <qcoro/qcorotask.h>

class Announcer;
class ChatModel;
class MessageRow;
class ElidedLabel;
class QVBoxLayout;
class QTimer;
class QVariantAnimation;
class TextView;

// The scrolling middle of the chat: the memory status line, one row per message and the
// error of the last turn. Rows are kept by message id, so a streaming answer redraws only
// its own row, and the list follows the conversation as it grows. Only the rows near the
// visible part and the last row are built; the others hold their place at an estimated
// height, and the row at the top of the view stays in place while rows above it settle. A
// list that shows its end keeps showing it while the rows grow, as a finished answer does
// when its chips, note and suggestions come.
class MessageList : public QScrollArea {
    Q_OBJECT
public:
    explicit MessageList(ChatModel& model, QWidget* parent = nullptr);
    ~MessageList() override;

    // The rows in conversation order.
    QList<MessageRow*> rows() const { return m_ordered; }
    MessageRow* row(const QUuid& messageID) const { return m_rows.value(messageID); }
    // The shown error, or empty when the line is hidden.
    QString errorText() const;
    QString statusText() const;
    // What the list shows while the conversation is empty, under the status line.
    void setEmptyState(QWidget* emptyState);
    // Puts the keyboard on the text of the newest answer that has one, in view; false when
    // there is none.
    bool focusNewestAnswer();

signals:
    void saveFileRequested(const GeneratedFile& file);
    // An answer whose text is complete was handed to screen readers, with its text.
    void answerAnnounced(const QUuid& messageID, const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The message whose row is at the top of the view, and how far below the view's top
    // that row begins.
    struct Anchor {
        QUuid messageID;
        int offset;
    };

    QWidget* makeStatusLine();
    QWidget* makeErrorLine();
    void syncRow(const QUuid& messageID);
    void syncRows();
    void placeRowsInOrder();
    void orderTabChain();
    void buildRowsBeside(QWidget* focused);
    QCoro::Task<> exportAnswer(QUuid messageID, ExportFormat format);
    QCoro::Task<> mailFile(GeneratedFile file);
    void syncStatusLine();
    void syncErrorLine();
    void followConversation();
    void startFollowing();
    void keepFollowing();
    void showEnd();
    void endStreaming();
    void userScrolled(int action);
    void announceAnswer(const QUuid& messageID);
    void announceLastAnswer();
    QWidget* lastShown() const;
    int endTarget() const;
    void scrollToEnd();
    void scheduleBuild();
    void buildRowsNearView();
    void settleRowPlaces();
    bool heightIsCurrent() const;
    int viewTop() const;
    qsizetype firstRowReaching(int y) const;
    void captureAnchor();
    void keepAnchor();
    void syncEmptyState();

    ChatModel& m_model;
    QVBoxLayout* m_layout;
    QWidget* m_statusLine;
    ElidedLabel* m_statusText;
    QWidget* m_errorLine;
    TextView* m_errorText;
    QWidget* m_emptyState = nullptr;
    QHash<QUuid, MessageRow*> m_rows;
    QList<MessageRow*> m_ordered;  // the rows of m_rows in conversation order
    std::optional<QString> m_lastText;
    qsizetype m_count = 0;
    bool m_following = false;  // a change is being scrolled to
    bool m_rowSynced = false;  // the coming messagesChanged is a row's own, already shown
    bool m_buildPending = false;
    bool m_building = false;
    std::optional<Anchor> m_anchor;
    bool m_atEnd = false;  // the view shows the newest thing, which it keeps in view
    bool m_readingAbove = false;  // the user scrolled up from the end: a growing answer leaves the view alone
    QVariantAnimation* m_scroll;
    QTimer* m_endPace;  // runs while the list went to the end a moment ago
    bool m_endPending = false;  // the end moved meanwhile
    bool m_streaming = false;  // the last answer's text grows during a turn
    Announcer* m_announcer;
    Announcer* m_failureAnnouncer;
    QUuid m_announcedID;  // the answer screen readers were told last
    QMetaObject::Connection m_focusHook;
};
