#pragma once

#include "platform/calendar/IcsFile.h"

#include <QByteArray>
#include <optional>

// The days a file's events lie on, read from its text alone (see IcsFile::reach).
namespace FileReach {

std::optional<IcsFile::Reach> reach(const QByteArray& bytes);
}
