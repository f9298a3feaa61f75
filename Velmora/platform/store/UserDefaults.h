#pragma once

#include <QSettings>
#include <QString>
#include <memory>

// The user's settings file (~/.config/Velmora/Velmora.conf, QSettings' INI text, written so
// that a failed write leaves the old file).
namespace UserDefaults {
QString defaultFilePath();
std::unique_ptr<QSettings> open(const QString& filePath = defaultFilePath());

// A switch reads true when its key is absent or holds no Boolean. The INI file keeps
// Booleans as the words "true" and "false"; only those two count, so "yes", "1" or a
// number read as no Boolean.
bool switchValue(const QSettings& settings, const QString& key);
// Stores and flushes at once, also when the value is unchanged; false when the file could
// not be written.
bool write(QSettings& settings, const QString& key, const QVariant& value);
}
