#pragma once

class QFileDialog;

// Qt's file dialog sizes its date column for "10/29/81 02:02PM"; the system's own date
// style ("2026-12-16 01:51" in Swedish, "16 Dec 2026 01:51:00" in C) was cut to "2026-1…".
namespace FileDialogColumns {
// Widens the date column of every file dialog the application shows, also those of
// QFileDialog's static functions. Later calls change nothing.
void install();
// The width the date column needs for the system's dates.
int dateWidth(const QFileDialog& dialog);
}
