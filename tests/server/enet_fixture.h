// Players and raw clients on the room-service process over real ENet on loopback.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/transport/enet_client_transport.h"
#include "tests/server/room_fixture.h"
#include "tests/server/service_process.h"

namespace arena::testing {

// Runs `poll`, then asks `done`, every millisecond until it holds or `timeoutMs` has passed.
template <class Poll, class Done>
bool PollUntil(Poll&& poll, Done&& done, int timeoutMs = 5000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < until) {
        poll();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

struct EnetPlayer {
    EnetPlayer() : client(std::make_unique<net::EnetClientTransport>()) {
        client.SetListener(&recorder);
    }
    net::RoomClient client;
    Recorder recorder;
};

inline void PollPlayers(const std::vector<std::unique_ptr<EnetPlayer>>& players) {
    for (const auto& p : players) p->client.Poll();
}

// An ENet client speaking raw frames, for what a well-behaved session never sends.
struct RawEnetClient {
    // Connects and waits (bounded) for the transport; false if the service was not reached.
    bool Connect(uint16_t port) {
        if (!transport.Connect("127.0.0.1", port)) return false;
        return PumpUntil([&] { return connected; });
    }
    void Pump() {
        net::ClientEvent e;
        while (transport.Poll(e)) {
            if (e.type == net::ClientEvent::Type::kConnected) connected = true;
            if (e.type == net::ClientEvent::Type::kDisconnected) disconnected = true;
            if (e.type == net::ClientEvent::Type::kReceived) DecodeServiceFrame(e.data, received);
        }
    }
    bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
        return PollUntil([this] { Pump(); }, done, timeoutMs);
    }
    bool Send(const net::wire::ClientMessage& m, net::Channel ch = net::Channel::kReliable) {
        std::vector<uint8_t> bytes;
        if (!net::wire::Encode(m, bytes) || !transport.Send(ch, bytes)) return false;
        transport.Flush();
        return true;
    }
    template <class T>
    const T* Find() const {
        for (const auto& m : received) {
            if (auto* v = std::get_if<T>(&m)) return v;
        }
        return nullptr;
    }

    net::EnetClientTransport transport;
    std::vector<net::wire::ServiceMessage> received;
    bool connected = false;
    bool disconnected = false;
};

class EnetServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        port_ = FreePortRun(static_cast<unsigned>(Workers()));
        ASSERT_NE(port_, 0);
        std::vector<std::string> args = {"--workers", std::to_string(Workers())};
        for (std::string& a : ServiceArgs()) args.push_back(std::move(a));
        service_ = std::make_unique<ServiceProcess>(port_, kAppKey, args);
    }
    // Settings a test gives the service beyond the usual ones.
    virtual std::vector<std::string> ServiceArgs() const { return {}; }
    virtual int Workers() const { return 2; }

    // The first connection goes to `port` (the first worker's when 0), or to one of the
    // `portCount` ports from there.
    EnetPlayer& Connect(const std::string& nickname, uint16_t port = 0, uint16_t portCount = 1) {
        players_.push_back(std::make_unique<EnetPlayer>());
        EnetPlayer& p = *players_.back();
        net::ConnectSettings cs;
        cs.port = port == 0 ? port_ : port;
        cs.portCount = portCount;
        cs.appKey = kAppKey;
        cs.nickname = nickname;
        // The first tries may reach the port before the process has bound it.
        for (int attempt = 0; attempt < 20; ++attempt) {
            EXPECT_TRUE(p.client.Connect(cs));
            if (PumpUntil([&] { return p.client.state() != net::SessionState::kConnecting; })) {
                if (p.client.state() == net::SessionState::kConnectedToMaster) break;
            }
            p.client.Disconnect();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        EXPECT_EQ(p.client.state(), net::SessionState::kConnectedToMaster);
        return p;
    }

    bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
        return PollUntil([this] { PollPlayers(players_); }, done, timeoutMs);
    }

    uint16_t port_ = 0;
    std::unique_ptr<ServiceProcess> service_;
    std::vector<std::unique_ptr<EnetPlayer>> players_;
};

}  // namespace arena::testing
