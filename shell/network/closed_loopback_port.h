#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "services/unique_fd.h"

namespace tessmora::network {

// A loopback port that this process holds bound and never listens on: every connection to it is refused at once,
// and no other process can take it over while the program runs. The web view's proxy points there, so no HTTP,
// HTTPS or WebSocket connection of the page leaves the program.
class ClosedLoopbackPort {
  public:
    static std::expected<ClosedLoopbackPort, std::string> reserve();

    std::uint16_t port() const { return port_; }
    // The proxy address for the web view, e.g. "http://127.0.0.1:40123".
    std::string proxyAddress() const;

  private:
    ClosedLoopbackPort(services::UniqueFd socket, std::uint16_t port) : socket_(std::move(socket)), port_(port) {}

    services::UniqueFd socket_;
    std::uint16_t port_;
};

}  // namespace tessmora::network
