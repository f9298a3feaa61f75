#pragma once

#include "engine/Lang.h"

#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>
#include <qcoro/qcorotask.h>

// Writes the memory with the model's help: remember commands, the facts learned after an
// answer, condensing a window and naming new windows. Model output is stored only after
// the guards below have accepted it. Everything belongs to the main thread; every model
// call runs in a fresh session on the permissive model with greedy sampling.
namespace ContextUpdater {

// What the pipeline shows and adopts after a remember command or a memory update.
struct Result {
    std::optional<QString> status;       // the one-line report, absent when there is none
    std::optional<QUuid> createdWindow;  // a window the operation created and named
    QStringList profileFacts;            // new profile facts the core window lacks
    bool saveFailed = false;             // the status tells that the memory file was not written

    bool operator==(const Result&) const = default;
};

// The usable lines of a model answer: list markers trimmed, empty lines and lines starting
// with "KEINE" (any case) dropped.
QStringList lines(const QString& answer);
// The comparison key of a note: lower case, letters and numbers only.
QString norm(const QString& text);
bool isQuestion(const QString& text);
// Every capitalised word (but the first) and every number of the line occurs in the source.
bool isGrounded(const QString& line, const QString& source);
// Every capitalised word and every number of the source survives in the rewritten line.
bool keepsKeyTerms(const QString& source, const QString& line);
// The name, with " 2", " 3" … appended while another window already has it (any case).
QString uniqueName(const QString& name, const QUuid& excluding);

// A short title for a conversation, or none when the model fails or says nothing usable.
QCoro::Task<std::optional<QString>> suggestName(QString text);

// The content of a remember command ("merk dir, dass …", "remember that …", "kom ihåg
// att …"), or none when the message is no such command.
std::optional<QString> rememberContent(const QString& message);
// The command asks for the core knowledge ("dauerhaft", "wichtig: …", "forever" …).
bool rememberTargetsCore(const QString& message);
// Stores the content as a note in the window, or in a new window named after it when
// `window` is none or gone. The conversation only helps to name a new window.
QCoro::Task<Result> remember(QString content, std::optional<QUuid> window, QString conversation, Lang lang);

// Learns facts about the user from the message (and a research note when the turn
// searched), stores what the window lacks and condenses the window when it is full.
QCoro::Task<Result> update(std::optional<QUuid> window, QString prompt, QString conversation, Lang lang,
                           std::optional<QString> research, QStringList sources);

// Condenses all notes of the window when that saves tokens; the line to show, empty when
// the window does not exist.
QCoro::Task<QString> compress(QUuid window);
}
