/*
 * Checks how LocationService turns a position fix into a named place, caches it, shares one
 * request among callers and gives up when no fix comes. The fixture builds the service on two
 * fakes, a clock the test can move and a limit of 300 ms. A typical test schedules an event on the
 * fake manager, waits for current() and then reads the result and the request counters. Whether
 * location is used at all is a stored setting shared by the tests, so the fixture switches it on
 * first.
 */
#include "tools/web/LocationService.h"
#include "FakeLocation.h"
#include "support/QtPrinters.h"
#include "support/TestTasks.h"
#include "platform/store/UserDefaults.h"

#include <QCoroTimer>
#include <QElapsedTimer>
#include <QTimeZone>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

const GeoCoordinate berlin{52.52, 13.405};
const MapItem berlinItem{u"Berlin"_s, u"Mitte"_s};

class LocationServiceTest : public ::testing::Test {
protected:
    LocationServiceTest() {
        rebuild();
        LocationService::setEnabled(true);
    }

    // The service owns the fakes; manager and geocoder are plain pointers taken before the move
    // and valid until the next rebuild(). The clock reads the member now on each call, so a test
    // moves time by assigning to it.
    void rebuild(QList<MapItem> items = {berlinItem}) {
        auto fakeManager = std::make_unique<FakeLocationManager>();
        auto fakeGeocoder = std::make_unique<FakeGeocoder>(std::move(items));
        manager = fakeManager.get();
        geocoder = fakeGeocoder.get();
        service = std::make_unique<LocationService>(std::move(fakeManager), std::move(fakeGeocoder),
                                                    [this] { return now; }, std::chrono::milliseconds(300));
    }

    // Starts current() and lets the given action happen while it waits.
    std::optional<LocationService::Place> currentWhile(const std::function<void()>& meanwhile, int afterMs = 0) {
        // Scheduled first because the wait below blocks. Even with 0 ms it fires once the event
        // loop runs, when current() has already made its request.
        QTimer::singleShot(afterMs, meanwhile);
        return TestTasks::wait(service->current());
    }

    QDateTime now = QDateTime(QDate(2026, 5, 4), QTime(9, 0), QTimeZone::utc());
    FakeLocationManager* manager = nullptr;
    FakeGeocoder* geocoder = nullptr;
    std::unique_ptr<LocationService> service;
};

}

// The newest fix stands last in the list, so {1, 1} is ignored. A cached place is returned without
// a new request, even after permission was withdrawn.
TEST_F(LocationServiceTest, AFixIsNamedByItsTownAndKeptForTenMinutes) {
    const auto place = currentWhile([&] { manager->deliver({{1, 1}, berlin}); });
    EXPECT_EQ(place, (LocationService::Place{u"Berlin"_s, berlin})) << "the newest fix counts";
    EXPECT_EQ(service->lastPlaceName(), u"Berlin"_s);

    now = now.addSecs(599);
    manager->status = LocationAuthorization::denied;  // withdrawn after the place was found
    EXPECT_EQ(TestTasks::wait(service->current()), place);
    EXPECT_EQ(TestTasks::wait(service->current()), place) << "answering from the cache keeps it";
    EXPECT_EQ(manager->locationRequests, 1);

    manager->status = LocationAuthorization::authorized;
    // Makes it 600 seconds since the fix. The two answers at 599 seconds didn't extend the cache's
    // life, or no second request would follow.
    now = now.addSecs(1);
    currentWhile([&] { manager->deliver({berlin}); });
    EXPECT_EQ(manager->locationRequests, 2) << "600 seconds is stale";
}

TEST_F(LocationServiceTest, SwitchedOffAsksNothingAndIgnoresTheCacheButStillKnowsTheName) {
    currentWhile([&] { manager->deliver({berlin}); });
    LocationService::setEnabled(false);
    // In this state a request would bring up the permission prompt, so a count of 0 below shows
    // that the switch is looked at first.
    manager->status = LocationAuthorization::notDetermined;

    EXPECT_EQ(TestTasks::wait(service->current()), std::nullopt);
    EXPECT_EQ(manager->authorizationRequests, 0);
    EXPECT_EQ(manager->locationRequests, 1);
    EXPECT_EQ(service->lastPlaceName(), u"Berlin"_s);
}

TEST_F(LocationServiceTest, CallersWaitingTogetherShareOneRequest) {
    std::optional<LocationService::Place> first;
    // The coroutine reads its captures through this lambda object, which therefore has to stay
    // alive until the task has ended.
    auto waiting = [&]() -> QCoro::Task<> {
        auto asking = service->current();
        first = co_await asking;
    };
    // The task runs at once up to its first wait, so the request is already open when the second
    // caller joins.
    auto firstCaller = waiting();
    QTimer::singleShot(0, [&] { manager->deliver({berlin}); });
    const auto second = TestTasks::wait(service->current());
    // first is filled in when this task ends, so it must be awaited before the comparisons.
    TestTasks::wait(std::move(firstCaller));

    EXPECT_EQ(manager->locationRequests, 1);
    EXPECT_EQ(first, (LocationService::Place{u"Berlin"_s, berlin}));
    EXPECT_EQ(second, first);
    EXPECT_EQ(geocoder->asked.size(), 2) << "each caller names the fix itself";
}

