/*
 * Ignores SIGXFSZ before the limit drops and puts the handler back only after the limit is
 * restored.
 */
#include "support/FileSizeLimit.h"

#include <QtGlobal>
#include <csignal>

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
    m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    if (getrlimit(RLIMIT_FSIZE, &m_previous) != 0)
        qFatal("cannot read the file size limit");
    // Only the soft limit changes, because an unprivileged process could not raise a lowered hard
    // limit again.
    const rlimit limited{bytes, m_previous.rlim_max};
    if (setrlimit(RLIMIT_FSIZE, &limited) != 0)
        qFatal("cannot set the file size limit");
}

FileSizeLimit::~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &m_previous);
    std::signal(SIGXFSZ, m_previousHandler);
}
