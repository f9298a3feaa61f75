#pragma once

#include "pipeline/TurnWorkers.h"
#include "platform/imagegen/ImageCreator.h"

#include <QString>

// A picture request ends the turn with the drawn picture, or with the reason none could be
// drawn; it is neither archived nor learned from.
namespace ImageStep {
TurnWorkers::Detector detector(ImageCreator::Factory creator = ImageCreator::installed);
// The answer when this computer has no image generator.
QString noGeneratorText();
}
