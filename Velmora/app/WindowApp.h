#pragma once

class QString;
class SingleInstance;

// The app with its window: the widgets and the display's libraries live in a module of their
// own, loaded only when the window opens, so that the command line never maps them.
class WindowApp {
public:
    // Runs the window until the app quits and returns the process's exit code. `instance`
    // holds the lock of the one running app; `url` is what the window opens at (a velmora:
    // link, or a service request's line); `quitAfterStart` ends the app once the chat is usable:
    // painted, and a key typed at once reached its input (a smoke test, a start-up benchmark).
    static int run(int& argc, char* argv[], SingleInstance& instance, const QString& url, bool quitAfterStart);

    // The module, and its entry, which calls run().
    using Entry = int (*)(int& argc, char* argv[], SingleInstance& instance, const QString& url, bool quitAfterStart);
    static constexpr const char* moduleName = "velmora-window";
    static constexpr const char* entrySymbol = "velmoraRunWindow";
};
