#ifndef QUEUEDPEERS_H
#define QUEUEDPEERS_H

// Peers of a push port as plain sockets, for the acceptor tests.
#include <QByteArray>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

// Plain blocking sockets connected to a port on 127.0.0.1 from `source`:
// the system completes each connection into the server's listen queue
// without the server's thread running.
class QueuedPeers
{
public:
    ~QueuedPeers()
    {
        for (int fd : fds)
            ::close(fd);
    }

    bool open(int count, const char *source, quint16 port)
    {
        for (int i = 0; i < count; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd < 0)
                return false;
            fds.push_back(fd);
            sockaddr_in from{};
            from.sin_family = AF_INET;
            ::inet_pton(AF_INET, source, &from.sin_addr);
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(port);
            ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
            if (::bind(fd, reinterpret_cast<sockaddr *>(&from), sizeof from) != 0
                || ::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to) != 0)
                return false;
        }
        return true;
    }

    // Sends `bytes` on each connection (the system keeps them for the host).
    bool sendAll(const QByteArray &bytes)
    {
        for (int fd : fds)
            if (::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) != bytes.size())
                return false;
        return true;
    }

    // Connections the host has closed (reset or shut), as their peers see it.
    int closedByHost() const
    {
        std::vector<pollfd> polls;
        for (int fd : fds)
            polls.push_back({fd, POLLIN | POLLRDHUP, 0});
        ::poll(polls.data(), polls.size(), 0);
        int closed = 0;
        for (const pollfd &p : polls)
            closed += (p.revents & (POLLIN | POLLRDHUP | POLLHUP | POLLERR)) != 0;
        return closed;
    }

private:
    std::vector<int> fds;
};

#endif
