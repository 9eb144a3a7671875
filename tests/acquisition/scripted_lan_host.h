#pragma once
// The acquisition thread object's network link as the calibration form's exchange sees it, played
// from a script: what was sent, and the replies the camera hands out in turn. As the camera, it answers
// only what it was asked: each block sent may get one reply, and a read with none owed or left gets
// nothing, after the time the real link would have waited for it (noted, not slept).

#include "acquisition/scanner_exchange.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace calidarix::test {

struct ScriptedLan : TCameraCommandLink {
  bool Connected() const override { return connected; }
  bool Send(std::span<const std::uint8_t> block) override {
    if (!connected)
      return false;
    sent.emplace_back(block.begin(), block.end());
    ++unanswered;
    return true;
  }
  std::optional<std::size_t> Receive(std::span<std::uint8_t> buffer, int timeoutMs) override {
    capacities.push_back(buffer.size());
    timeouts.push_back(timeoutMs);
    if (!connected || replies.empty() || unanswered == 0) {
      waitedMs += timeoutMs;
      return std::nullopt;
    }
    --unanswered;
    std::vector<std::uint8_t> reply = std::move(replies.front());
    replies.pop_front();
    const std::size_t n = std::min(reply.size(), buffer.size());
    std::copy_n(reply.begin(), n, buffer.begin());
    return n;
  }
  void Pause(int ms) override { waitedMs += ms; }

  bool connected = false;
  int unanswered = 0;        // blocks sent that no reply has answered yet
  std::int64_t waitedMs = 0; // the real link's waits: its pauses and the reads that got nothing
  std::vector<std::vector<std::uint8_t>> sent;
  std::deque<std::vector<std::uint8_t>> replies;
  std::vector<std::size_t> capacities;
  std::vector<int> timeouts;
};

struct FakeLanHost : TExchangeLanHost {
  TCameraCommandLink *LanLink() override { return link.get(); }
  TCameraCommandLink *EnsureLanLink(const std::string &address) override {
    if (!link) {
      link = std::make_unique<ScriptedLan>();
      link->replies = std::move(firstReplies);
      ++created;
    }
    if (!link->connected && reachable) {
      link->connected = true;
      addresses.push_back(address);
    }
    return link.get();
  }
  std::unique_ptr<ScriptedLan> link;
  std::deque<std::vector<std::uint8_t>> firstReplies; // what the camera answers once the link exists
  bool reachable = true;
  int created = 0;
  std::vector<std::string> addresses;
};

// The camera's answer to the live-value request: Speed, Resonans, Amplitude, UKadr1..3, then zeros.
inline std::vector<std::uint8_t> LiveReply(TLiveValues v, std::size_t size = 64) {
  std::vector<std::uint8_t> r(size, 0);
  const std::uint8_t values[] = {v.Speed, v.Resonans, v.Amplitude, v.UKadr1, v.UKadr2, v.UKadr3};
  std::copy(std::begin(values), std::begin(values) + std::min<std::size_t>(6, size), r.begin());
  return r;
}

} // namespace calidarix::test
