// The TCP link's reads against a plain peer on loopback: bytes that Qt has
// already taken off the socket come before those read straight from it, a
// request still in Qt's write buffer goes out before a wait for the reply,
// and a peer that closes ends the wait instead of stalling it.
#include "kivmfpclienttcp.h"

#include <QByteArray>
#include <arpa/inet.h>
#include <functional>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int WaitMs = 5000;

// A peer on 127.0.0.1 that serves one connection on its own thread with
// blocking calls, each bounded by a receive time-out.
class Peer
{
public:
    explicit Peer(std::function<void(int)> serve)
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
            && ::listen(listener_, 1) == 0
            && ::getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            port_ = ntohs(address.sin_port);
        thread_ = std::thread([this, serve] {
            const int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0)
                return;
            const timeval wait{WaitMs / 1000, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
            serve(fd);
            ::close(fd);
        });
    }
    ~Peer()
    {
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
    }
    quint16 port() const { return port_; }

private:
    int listener_ = -1;
    quint16 port_ = 0;
    std::thread thread_;
};

void sendText(int fd, const char *text)
{
    ::send(fd, text, strlen(text), MSG_NOSIGNAL);
}

// Blocks until `n` bytes came from the client (or the time-out); what came.
QByteArray receive(int fd, int n)
{
    QByteArray got;
    char c;
    while (got.size() < n && ::recv(fd, &c, 1, 0) == 1)
        got += c;
    return got;
}

// Up to `n` bytes through ReadAvailable, in at most a few reads.
QByteArray readAvailable(KivMfpClientTcp &link, int n)
{
    QByteArray got;
    char buffer[64];
    for (int reads = 0; reads < 8 && got.size() < n; ++reads) {
        const qint64 count = link.ReadAvailable(buffer, qMin<qint64>(sizeof buffer, n - got.size()), WaitMs);
        if (count <= 0)
            break;
        got.append(buffer, int(count));
    }
    return got;
}

TEST(TcpReads, BytesQtHoldsComeFirstAndARequestGoesOutBeforeTheWait)
{
    QByteArray requestSeen;
    Peer peer([&](int fd) {
        sendText(fd, "ABCD");
        requestSeen = receive(fd, 3); // sent only once the client waits for the answer
        sendText(fd, "EFGH");
        receive(fd, 1); // until the client goes
    });
    KivMfpClientTcp link(QStringLiteral("127.0.0.1"), peer.port());
    ASSERT_TRUE(link.ConnectDevice());
    // Qt's read takes all four bytes into its buffer and hands out one.
    EXPECT_EQ(link.ReadData(1), QByteArray("A"));
    ASSERT_EQ(link.WriteData("req", 3), 3);
    EXPECT_EQ(readAvailable(link, 3), QByteArray("BCD"));
    EXPECT_EQ(readAvailable(link, 4), QByteArray("EFGH"));
    EXPECT_EQ(requestSeen, QByteArray("req"));
    link.Disconect();
}

TEST(TcpReads, APeerThatClosesEndsTheWait)
{
    Peer peer([](int fd) {
        sendText(fd, "Z");
        ::shutdown(fd, SHUT_WR);
        receive(fd, 1); // until the client goes
    });
    KivMfpClientTcp link(QStringLiteral("127.0.0.1"), peer.port());
    link.setTimeOut(WaitMs, 0, 0);
    ASSERT_TRUE(link.ConnectDevice());
    EXPECT_EQ(readAvailable(link, 1), QByteArray("Z"));
    char c;
    EXPECT_EQ(link.ReadAvailable(&c, 1, WaitMs), 0);
    EXPECT_FALSE(link.waitForReadyRead());
    link.Disconect();
}

} // namespace
