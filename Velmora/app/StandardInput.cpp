#include "app/StandardInput.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr qint64 chunkBytes = qint64(1) << 20;

void makeBlocking(int descriptor) {
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags != -1 && (flags & O_NONBLOCK))
        ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
}
}

namespace StandardInput {

Read readAll(QIODevice& input, qint64 maxBytes) {
    QByteArray bytes;
    for (;;) {
        const qint64 wanted = std::min(chunkBytes, maxBytes + 1 - bytes.size());
        const qsizetype before = bytes.size();
        bytes.resize(before + wanted);
        const qint64 got = input.read(bytes.data() + before, wanted);
        bytes.resize(before + std::max<qint64>(got, 0));
        if (got < 0)
            return {{}, false, true};
        // A blocking read gives nothing only once the writer has closed its end.
        if (got == 0)
            return {bytes};
        if (bytes.size() > maxBytes)
            return {{}, true, false};
    }
}

void fillClosedStandardDescriptors() {
    // open takes the lowest free number: this one, as the ones below are open by then.
    for (const int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(descriptor, F_GETFD) == -1 && errno == EBADF)
            ::open("/dev/null", descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    }
}

bool open(QFile& file) {
    makeBlocking(STDIN_FILENO);
    return file.open(STDIN_FILENO, QIODevice::ReadOnly | QIODevice::Unbuffered);
}

}
