#pragma once

#include "memory/ContextStore.h"
#include "ui/memory/BackupDocument.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <optional>

class ContextActions;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class AppBackdrop;
class QToolButton;
class QVBoxLayout;
class Tile;

// The core-knowledge tab: how memory works, the core window at a glance, the memory
// backup and the way to the archive. Opens the window editor and the archive on its
// own small navigation stack, which is back at its root whenever the tab is shown. Escape
// or the back button leave a page, and the keyboard goes back to what opened it.
class ContextView : public QWidget {
    Q_OBJECT
public:
    explicit ContextView(ContextStore& store = ContextStore::shared(), QWidget* parent = nullptr);

    ContextActions& actions() const { return *m_actions; }
    std::optional<QString> backupInfo() const { return m_backupInfo; }
    QPushButton* setAsideDeleteButton() const { return m_setAsideDelete; }
    std::optional<BackupDocument> backup() const { return m_backup; }
    // The page on top of the stack: the root, an editor or the archive.
    QWidget* currentPage() const;
    QWidget* root() const { return m_root; }

    void openWindow(const QUuid& id);
    void openArchive();
    void popToRoot();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* buildRoot();
    QWidget* buildNavigationBar();
    Tile* buildExplanation();
    Tile* buildCoreCard();
    Tile* buildBackupCard();
    Tile* buildArchiveCard();
    void refresh();
    void refreshCore();
    void showCoreMenu();
    // Shows `page` with the keyboard on `firstFocus`, or on the back button when none.
    void push(QWidget* page, const QString& title, QWidget* firstFocus);
    void startExport();
    void startImport();
    void exportTo(const QString& path);
    void importFrom(const QString& path);
    void setBackupInfo(const QString& info);
    // The unreadable files of the memory and the chats set aside at a start, which keep
    // everything they held until deleted here or with all chats.
    QStringList setAsideCopies() const;
    void refreshSetAside();
    void askToDeleteSetAside();

    ContextStore& m_store;
    AppBackdrop* m_backdrop;
    ContextActions* m_actions;
    std::optional<BackupDocument> m_backup;
    std::optional<QString> m_backupInfo;

    QStackedWidget* m_stack = nullptr;
    QWidget* m_navigationBar = nullptr;
    QToolButton* m_back = nullptr;
    // The control of the root that opened the page on top, to have the keyboard back.
    QPointer<QWidget> m_opener;
    QLabel* m_title = nullptr;
    QWidget* m_root = nullptr;
    Tile* m_coreCard = nullptr;
    QLabel* m_coreName = nullptr;
    QProgressBar* m_coreBar = nullptr;
    QLabel* m_coreCount = nullptr;
    QVBoxLayout* m_corePreview = nullptr;
    QLabel* m_backupInfoLine = nullptr;
    QLabel* m_setAsideLine = nullptr;
    QPushButton* m_setAsideDelete = nullptr;
    Tile* m_archiveCard = nullptr;
    QLabel* m_archiveTitle = nullptr;
    QLabel* m_infoLine = nullptr;
};
