#pragma once

#include "documents/GeneratedFile.h"
#include "documents/TableData.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

// The worker ended the turn itself with this answer.
struct StepEnding {
    QString text;
    // The answer's chips; none takes the research-log lines of the turn.
    std::optional<QStringList> chips;
    QList<GeneratedFile> files;
    std::optional<TableData> table;
    QList<QByteArray> images;  // encoded pictures drawn for the answer
    bool archive = true;
    // A memory window the worker made for this chat: it joins the chat and takes its notes.
    std::optional<QUuid> createdWindow;
    // Told to the main session once the answer stands, so the rest of the conversation knows it.
    std::optional<QString> sessionNote;
    // The text reports that what was asked was not done (a save that failed).
    bool failed = false;

    bool operator==(const StepEnding&) const = default;
};
