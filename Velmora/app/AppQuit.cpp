#include "app/AppQuit.h"

#include "app/CloseThroughDialogs.h"
#include "app/RootView.h"
#include "app/SingleInstance.h"
#include "app/WindowLossWatch.h"
#include "engine/ChatModel.h"
#include "platform/lm/LanguageModelBackend.h"
#include "ui/chat/ChatView.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace AppQuit {

void prepare(RootView& root, SingleInstance& instance) {
    QCoreApplication* app = QCoreApplication::instance();
    QObject::connect(app, &QCoreApplication::aboutToQuit, &instance, &SingleInstance::stopListening);
    // A page being drawn or read keeps a worker busy for up to its budget, and the
    // application object waits for its workers before the process can end.
    QObject::connect(app, &QCoreApplication::aboutToQuit, &root.chatView()->model(), &ChatModel::cancelLoadingAttachments);
    // A thread still inside the model's library would crash the exit handlers. It is told to
    // leave now, while the rest of the quit runs; main waits for it.
    QObject::connect(app, &QCoreApplication::aboutToQuit, [] { LanguageModelBackend::stopAll(QDeadlineTimer(0)); });
    // A window destroyed from outside is a window closed.
    QObject::connect(new WindowLossWatch(root), &WindowLossWatch::lost, app, &QCoreApplication::quit);
    new CloseThroughDialogs(root);
}

}
