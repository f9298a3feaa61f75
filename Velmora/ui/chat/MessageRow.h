#pragma once

#include "documents/GeneratedFile.h"
#include "engine/ChatMessage.h"
#include "ui/chat/RowEstimate.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>
#include <memory>
#include <optional>

class Bubble;
class QLabel;
class QTextDocument;
class QToolButton;
class QVBoxLayout;

// One message of the chat: the author's avatar beside a column of the header line, the
// attachment labels, the bubble and whatever the answer carries besides text (table,
// images, files, links, tool chips, note). User messages lean right, answers left. A row of
// a long chat may be made unbuilt: it then only holds its place at an estimated height
// until the list builds it, when it comes near the visible part.
class MessageRow : public QWidget {
    Q_OBJECT
public:
    // A link of an answer, shown as a chip under the bubble.
    struct Link {
        QString title;
        QUrl url;
        bool operator==(const Link&) const = default;
    };

    enum class Build { now, later };
    static constexpr int avatarSize = 30;
    static constexpr int avatarSpacing = 8;
    static constexpr int sideRoom = 60;  // kept free on the far side of the bubble
    static constexpr int columnSpacing = 4;

    explicit MessageRow(const ChatMessage& message, QWidget* parent = nullptr, Build build = Build::now);

    QUuid messageID() const { return m_id; }
    bool isBuilt() const { return m_column != nullptr; }
    // Makes the row's widgets; a built row stays built.
    void build();
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    // The read-aloud button of a finished answer with text; null otherwise.
    QToolButton* readAloudButton() const;
    // Shows the message's current state (the same message, grown or finished).
    void setMessage(const ChatMessage& message);
    // The text of an answer's bubble, when it shows one.
    QWidget* answerText() const;
    // The text of an answer's bubble as a screen reader is told it; empty for a question and
    // for an answer being prepared.
    QString spokenAnswer() const;

    // The text of a bubble: with `markdown`, inline Markdown (emphasis, code, strike-through,
    // links) on a text that holds "*", "`" or "](", and everything else literal; links other
    // than web, mail, phone and text-message ones become plain text.
    static std::unique_ptr<QTextDocument> rendered(const QString& text, bool markdown);
    // At most four links: the Markdown links in text order, then bare web addresses.
    static QList<Link> links(const QString& text);
    // A research-log line as its chip reads in the UI language.
    static QString chip(const QString& entry);
    // The symbol of a research-log line, by how its German text begins.
    static QString icon(const QString& entry);
    // The symbol of a link chip, by the address's scheme.
    static QString linkIcon(const QUrl& url);
    // The author's name over the bubble.
    static QString authorName(bool isUser);

    // "Als PDF sichern …": the entry of the export menu for the format.
    static QString exportTitle(ExportFormat format);

signals:
    // The user wants the answer saved as a file of the format.
    void exportRequested(ExportFormat format);
    void openFileRequested(const GeneratedFile& file);
    void saveFileRequested(const GeneratedFile& file);
    void mailFileRequested(const GeneratedFile& file);
    // The user accepts the facts the answer offered for the core knowledge.
    void coreRequested(const QStringList& suggestions);
    // No program on the computer took a clicked link; the text says so.
    void linkFailed(const QString& message);
    // The row's buttons and texts were made anew.
    void controlsChanged();

private:
    static bool textAloneChanged(const ChatMessage& before, const ChatMessage& after);
    void showAddedWidgets();
    void settleLayouts();
    void rebuild(const ChatMessage& message);
    void orderAsLaidOut();
    void addHeaderLine(const ChatMessage& message);
    void syncHeaderLine(const ChatMessage& message);
    void syncAnswerButtons(const ChatMessage& message);
    QToolButton* makeExportMenu(QWidget* parent);
    QToolButton* makeReadAloudButton(QWidget* parent);
    void syncReadAloud();
    void syncExportName();
    static QString answerOpening(const QString& text);
    // A button's name: its help text and the answer it acts on.
    QString actingOnAnswer(const QString& help) const;
    void addAttachmentLabels(const ChatMessage& message);
    void addImages(const ChatMessage& message);
    void addFileChips(const ChatMessage& message);
    void addLinkChips(const QList<Link>& shown);
    static bool showsAnswerButtons(const ChatMessage& message);
    static QList<Link> linksShown(const ChatMessage& message);
    void addCoreSuggestion(const QStringList& suggestions);
    void addToolChips(const ChatMessage& message);
    void addNoteLine(const QString& note);
    void syncNoteLine(const QString& note);
    void addAligned(QWidget* widget);

    QUuid m_id;
    bool m_isUser;
    ChatMessage m_shown;
    QVBoxLayout* m_column = nullptr;
    QPointer<QToolButton> m_readAloud;
    QPointer<QToolButton> m_exportMenu;
    QString m_answerOpening;  // the first words of a finished answer, for its buttons' names
    QPointer<Bubble> m_bubble;
    QPointer<QWidget> m_header;
    QPointer<QLabel> m_time;
    QPointer<QWidget> m_linkLine;
    QList<Link> m_linksShown;
    QPointer<QWidget> m_toolLine;
    QStringList m_toolsShown;
    QPointer<QWidget> m_noteLine;
    QPointer<QLabel> m_noteText;
    mutable std::optional<RowEstimate> m_estimate;  // made when the unbuilt row is first measured
};
