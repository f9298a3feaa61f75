/*
 * Creates the pipe and starts a thread that tries its write end about every 20 ms until the
 * destructor sets the flag.
 */
#include "support/Fifo.h"

#include <QFile>
#include <QtGlobal>
#include <chrono>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Fifo::Fifo(const QString& path) : m_path(path) {
    const QByteArray name = QFile::encodeName(path);
    if (::mkfifo(name.constData(), 0600) != 0)
        qFatal("cannot make a FIFO");
    m_unblocker = std::thread([this, name] {
        while (!m_done) {
            // Succeeds only while a reader waits, which then reads the end of the pipe.
            const int end = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
            if (end >= 0)
                ::close(end);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
}

Fifo::~Fifo() {
    m_done = true;
    // The thread reads m_done, so it must have ended before the members go; the wait is about one
    // sleep.
    m_unblocker.join();
    QFile::remove(m_path);
}
