#pragma once

#include <QHash>
#include <QString>

// The chip on a user's message for one attached file.
struct AttachmentLabel {
    QString name;
    QString icon;  // symbol name of the attachment's kind

    bool operator==(const AttachmentLabel&) const = default;
};

inline size_t qHash(const AttachmentLabel& label, size_t seed = 0) noexcept {
    return qHashMulti(seed, label.name, label.icon);
}
