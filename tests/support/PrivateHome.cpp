/*
 * Starts from this process's own environment, so that PATH and the like carry over, then moves the
 * home into the scratch folder and drops what would reach the user's session. It only names the
 * folders and creates none.
 */
#include "support/PrivateHome.h"

using namespace Qt::Literals::StringLiterals;

namespace PrivateHome {

QProcessEnvironment environment(const ScratchFolder& folder) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The XDG variables are set as well, because inherited ones would win over HOME.
    for (const auto& [variable, path] : {std::pair{u"HOME"_s, u"home"_s}, {u"XDG_DATA_HOME"_s, u"home/.local/share"_s},
                                         {u"XDG_CONFIG_HOME"_s, u"home/.config"_s},
                                         {u"XDG_CACHE_HOME"_s, u"home/.cache"_s},
                                         {u"XDG_RUNTIME_DIR"_s, u"runtime"_s}})
        environment.insert(variable, folder.path(path));
    for (const QString& variable : {u"VELMORA_MODEL"_s, u"VELMORA_LM_BACKEND"_s, u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s,
                                    u"QT_QPA_PLATFORM"_s, u"QT_LOGGING_RULES"_s})
        environment.remove(variable);
    environment.insert(u"LANGUAGE"_s, u"en"_s);
    return environment;
}

}
