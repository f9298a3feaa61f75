#pragma once

#include <QString>

// A memory window's notes as the status lines count them: "1 Notiz", "3 Notizen".
namespace NoteCount {
QString text(qsizetype notes);
}
