#include "support/PrivateHome.h"
#include "support/ScratchFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {
const QString velmoraProgram = QStringLiteral(VELMORA_BINARY_DIR "/Velmora/velmora");

struct Ended {
    bool finished = false;
    int exitCode = -1;
    QString err;
};

Ended run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    process.closeWriteChannel();
    Ended ended;
    ended.finished = process.waitForFinished(60000);
    if (!ended.finished) {
        process.kill();
        process.waitForFinished(5000);
    }
    ended.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    ended.err = QString::fromLocal8Bit(process.readAllStandardError());
    return ended;
}

QProcessEnvironment startEnvironment(const ScratchFolder& folder) {
    QDir().mkpath(folder.path(u"runtime"_s));
    QFile::setPermissions(folder.path(u"runtime"_s), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return PrivateHome::environment(folder);
}

// A datagram socket that is bound and never read, as /dev/log is while the journal is
// stopped: once its buffer is full, every syslog() call waits.
class StalledLogSocket {
public:
    explicit StalledLogSocket(const QString& path) {
        m_descriptor = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        std::memcpy(address.sun_path, name.constData(), std::min<size_t>(size_t(name.size()), sizeof address.sun_path - 1));
        m_bound = m_descriptor >= 0 && ::bind(m_descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~StalledLogSocket() {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    bool bound() const { return m_bound; }

private:
    int m_descriptor = -1;
    bool m_bound = false;
};

// Puts the folder's "log" in the place of /dev/log for one program, in a mount namespace of
// its own, beside the devices a start needs.
QStringList withDevLogFrom(const QString& devices, const QStringList& command) {
    const QString script = uR"(set -e
d="$1"; shift
for n in null zero random urandom full tty; do : > "$d/$n"; mount --bind "/dev/$n" "$d/$n"; done
mkdir -p "$d/shm"; mount --bind /dev/shm "$d/shm"; ln -sf /proc/self/fd "$d/fd"
mount --bind "$d" /dev
exec "$@")"_s;
    return QStringList{u"--mount"_s, u"--propagation"_s, u"private"_s, u"sh"_s, u"-c"_s, script, u"sh"_s, devices} + command;
}

bool canMakeMountNamespaces() {
    return ::geteuid() == 0 && QProcess::execute(u"unshare"_s, {u"--mount"_s, u"true"_s}) == 0;
}
}

// A stopped journal leaves /dev/log a socket nobody reads; with every debug line turned on,
// the window still shows and the start ends as it should.
TEST(LibraryLog, AStalledSystemLogHoldsUpNoStart) {
    if (!canMakeMountNamespaces())
        GTEST_SKIP() << "needs root and mount namespaces to put a stalled /dev/log in place";
    const ScratchFolder folder;
    QDir().mkpath(folder.path(u"dev"_s));
    const StalledLogSocket log(folder.path(u"dev/log"_s));
    ASSERT_TRUE(log.bound());
    QProcessEnvironment environment = startEnvironment(folder);
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    environment.insert(u"QT_LOGGING_RULES"_s, u"*.debug=true"_s);

    const Ended ended =
        run(u"unshare"_s, withDevLogFrom(folder.path(u"dev"_s), {velmoraProgram, u"--quit-after-start"_s}), environment);

    EXPECT_TRUE(ended.finished) << "the start hangs in the system log";
    EXPECT_EQ(ended.exitCode, 0) << ended.err.toStdString();
}

// Without any log daemon the reason a start fails must not vanish with the routed lines.
TEST(LibraryLog, AStartWithoutADisplaySaysWhyOnTheTerminal) {
    const ScratchFolder folder;
    QDir().mkpath(folder.path(u"dev"_s));
    QProcessEnvironment environment = startEnvironment(folder);
    environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    environment.insert(u"DISPLAY"_s, u":97"_s);

    const Ended ended = canMakeMountNamespaces()
                            ? run(u"unshare"_s, withDevLogFrom(folder.path(u"dev"_s), {velmoraProgram}), environment)
                            : run(velmoraProgram, {}, environment);

    EXPECT_TRUE(ended.finished);
    EXPECT_NE(ended.exitCode, 0);  // a crash counts as -1
    EXPECT_TRUE(ended.err.contains(u"could not connect to display"_s)) << ended.err.toStdString();
}
