#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <optional>
#include <time.h>

// The process's zone set through TZ for the life of the object, as a user's session sets it.
class UserZone {
public:
    explicit UserZone(const char* zone) {
        if (qEnvironmentVariableIsSet("TZ"))
            m_previous = qgetenv("TZ");
        qputenv("TZ", zone);
        tzset();
    }
    ~UserZone() {
        m_previous ? qputenv("TZ", *m_previous) : qunsetenv("TZ");
        tzset();
    }
    UserZone(const UserZone&) = delete;
    UserZone& operator=(const UserZone&) = delete;

private:
    std::optional<QByteArray> m_previous;
};
