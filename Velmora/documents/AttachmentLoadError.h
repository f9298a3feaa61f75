#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// Why the attachment loader refused a file, with its German description (there are no
// English or Swedish variants). what() gives the same text in UTF-8.
class AttachmentLoadError : public std::exception {
public:
    enum class Case {
        unreadable,
        noText,
        unsupported,
        pagesUnreadable,
        tooLarge,
        tableTooLarge,
        imageTooLarge,
        tooLong,
        missing,
        notPermitted,
        notAFile,
        folder,
        notText,
        recognitionUnavailable,
    };

    AttachmentLoadError(Case what, QString name);

    Case kind() const { return m_case; }
    QString name() const { return m_name; }
    QString errorDescription() const;
    const char* what() const noexcept override;

    bool operator==(const AttachmentLoadError& other) const {
        return m_case == other.m_case && m_name == other.m_name;
    }

private:
    Case m_case;
    QString m_name;
    QByteArray m_what;
};
