#pragma once

#include "documents/CSVTable.h"
#include "documents/DocumentMaker.h"
#include "pipeline/ChainInput.h"
#include "pipeline/StepOutcome.h"
#include "pipeline/TurnWorkers.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// Letters, documents and tables made from the message and its material; the answer is
// the maker's preview with the files, and the turn ends without the model's answer.
namespace DocumentStep {
bool isRequest(const QString& text);
// What a message asks the step for: a document or a table it names, or a table made of the
// attached one when it sorts, groups, filters or exports it; nothing else.
std::optional<DocumentMaker::Request> requestOf(const ChainInput& input);
// Takes a message that asks for a document or a table.
TurnWorkers::Detector detector();
// What the document is made from: this turn's attachments, else the file mode's, else the
// previous answer when the message points at it.
std::optional<QString> source(const ChainInput& input);
// The first table among this turn's attachments, else among the file mode's.
std::optional<CSVTable> table(const ChainInput& input);
QCoro::Task<StepOutcome> run(ChainInput input, DocumentMaker::Request request);
}
