#pragma once

#include "documents/ChatAttachment.h"
#include "engine/Lang.h"
#include "engine/ResearchLog.h"
#include "memory/Clock.h"
#include "pipeline/ChainInput.h"
#include "pipeline/MemoryUpdateRequest.h"
#include "pipeline/MemoryUpdateResult.h"
#include "pipeline/StepOutcome.h"
#include "pipeline/TurnStep.h"
#include "tools/web/WebServices.h"

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

// The workers a turn hands a message to, and the tests its gates ask. A default set
// answers nothing: a step without a detector never takes a message, every test says no,
// and the memory update learns nothing. standard() adds the workers that exist.
struct TurnWorkers {
    using ShowStatus = std::function<void(const QString& status)>;
    // Runs the worker of a step that took the message; it may show further status lines.
    using StepJob = std::function<QCoro::Task<StepOutcome>(ShowStatus showStatus)>;
    // The job for this message, or none when the step's worker does not take it.
    using Detector = std::function<std::optional<StepJob>(const ChainInput& input)>;
    using TextTest = std::function<bool(const QString& text)>;
    using NameFinder = std::function<std::optional<QString>(const QString& text)>;
    // A standalone rewrite of a follow-up question, or none.
    using Resolver = std::function<QCoro::Task<std::optional<QString>>(QString text, QString previousQuestion,
                                                                       QString previousAnswer, Lang lang)>;
    using PhotoLoader = std::function<QCoro::Task<std::optional<ChatAttachment>>()>;
    // The name of the user's place, or none when it is not known.
    using Locator = std::function<QCoro::Task<std::optional<QString>>(ChainInput input)>;
    using WeatherReport = std::function<QCoro::Task<QString>(QString place, std::shared_ptr<ResearchLog> log)>;
    using MemoryUpdater = std::function<QCoro::Task<MemoryUpdateResult>(MemoryUpdateRequest request)>;
    using Passing = std::function<void(const ChainInput& input)>;

    TurnWorkers();
    // The workers that exist, reading the web through `services`; weather answers take
    // "today" from `clock`.
    static TurnWorkers standard(WebServices services = WebServices::fromSettings(), Clock clock = systemClock());

    std::map<TurnStep, Detector> detectors;

    // Create, calendar, contact and shortcut requests, as the chain's gates ask about them.
    TextTest isMailRequest;
    TextTest isDocumentRequest;
    TextTest refersToPrevious;
    TextTest isReminderRequest;
    TextTest isEventRequest;
    TextTest isTaskListQuestion;
    TextTest isCompleteRequest;
    // The calendar form leads the message: a call, text or mail it names is the calendar's item.
    TextTest isCalendarCommand;
    TextTest namesMessageTarget;
    TextTest namesShortcut;
    NameFinder recipientName;
    // A message with an attachment answers no question a step waits on (the year of an event
    // dated in the past): the question waits on for the message after it.
    Passing passWithAttachment;

    TextTest needsContext;
    Resolver resolve;
    TextTest asksAboutLastPhoto;
    PhotoLoader latestPhoto;
    Locator here;
    WeatherReport weatherReport;
    MemoryUpdater updateMemory;
    WebServices services;
};
