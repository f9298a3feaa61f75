#pragma once

#include "documents/ChatAttachment.h"

#include <QHash>
#include "documents/LoadProgress.h"
#include "engine/Art.h"
#include "engine/ChatMessage.h"
#include "engine/ChatTools.h"
#include "engine/Lang.h"
#include "engine/ResearchLog.h"
#include "memory/Clock.h"
#include "memory/SavedChat.h"
#include "platform/lm/LanguageModelSession.h"
#include "platform/lm/SystemLanguageModel.h"
#include "tools/personal/HealthTool.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <variant>

struct TurnWorkers;

// The engine of one conversation: its messages, state between two messages, and the
// model sessions that answer it. Lives on the main thread; every setter announces a change
// only when the value differs, except for lists of messages and attachments, which announce
// every write.
class ChatModel : public QObject {
    Q_OBJECT

public:
    // An image the image maker is to draw into the answer with this id.
    struct ImageRequest {
        QUuid messageID;
        QString imageConcept;  // what the image shows ("concept" is a keyword)

        bool operator==(const ImageRequest&) const = default;
    };

    // What the last direct answer was about, so a short follow-up can build on it.
    struct HealthTopic {
        HealthTool::Metric metric;
        bool operator==(const HealthTopic&) const = default;
    };
    struct ContactTopic {
        QString name;
        bool operator==(const ContactTopic&) const = default;
    };
    struct AgendaTopic {
        bool operator==(const AgendaTopic&) const = default;
    };
    struct WeatherTopic {
        // The place the question named: "und morgen?" asks about it again, not about home.
        std::optional<QString> place;
        bool operator==(const WeatherTopic&) const = default;
    };
    struct PhotosTopic {
        bool operator==(const PhotosTopic&) const = default;
    };
    using Topic = std::variant<HealthTopic, ContactTopic, AgendaTopic, WeatherTopic, PhotosTopic>;

    explicit ChatModel(QObject* parent = nullptr);
    ChatModel(Clock clock, ChatTools::Maker toolMaker, QObject* parent = nullptr);
    ~ChatModel() override;

    const QList<ChatMessage>& messages() const { return m_messages; }
    void setMessages(const QList<ChatMessage>& messages);
    // Changes the message with this id; false (and nothing written) when the conversation
    // no longer holds it.
    bool updateMessage(const QUuid& id, const std::function<void(ChatMessage&)>& change);
    qsizetype indexOfMessage(const QUuid& id) const;  // -1 when absent

    QString input() const { return m_input; }
    void setInput(const QString& input);
    bool isBusy() const { return m_isBusy; }
    void setBusy(bool busy);
    std::optional<QString> error() const { return m_error; }
    void setError(const std::optional<QString>& error);
    Lang lang() const { return m_lang; }
    void setLang(Lang lang);
    QUuid chatID() const { return m_chatID; }
    void setChatID(const QUuid& id);
    std::optional<QString> pendingCreate() const { return m_pendingCreate; }
    void setPendingCreate(const std::optional<QString>& request);
    std::optional<ImageRequest> imageRequest() const { return m_imageRequest; }
    void setImageRequest(const std::optional<ImageRequest>& request);
    std::optional<Art> lastRoutedArt() const { return m_lastRoutedArt; }
    void setLastRoutedArt(const std::optional<Art>& art);
    std::optional<QString> lastWeatherPrompt() const { return m_lastWeatherPrompt; }
    void setLastWeatherPrompt(const std::optional<QString>& prompt);
    std::optional<Topic> lastTopic() const { return m_lastTopic; }
    void setLastTopic(const std::optional<Topic>& topic);
    bool suppressAutoUpdate() const { return m_suppressAutoUpdate; }
    void setSuppressAutoUpdate(bool suppress);
    std::optional<QString> contextStatus() const { return m_contextStatus; }
    void setContextStatus(const std::optional<QString>& status);
    std::optional<QString> conversationSummary() const { return m_conversationSummary; }
    void setConversationSummary(const std::optional<QString>& summary);
    QSet<QUuid> contextIDs() const { return m_contextIDs; }
    void setContextIDs(const QSet<QUuid>& ids);
    std::optional<QUuid> writeTargetID() const { return m_writeTargetID; }
    void setWriteTargetID(const std::optional<QUuid>& id);
    ResearchLog& log() const { return *m_log; }
    std::shared_ptr<ResearchLog> sharedLog() const { return m_log; }
    const QList<ChatAttachment>& pending() const { return m_pending; }
    // Whether an attachment read from this file waits to be sent.
    bool holdsAttachmentFrom(const QUrl& file) const;
    void setPending(const QList<ChatAttachment>& attachments);
    bool loadingAttachments() const { return m_loadingAttachments; }
    void setLoadingAttachments(bool loading);
    // Pages read of the PDF being loaded (nothing read of nothing otherwise); changes
    // without a signal, so a view showing it asks again while files load.
    LoadProgress::Pages attachmentPages() const;
    // Stops loading the files being attached, in every load still running: the one being read
    // is dropped without an error.
    void cancelLoadingAttachments();