// A known refusal sends no request at all. With an undecided user the request goes out along with
// the prompt, so that row expects one although the answer is no. The last row runs into the 300 ms
// limit.
TEST_F(LocationServiceTest, EveryWayWithoutAFixEndsEmpty) {
    struct Case {
        const char* name;
        LocationAuthorization status;
        std::function<void(FakeLocationManager&)> meanwhile;
        int requests;
    };
    const Case cases[] = {
        {"refused before", LocationAuthorization::denied, [](auto&) {}, 0},
        {"restricted", LocationAuthorization::restricted, [](auto&) {}, 0},
        {"a location error", LocationAuthorization::authorized, [](auto& m) { m.fail(); }, 1},
        {"an empty update", LocationAuthorization::authorized, [](auto& m) { m.deliver({}); }, 1},
        {"refused at the prompt", LocationAuthorization::notDetermined,
         [](auto& m) { m.answer(LocationAuthorization::denied); }, 1},
        {"no fix in time", LocationAuthorization::authorized, [](auto&) {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs counters at zero and a service that hasn't found a place yet.
        rebuild();
        manager->status = c.status;
        EXPECT_EQ(currentWhile([&] { c.meanwhile(*manager); }), std::nullopt);
        EXPECT_EQ(manager->locationRequests, c.requests);
        EXPECT_EQ(service->lastPlaceName(), std::nullopt);
    }
}

// The first request goes out with the prompt, before the user has decided, and permission triggers
// a second one. That makes two location requests for a single prompt.
TEST_F(LocationServiceTest, AllowingAtThePromptAsksForTheFixAgain) {
    manager->status = LocationAuthorization::notDetermined;
    const auto place = currentWhile([&] {
        manager->answer(LocationAuthorization::authorized);
        manager->deliver({berlin});
    });
    EXPECT_EQ(manager->authorizationRequests, 1);
    EXPECT_EQ(manager->locationRequests, 2);
    EXPECT_EQ(place, (LocationService::Place{u"Berlin"_s, berlin}));
}

// The limit belongs to the shared request, not to each caller. Joining after 200 ms leaves about
// 100 ms to wait, while a limit of its own would take 300; the bound of 250 lies between the two.
TEST_F(LocationServiceTest, ALateJoinerEndsWithTheFirstCallersTimeOut) {
    // Starts the request and its 300 ms now, before the joiner's pause begins.
    auto firstCaller = service->current();
    // Joins 200 ms into the 300 ms of the first caller.
    auto lateJoiner = [&]() -> QCoro::Task<std::pair<std::optional<LocationService::Place>, qint64>> {
        auto pause = QCoro::sleepFor(std::chrono::milliseconds(200));
        co_await pause;
        QElapsedTimer waited;
        waited.start();
        auto asking = service->current();
        auto place = co_await asking;
        co_return std::pair{place, waited.elapsed()};
    };
    const auto [place, waitedMs] = TestTasks::wait(lateJoiner());
    EXPECT_EQ(place, std::nullopt);
    EXPECT_LT(waitedMs, 250) << "ended with the first caller's request";
    EXPECT_EQ(TestTasks::wait(std::move(firstCaller)), std::nullopt);
    EXPECT_EQ(manager->locationRequests, 1);

    // A fix after everybody gave up is dropped.
    manager->deliver({berlin});
    EXPECT_EQ(service->lastPlaceName(), std::nullopt);
}

// The town comes first, then the item's own name, then the coordinate with four decimals, so
// 13.405 becomes 13.4050. An item without any names counts the same as no item.
TEST(LocationServiceNames, WithoutATownTheItemsNameThenTheCoordinate) {
    const std::pair<QList<MapItem>, QString> cases[] = {
        {{MapItem{std::nullopt, u"Tiergarten"_s}}, u"Tiergarten"_s},
        {{MapItem{}}, u"52.5200, 13.4050"_s},
        {{}, u"52.5200, 13.4050"_s},
    };
    for (const auto& [items, name] : cases) {
        auto fakeManager = std::make_unique<FakeLocationManager>();
        FakeLocationManager* manager = fakeManager.get();
        LocationService service(std::move(fakeManager), std::make_unique<FakeGeocoder>(items));
        QTimer::singleShot(0, [&] { manager->deliver({{52.52, 13.405}}); });
        EXPECT_EQ(TestTasks::wait(service.current())->name, name);
    }
}

// A missing value and one that can't be read as yes or no both mean on; it takes an explicit off
// to disable location.
TEST(LocationServiceSetting, OnUnlessSwitchedOff) {
    auto settings = UserDefaults::open();
    settings->remove(u"useLocation"_s);
    EXPECT_TRUE(LocationService::enabled());
    settings->setValue(u"useLocation"_s, u"vielleicht"_s);
    settings->sync();
    EXPECT_TRUE(LocationService::enabled());
    LocationService::setEnabled(false);
    EXPECT_FALSE(LocationService::enabled());
    // The setting is stored, so it is left on for whatever runs next.
    LocationService::setEnabled(true);
}
