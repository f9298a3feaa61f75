#pragma once

#include "platform/calendar/IcsFile.h"

#include <QByteArray>
#include <QDate>
#include <optional>

// The days a file's events lie on, read from its text alone (see IcsFile::reach).
namespace FileReach {

std::optional<IcsFile::Reach> reach(const QByteArray& bytes);
// The file's text less the events that lie far from [from, to] (see IcsFile::eventsNear).
std::optional<QByteArray> eventsNear(const QByteArray& bytes, QDate from, QDate to);
}
