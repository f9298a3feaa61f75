#pragma once

#include "platform/mail/MailFilter.h"
#include "platform/mail/MailboxResult.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// The user's inbox: a local Maildir (setting "maildir", default ~/Maildir), its messages in
// cur/ and new/. A message counts as read when its file name carries the "S" flag.
class Maildir {
public:
    static constexpr qsizetype contentLimit = 1600;

    explicit Maildir(QString folder);
    static Maildir fromSettings();
    static QString configuredFolder();

    QString folder() const { return m_folder; }

    // The number of matching messages and the newest `limit` of them, bodies only when
    // asked for. Nothing when the folder is no Maildir. Scans run one at a time, off the
    // main thread.
    QCoro::Task<std::optional<MailboxResult>> fetch(MailFilter filter, int limit, bool withContent) const;
    std::optional<MailboxResult> scan(const MailFilter& filter, int limit, bool withContent) const;

    // Whether a Maildir file name carries the "seen" flag.
    static bool isSeen(const QString& fileName);

private:
    QString m_folder;
};
