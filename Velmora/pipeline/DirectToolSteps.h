#pragma once

#include "pipeline/TurnWorkers.h"

#include <QString>

// Shortcuts, music, calls, text messages, photos and contact questions, answered by the
// personal tools without the model. Each step takes the message when its tool sees its
// request in it.
namespace DirectToolSteps {
TurnWorkers::Detector shortcut();
TurnWorkers::Detector music();
TurnWorkers::Detector call();
TurnWorkers::Detector message();
TurnWorkers::Detector photos();
TurnWorkers::Detector contacts();

bool namesShortcut(const QString& text);
bool namesMessageTarget(const QString& text);
// The newest photo as this turn's attachment; none when there is none or it cannot be read.
QCoro::Task<std::optional<ChatAttachment>> latestPhoto();
}
