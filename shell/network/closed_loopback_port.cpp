/*
 * Binds a TCP socket to a loopback port, reads back which port it got, and keeps socket and number
 * together in the returned object, from which the proxy address is then built.
 */
#include "network/closed_loopback_port.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace tessmora::network {

std::expected<ClosedLoopbackPort, std::string> ClosedLoopbackPort::reserve() {
    services::UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.get() < 0) return std::unexpected(std::string("no socket for the closed port: ") + std::strerror(errno));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;  // the system picks a free port
    socklen_t length = sizeof address;
    // The number exists only after bind, so getsockname overwrites the zero port in `address`. It
    // is skipped when bind fails, which leaves errno with the call that failed.
    if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return std::unexpected(std::string("cannot reserve a closed port: ") + std::strerror(errno));
    }
    return ClosedLoopbackPort(std::move(socket), ntohs(address.sin_port));
}

std::string ClosedLoopbackPort::proxyAddress() const { return "http://127.0.0.1:" + std::to_string(port_); }

}  // namespace tessmora::network
