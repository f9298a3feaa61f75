#include "app/WindowApp.h"

#include "app/AppIdentity.h"
#include "app/AppQuit.h"
#include "app/DisplayLoss.h"
#include "app/QtTranslations.h"
#include "app/RootView.h"
#include "app/SingleInstance.h"
#include "app/SplashView.h"
#include "engine/ChatModel.h"
#include "engine/Lang.h"
#include "memory/ContextStore.h"
#include "platform/lm/LanguageModelBackend.h"
#include "platform/process/QuitSignals.h"
#include "platform/process/Workers.h"
#include "platform/vision/TextRecognizer.h"
#include "ui/FocusRing.h"
#include "ui/chat/ChatView.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

namespace {

constexpr int usableChatDeadlineMs = 10000;
constexpr int exitGraceMs = 1000;
constexpr int initialWidth = 760;
constexpr int initialHeight = 760;

// Ends the app once its chat is usable: after the chat's first paint a key is typed into the
// window, as a user would type at once (the splash, if it still shows, hands it on), and the
// app quits when the chat's input holds it.
class QuitWhenChatTakesText : public QObject {
public:
    explicit QuitWhenChatTakesText(RootView& root) : m_root(root) {
        root.chatView()->installEventFilter(this);
        connect(&root.chatView()->model(), &ChatModel::inputChanged, this, [this] {
            if (!m_root.chatView()->model().input().isEmpty())
                QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        });
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !std::exchange(m_typed, true))
            QTimer::singleShot(0, this, [this] { type(); });
        return QObject::eventFilter(watched, event);
    }

private:
    void type() {
        QWidget* target = QApplication::focusWidget();
        if (!target)
            target = m_root.splash() ? static_cast<QWidget*>(m_root.splash()) : m_root.chatView();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::NoModifier, QStringLiteral("v"));
        QCoreApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_V, Qt::NoModifier, QStringLiteral("v"));
        QCoreApplication::sendEvent(target, &release);
    }

    RootView& m_root;
    bool m_typed = false;
};

// Whether the model's thread and the workers have ended by the deadline.
// The text recogniser's thread counts too: the application object waits for it without end
// as it goes, and loading its languages took half a minute in a busy sanitized build.
bool workEndedBy(QDeadlineTimer deadline) {
    const bool modelStopped = LanguageModelBackend::stopAll(deadline);
    const bool workersDone = Workers::finishedBy(deadline);
    return TextRecognizer::allFinishedBy(deadline) && workersDone && modelStopped;
}

// The display went away, and Qt is about to end the process from inside the event loop: the
// quit's own steps run as on a close, so the chat is kept and later starts are turned away,
// then the process ends before the exit handlers, which would tear down under the model's
// thread.
[[noreturn]] void leaveWithoutLoop(QuitSignals& quitSignals) {
    QMetaMethod::fromSignal(&QCoreApplication::aboutToQuit).invoke(qApp, Qt::DirectConnection);
    quitSignals.savedOnQuit();
    workEndedBy(QDeadlineTimer(exitGraceMs));
    std::fflush(nullptr);
    std::_Exit(1);
}

// Later starts hand their URL or service request to this window.
void receiveLaterStarts(SingleInstance& instance, RootView& root) {
    QObject::connect(&instance, &SingleInstance::received, &root, &RootView::receive);
    instance.listen();
}

}

int WindowApp::run(int& argc, char* argv[], SingleInstance& instance, const QString& url, bool quitAfterStart) {
    // A write to a display server that just ended must fail, not end the process before the
    // display's loss is noticed and the chat saved.
    std::signal(SIGPIPE, SIG_IGN);
    QApplication app(argc, argv);
    AppIdentity::apply();
    // The window manager finds the desktop entry's icon and name by it.
    QGuiApplication::setDesktopFileName(QStringLiteral("app.velmora.Velmora"));
    // Logging out, `kill` and Ctrl+C end the app as closing its window does.
    QuitSignals quitSignals;
    QObject::connect(&quitSignals, &QuitSignals::received, &app, &QCoreApplication::quit);
    DisplayLoss::onLoss([&quitSignals] { leaveWithoutLoop(quitSignals); });
    const std::unique_ptr<QTranslator> qtTexts = QtTranslations::install(Lang::ui());

    FocusRing::install();
    RootView root;
    // The window's thread answers at once: the memory's saves wait for the disk on workers.
    ContextStore::shared().setSavesInBackground(true);
    root.setWindowTitle(QStringLiteral("Velmora"));
    // Room for the toolbar beside the three tabs; the window may still be made smaller.
    root.resize(initialWidth, initialHeight);
    root.showSplash();
    AppQuit::prepare(root, instance);
    receiveLaterStarts(instance, root);
    root.receive(url);
    std::unique_ptr<QuitWhenChatTakesText> quitWhenUsable;
    if (quitAfterStart) {
        quitWhenUsable = std::make_unique<QuitWhenChatTakesText>(root);
        // A chat that never takes text is a failed start, not a hang.
        QTimer::singleShot(usableChatDeadlineMs, &app, [] { QCoreApplication::exit(1); });
    }
    const int code = app.exec();
    DisplayLoss::forget();
    // The chat was saved as the loop ended; a signal may now end the process at once.
    quitSignals.savedOnQuit();
    // The application object waits for its workers as it goes, and a thread still inside the
    // model's library crashes the exit handlers. One that does not end at once (a text
    // recogniser setting itself up, a model step) would keep the process, with its lock, for
    // seconds: the chat is saved by now, so the process ends without it.
    if (!workEndedBy(QDeadlineTimer(exitGraceMs))) {
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}

extern "C" Q_DECL_EXPORT int velmoraRunWindow(int& argc, char* argv[], SingleInstance& instance, const QString& url,
                                              bool quitAfterStart) {
    return WindowApp::run(argc, argv, instance, url, quitAfterStart);
}
