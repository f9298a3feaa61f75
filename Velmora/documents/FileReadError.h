#pragma once

#include <QString>
#include <stdexcept>

// A file that could not be read, with the system's reason; what() is the reason in UTF-8.
class FileReadError : public std::runtime_error {
public:
    explicit FileReadError(const QString& reason) : std::runtime_error(reason.toStdString()) {}

    QString reason() const { return QString::fromStdString(what()); }
};