    // The settings, shared by every chat.
    QString instructions() const;
    void setInstructions(const QString& instructions);
    bool useTools() const;
    void setUseTools(bool on);
    bool useWiki() const;
    void setUseWiki(bool on);
    bool useWeb() const;
    void setUseWeb(bool on);
    // The setting, unless this model takes no automatic notes; writing changes the setting.
    bool autoUpdate() const;
    void setAutoUpdate(bool on);

    // Runs one turn with the typed text and the waiting attachments; returns when it is over.
    // Never throws: a failure that survives the retries ends as `error`.
    QCoro::Task<> send();
    // The direct tools and other helpers a turn hands messages to.
    const TurnWorkers& workers() const { return *m_workers; }
    void setWorkers(const TurnWorkers& workers);

    // Counts the conversations this model has held: reset, newChat and opening a saved
    // chat begin the next one. A turn keeps the number it started with and drops its
    // writes once the number has moved on.
    quint64 conversationNumber() const { return m_conversationNumber; }

    // Says that the answer's text is complete: what the turn still does (the memory's
    // learning) changes only what stands beside it.
    void completeAnswer(const QUuid& id);
    // Ends a running turn where it stands: the question and the answer streamed so far stay,
    // an answer row without text of its own (thinking, a status) goes, and nothing the turn
    // does later reaches this chat. The turn ends as finished turns do (not busy, saved).
    void stopTurn();
    // Empties the conversation in place; the memory windows stay.
    void reset();
    // A new chat that uses no memory windows.
    void newChat();
    // Puts the drawn image (or a short failure text when there is none) into the answer
    // that asked for it.
    void finishImage(const std::optional<QString>& imageFile);
    // Settles the window new notes go into and describes the chat's memory windows.
    void announceContext();
    void saveChat();
    // Loads the files one after another into the pending attachments; a file already
    // waiting is not loaded again. Each file that fails adds its description, which names
    // it, to the error text (one a line), and the others still load.
    QCoro::Task<> addAttachments(QList<QUrl> urls);
    // Replaces the conversation with a saved one; the next turn knows the earlier ones
    // through the messages and a short summary of the last of them.
    void open(const SavedChat& chat);
    // Adopts notes an answer suggested into the core knowledge and says under the answer
    // which were adopted and whether the core knowledge is full.
    QCoro::Task<> promoteToCore(QStringList texts, QUuid messageID);

    // The main session, made on first need and then kept.
    std::shared_ptr<LanguageModelSession> makeSession();
    // The session for conversations about attached files.
    std::shared_ptr<LanguageModelSession> makeFileSession();
    ToolList fileTools() const;
    // Continues the file session on a transcript that shows the model these pictures (JPEG or
    // PNG files), named in one prompt; nothing is sent until the next file answer.
    void attachImages(const QList<QByteArray>& images, const QStringList& names);
    // Streams the model's answer into the message with this id. Model errors reach the
    // caller; text already shown stays.
    QCoro::Task<> streamAnswer(QString prompt, QUuid messageID, bool file);
    // A summary of the conversation before the message just ahead of `excluding`, at most
    // 700 characters; the last exchanges verbatim when the model fails.
    QCoro::Task<QString> summarizeConversation(qsizetype excluding);
    // After a guardrail refusal: this chat's sessions continue on the permissive model
    // until reset.
    void switchToRelaxedModel();

