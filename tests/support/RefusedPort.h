#pragma once

#include <QString>

namespace velk::test {

// A port on 127.0.0.1 that refuses every connection for as long as this lives. It stays bound without
// listening, so that no other program can take it meanwhile: a port found free and let go could be
// listened on by anything running beside the test by the time the test connects.
class RefusedPort {
public:
    RefusedPort();
    ~RefusedPort();
    RefusedPort(const RefusedPort&) = delete;
    RefusedPort& operator=(const RefusedPort&) = delete;

    quint16 port() const { return m_port; }
    // http://127.0.0.1:<port>
    QString url() const;

private:
    int m_fd = -1;
    quint16 m_port = 0;
};

} // namespace velk::test
