#pragma once

// The module over Qt Network: web requests, their name lookups and the single-instance socket.
namespace NetworkModule {
inline constexpr char name[] = "velmora-network";
}