    // State of the send pipeline.
    std::shared_ptr<LanguageModelSession> session() const { return m_session; }
    void setSession(std::shared_ptr<LanguageModelSession> session);
    std::shared_ptr<LanguageModelSession> fileSession() const { return m_fileSession; }
    void setFileSession(std::shared_ptr<LanguageModelSession> session);
    bool fileMode() const { return m_fileMode; }
    void setFileMode(bool on);
    const QList<ChatAttachment>& fileAtts() const { return m_fileAtts; }
    void setFileAtts(const QList<ChatAttachment>& attachments);
    const ToolList& currentTools() const { return m_currentTools; }
    bool relaxed() const { return m_relaxed; }

    static SystemLanguageModel relaxedModel();
    static bool isGuardrail(const std::exception& error);
    static bool isContextOverflow(const std::exception& error);

signals:
    void messagesChanged();
    // One message changed in place (a streamed snapshot); the messagesChanged of the same
    // change follows right after.
    void messageUpdated(const QUuid& id);
    void answerCompleted(const QUuid& id);
    void inputChanged();
    void isBusyChanged();
    void errorChanged();
    void langChanged();
    void chatIDChanged();
    void pendingCreateChanged();
    void imageRequestChanged();
    void lastRoutedArtChanged();
    void lastWeatherPromptChanged();
    void lastTopicChanged();
    void suppressAutoUpdateChanged();
    void contextStatusChanged();
    void conversationSummaryChanged();
    void contextIDsChanged();
    void writeTargetIDChanged();
    void pendingChanged();
    void loadingAttachmentsChanged();
    void instructionsChanged();
    void useToolsChanged();
    void useWikiChanged();
    void useWebChanged();
    void autoUpdateChanged();

private:
    using Signal = void (ChatModel::*)();
    template <typename T>
    void assign(T& field, const T& value, Signal changed);
    void forwardSettingsSignals();
    // Whether an attachment read from this file waits already.
    bool isPendingFrom(const QString& source);
    SystemLanguageModel sessionModel() const;
    QString sessionInstructions(const QList<ChatTool>& kinds) const;
    QString dateSentence() const;

    Clock m_clock;
    ChatTools::Maker m_toolMaker;
    std::unique_ptr<TurnWorkers> m_workers;
    quint64 m_conversationNumber = 0;

    QList<ChatMessage> m_messages;
    QString m_input;
    bool m_isBusy = false;
    std::optional<QString> m_error;
    Lang m_lang;
    QUuid m_chatID = QUuid::createUuid();
    std::optional<QString> m_pendingCreate;
    std::optional<ImageRequest> m_imageRequest;
    std::optional<Art> m_lastRoutedArt;
    std::optional<QString> m_lastWeatherPrompt;
    std::optional<Topic> m_lastTopic;
    bool m_suppressAutoUpdate = false;
    std::optional<QString> m_contextStatus;
    std::optional<QString> m_conversationSummary;
    QSet<QUuid> m_contextIDs;
    std::optional<QUuid> m_writeTargetID;
    // Shared with the tools, which a session still answering may hold past this model.
    std::shared_ptr<ResearchLog> m_log = std::make_shared<ResearchLog>();
    QList<ChatAttachment> m_pending;
    // The file each pending attachment was read from, so that it is attached only once.
    QHash<QUuid, QString> m_pendingSources;
    bool m_loadingAttachments = false;
    std::shared_ptr<LoadProgress> m_loadProgress;
    // Every load still running, also those a later one replaced as m_loadProgress.
    QList<std::weak_ptr<LoadProgress>> m_loads;
    std::shared_ptr<LanguageModelSession> m_fileSession;
    bool m_fileMode = false;
    QList<ChatAttachment> m_fileAtts;
    std::shared_ptr<LanguageModelSession> m_session;
    ToolList m_currentTools;
    bool m_relaxed = false;
};
