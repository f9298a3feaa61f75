#pragma once

#include <QString>

// Gives every test process its own HOME and XDG folders, so no test sees the user's
// data or another test's files.
namespace TestEnvironment {
void isolate();
QString home();
QString fixturePath(const QString& relative);
}
