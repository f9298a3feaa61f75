#pragma once

#include <QList>
#include <QMenu>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

// The menu of the four buttons: ask, scan, translate and clipboard, each opening its
// velmora: URL. Texts follow the user's languages each time the menu is shown.
class TrayMenu : public QObject {
    Q_OBJECT

public:
    using UrlOpener = std::function<void(const QUrl&)>;
    using LanguageSource = std::function<QStringList()>;

    TrayMenu(UrlOpener opener, LanguageSource languages, QObject* parent = nullptr);

    QMenu* menu();
    // What the control does: open the app ready for a question.
    void openAsk();
    QString text(const QString& german, const QString& english, const QString& swedish) const;
    void retranslate();

    static QUrl askUrl();

private:
    struct Entry {
        QAction* action;
        QString german;
        QString english;
        QString swedish;
    };

    void addEntry(const QString& german, const QString& english, const QString& swedish,
                  const QString& iconName, const QUrl& url);

    UrlOpener m_opener;
    LanguageSource m_languages;
    QMenu m_menu;
    QList<Entry> m_entries;
};
