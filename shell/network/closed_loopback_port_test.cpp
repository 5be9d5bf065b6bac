/*
 * Checks against the real network stack that a reserved port refuses connections and that a second
 * socket cannot bind it.
 */
#include "network/closed_loopback_port.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace tessmora::network {
namespace {

sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

// The error number of a connection to the port, 0 when it connects.
int connectTo(std::uint16_t port) {
    const services::UniqueFd client(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const sockaddr_in address = loopback(port);
    if (::connect(client.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return 0;
    // The return value is read before `client` is destroyed, so closing the descriptor cannot
    // replace the error of connect.
    return errno;
}

TEST(ClosedLoopbackPort, RefusesEveryConnectionAndCannotBeTakenOver) {
    const auto reserved = ClosedLoopbackPort::reserve();
    // Ends the test on failure, since the lines below dereference the result.
    ASSERT_TRUE(reserved) << reserved.error();
    EXPECT_NE(reserved->port(), 0);
    EXPECT_EQ(reserved->proxyAddress(), "http://127.0.0.1:" + std::to_string(reserved->port()));
    EXPECT_EQ(connectTo(reserved->port()), ECONNREFUSED);

    // Another socket, even one that asks to share addresses, cannot listen there in its place.
    const services::UniqueFd intruder(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const int share = 1;
    ::setsockopt(intruder.get(), SOL_SOCKET, SO_REUSEADDR, &share, sizeof share);
    const sockaddr_in address = loopback(reserved->port());
    // On Linux, SO_REUSEADDR lets two sockets share an address only if both set it. The reserving
    // socket does not, so this bind has to fail although the second one asks.
    EXPECT_NE(::bind(intruder.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(errno, EADDRINUSE);
}

}  // namespace
}  // namespace tessmora::network
