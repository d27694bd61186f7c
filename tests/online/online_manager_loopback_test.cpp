// Two machines of a session in two processes: the host stays in the test
// process as 127.0.0.2 and the client runs as 127.0.0.3 in a second copy of
// the test program (started afresh, never forked from this one with its
// threads and their locks), each with its own guest world, network transport
// over real UDP sockets on loopback, online manager with its worker thread,
// and recording listener. The client runs one of the scripts below by name,
// reports its listener calls through a pipe, and waits on a second pipe until
// the host's lobby exists: a join request is sent once, and one that reached
// no bound socket yet would be lost.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "generated/default/online/net_transport.h"
#include "generated/default/online/online_data.h"
#include "generated/default/online/online_manager.h"
#include "generated/default/sdk/xapi/xapi_config.h"
#include "generated/default/sdk/xapi/xapi_net.h"
#include "generated/default/sdk/xapi/xapi_overlapped.h"
#include "generated/default/sdk/xapi/xapi_session.h"
#include "generated/default/sdk/xapi/xapi_time.h"
#include "generated/default/sdk/xapi/xapi_users.h"
#include "runtime/cvar/cvar.h"
#include "runtime/kernel/kernel_state.h"
#include "tests/online/client_join.h"
#include "tests/online/online_listener_recorder.h"
#include "tests/support/guest_fixture.h"
#include "tests/support/loopback_udp.h"
#include "tests/support/wait_until.h"

namespace {

using namespace title;
using Wire = std::vector<uint8_t>;
using StateChange = std::pair<uint32_t, uint32_t>;

constexpr uint32_t kHostIp = 0x7F000002;
constexpr uint32_t kClientIp = 0x7F000003;
constexpr uint32_t kStrangerIp = 0x7F000004;
constexpr uint64_t kHostXuid = 0x0009000000000A01;
constexpr uint64_t kClientXuid = 0x0009000000000B02;
// Combined by OR with an address to form a machine's id, so the host machine is
// 0xFA0000007F000002. Both processes compute the same ids without exchanging them.
constexpr uint64_t kMachinePrefix = 0xFA00000000000000ull;

// What the started copy of the program learns from its parent.
constexpr const char* kClientScriptEnv = "KEL_LOOPBACK_CLIENT_SCRIPT";
// Both processes have to count their ports from the same base, so the copy takes its parent's
// choice instead of searching for one.
constexpr const char* kClientPortBaseEnv = "KEL_LOOPBACK_PORT_BASE";
constexpr const char* kClientPipesEnv = "KEL_LOOPBACK_PIPES";  // "<report fd> <go fd>"

// What the client's report amounted to. It starts as a failure and turns ok only when an OK line
// is read, so a client that died or ran out of time gives ok false with an empty failure text.
struct ChildResult {
    bool ok = false;
    std::string failure;
    std::vector<test::ListenerEvent> events;
};

// Reduces a log to its (old, new) state pairs in recorded order, so that a whole path through the
// states can be compared at once.
std::vector<StateChange> StateChanges(const std::vector<test::ListenerEvent>& events) {
    std::vector<StateChange> out;
    for (const auto& e : events)
        if (e.slot == test::kStateChanged) out.emplace_back(e.a, e.b);
    return out;
}

// Does for a given list what ListenerEventsOf does for this process's own log; the client's events
// exist here only as a list read from the pipe.
std::vector<test::ListenerEvent> Of(const std::vector<test::ListenerEvent>& events, uint32_t slot) {
    std::vector<test::ListenerEvent> out;
    for (const auto& e : events)
        if (e.slot == slot) out.push_back(e);
    return out;
}

// When `from` became `to`; 0 when it never did.
uint64_t ChangeTime(const std::vector<test::ListenerEvent>& events, uint32_t from, uint32_t to) {
    // The first match wins if the change happened more than once.
    for (const auto& e : events)
        if (e.slot == test::kStateChanged && e.a == from && e.b == to) return e.at_ns;
    return 0;
}

// Fixture for both roles. A test starts the client, becomes the host, opens the lobby, releases
// the client, drives the match and collects the report. The started copy builds the same fixture,
// but goes through ClientRole into RunAsClient. Become and Leave bracket the time in which this
// process is a machine.
class OnlineLoopbackTest : public test::GuestFixture {
  protected:
    void SetUp() override {
        // In the started copy the base comes from the parent. The parent searches for a base whose
        // three offsets are free on the addresses used here: the host is reached at base + 1000
        // and the stranger sends from base + 2000.
        if (const char* base = std::getenv(kClientPortBaseEnv)) {
            base_ = uint16_t(std::atoi(base));
            return;
        }
        base_ = test::FindFreePortBase({kHostIp, kClientIp, kStrangerIp}, {1000, 1001, 2000});
        ASSERT_NE(base_, 0) << "no free port base";
    }
    void TearDown() override {
        // Reached with a live client when a test stopped at a failed assertion before
        // CollectClient. Killing and reaping it here keeps it from holding its ports or staying as
        // a zombie.
        if (child_ > 0) {
            ::kill(child_, SIGKILL);
            ::waitpid(child_, nullptr, 0);
        }
        if (child_fd_ >= 0) ::close(child_fd_);
        if (go_fd_ >= 0) ::close(go_fd_);
        Leave();
    }

    // Makes this process the machine at `ipv4`, signed in as `xuid`, with
    // its manager's worker running.
    void Become(const char* ipv4, uint64_t xuid, const char* name) {
        // The address and port base are set before InitNetTransport, since they decide which of
        // the machines this process is.
        tern::cvar::SetFlagByName("kel_net_loopback_address", ipv4);
        tern::cvar::SetFlagByName("kel_net_port_base", std::to_string(base_));
        // These are process-wide settings, so whatever an earlier test left is cleared before the
        // new user is signed in.
        xapi::ResetSessionService();
        xapi::ResetConsoleConfig();
        xapi::ResetUserSlots();
        xapi::ResetTitleXnAddrAnswer();
        xapi::SetSigninState(0, xapi::kSignedInLocally);
        xapi::UserSlotProfile profile;
        profile.online_id = xuid;
        profile.name = name;
        xapi::SetUserSlotProfile(0, profile);
        // Both processes install the same two machine and user pairs, so they agree on who takes
        // part in arbitration.
        xapi::SetArbitrationRegistrants(
            {{kMachinePrefix | kHostIp, kHostXuid}, {kMachinePrefix | kClientIp, kClientXuid}});
        // Cleared before the worker starts, so the log begins with this machine's own calls and
        // none of them is wiped.
        test::ClearListenerEvents();
        kernel_ = std::make_unique<tern::system::KernelState>(&memory());
        const uint32_t transport = GetCachedNetTransport(guest());
        InitNetTransport(guest(), transport, 0);
        m_ = OnlineManagerPtr(GetOnlineManager(guest()));
        // The object needs only its first word for the table's address; the table takes 40 bytes,
        // ten slots of four.
        StartWorker(guest(), m_, test::MakeRecordingListener(Alloc(16), Alloc(40)));
        started_ = true;
    }
    void Leave() {
        // Lets TearDown call this in any case: a test that was skipped or never got through Become
        // has nothing to take down.
        if (!started_) return;
        started_ = false;
        // Taken down in the reverse order of Become: the manager goes before the transport, and
        // the kernel state is released last, after both have finished with it.
        DestroyOnlineManager(guest());
        ShutdownNetTransport(guest());
        kernel_.reset();
        // The flags outlive the fixture, so they are put back for later tests in the same process.
        tern::cvar::SetFlagByName("kel_net_loopback_address", "127.0.0.1");
        tern::cvar::SetFlagByName("kel_net_port_base", "0");
    }

    OnlineManagerPtr m() { return m_; }
    // The worker changes the state under the manager's lock.
    uint32_t State() {
        // Reads only the present state. A state entered and left between two polls goes unseen by
        // WaitState; the recorded state changes are the place to check for those.
        OnlineManagerLock hold(guest(), m_);
        return m_->state;
    }
    int32_t Members() {
        OnlineManagerLock hold(guest(), m_);
        // The session test and the count happen under one lock, so the session can't go away in
        // between. With no session the answer is -1, which lets a wait for two members simply
        // continue.
        return m_->session != 0u ? SessionCountMembers(guest(), online_manager::SessionBaseOf(m_)) : -1;
    }
    // Polls until `done` holds, at most `timeout_ms`.
    static bool WaitFor(const std::function<bool()>& done, int timeout_ms = 15000) {
        return test::WaitUntil(done, std::chrono::milliseconds(timeout_ms));
    }
    bool WaitState(uint32_t state, int timeout_ms = 15000) {
        return WaitFor([&] { return State() == state; }, timeout_ms);
    }
    // Calls one of the manager's virtual slots with no further arguments. Callers follow it with
    // WaitState to learn when the request has taken effect.
    void Request(uint32_t slot) { CallVirtual(guest(), m_.address(), slot); }

    // The client's side of joining the host.
    void BeginJoin(uint32_t host_ipv4) {
        test::BeginClientJoin(guest(), m_, Alloc(sizeof(OnlineSession)), host_ipv4);
    }
    void Host(bool ranked = false) {
        // Set before the hosting call, so the session is opened with the mode already chosen. The
        // ranked client script does the same before it joins.
        m_->ranked = ranked ? 1 : 0;
        CallVirtual(guest(), m_.address(), kHostSessionSlot, 0u, 1u, 4u, 2u);
    }

    // Starts the client; once released it runs the script named `script` as
    // 127.0.0.3 and reports.
    void SpawnClient(const std::string& script) {
        // fds carries the client's report to the parent and go carries the release to the client.
        // In both, index 0 is the read end and index 1 the write end.
        int fds[2];
        int go[2];
        ASSERT_EQ(::pipe(fds), 0);
        ASSERT_EQ(::pipe(go), 0);
        // Everything the child needs is made before it exists: it only execs.
        const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        // The filter makes the copy run ClientRole alone, so it doesn't start clients of its own.
        std::vector<std::string> args = {self, "--gtest_filter=OnlineLoopbackTest.ClientRole"};
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
        env.push_back(std::string(kClientScriptEnv) + "=" + script);
        env.push_back(std::string(kClientPortBaseEnv) + "=" + std::to_string(base_));
        // The descriptors are passed as numbers. They stay open under the same numbers across
        // execve, because pipe() doesn't mark them close-on-exec.
        env.push_back(std::string(kClientPipesEnv) + "=" + std::to_string(fds[1]) + " " +
                      std::to_string(go[0]));
        // The pointers are taken only once args and env are complete: a growing vector moves its
        // strings, and a short string's characters move with it. Both lists end in a null pointer,
        // as execve requires.
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        child_ = ::fork();
        ASSERT_GE(child_, 0);
        // The child drops the ends it doesn't use. If it kept the write end of go, its own read
        // there could never see end-of-file after the parent is gone. Status 127 is reached only
        // if execve fails.
        if (child_ == 0) {
            ::close(fds[0]);
            ::close(go[1]);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        ::close(go[0]);
        // With the parent's copy of the report's write end closed, the client's exit brings
        // end-of-file, which is how CollectClient knows that the report is complete.
        child_fd_ = fds[0];
        go_fd_ = go[1];
    }

    // The client's side of each test, run in the started copy.
    std::string RunClientScript(const std::string& script) {
        // Waits longer for playing than for the lobby, because the host has to see both members
        // and go through its ready step first. An empty string means success; other texts become
        // the FAIL line.
        if (script == "unranked") {
            BeginJoin(kHostIp);
            if (!WaitState(kOnlineLobby)) return "client never reached the lobby";
            if (!WaitState(kOnlinePlaying, 20000)) return "client never played";
            Request(kReportMatchFinishedSlot);
            if (!WaitState(kOnlineIdle, 20000)) return "client never went back to idle";
            return "";
        }
        // Stops at playing: the test compares only times up to the start of the match, so the
        // client may exit while it is running.
        if (script == "ranked") {
            m()->ranked = 1;
            BeginJoin(kHostIp);
            if (!WaitState(kOnlineLobby)) return "client never reached the lobby";
            if (!WaitState(kOnlinePlaying, 20000)) return "client never played";
            return "";
        }
        if (script == "killed") {
            BeginJoin(kHostIp);
            if (!WaitState(kOnlineLobby)) return "client never reached the lobby";
            // The manager's worker keeps the session up while this thread sleeps. The loop is
            // needed because pause returns after a handled signal.
            for (;;) ::pause();  // until the test kills it
            return "";
        }
        if (script == "hostile") {
            BeginJoin(kHostIp);
            if (!WaitState(kOnlineLobby)) return "client never reached the lobby";
            // The host first sends the stranger's datagrams and waits until they are read, so
            // readiness may come late.
            if (!WaitState(kOnlineReady, 30000)) return "client never got ready";
            return "";
        }
        return "no client script named " + script;
    }

    // The client process: becomes 127.0.0.3, waits for the host, runs its
    // script and writes its listener calls and result to the parent.
    [[noreturn]] void RunAsClient(const std::string& script, int report_fd, int go_fd) {
        // Set up before waiting for the release, so the client can join at once when the lobby is
        // open.
        Become("127.0.0.3", kClientXuid, "client");
        char released = 0;
        // Blocks until the parent writes its byte. If the parent closes the pipe or dies instead,
        // read returns 0 and the script isn't run.
        const bool go_ahead = ::read(go_fd, &released, 1) == 1;
        const std::string failure = go_ahead ? RunClientScript(script) : "the host never opened its lobby";
        std::ostringstream out;
        // One line per event, for example "E 1 3 4 0 0 0 5000" for a change from state 3 to 4 at
        // 5000 ns. The byte-sized flags are cast to int, as a stream would print them as
        // characters.
        for (const auto& e : test::ListenerEvents())
            out << "E " << e.slot << ' ' << e.a << ' ' << e.b << ' ' << e.xuid << ' ' << int(e.local) << ' '
                << int(e.is_host) << ' ' << e.at_ns << '\n';
        out << (failure.empty() ? "OK" : "FAIL " + failure) << '\n';
        const std::string text = out.str();
        size_t written = 0;
        // A pipe may accept only part of a long report, so the rest is written from where the last
        // call stopped.
        while (written < text.size()) {
            const ssize_t n = ::write(report_fd, text.data() + written, text.size() - written);
            if (n <= 0) break;
            written += size_t(n);
        }
        ::_exit(failure.empty() ? 0 : 1);
    }
    // Lets the client begin: call once the host is in its lobby.
    void ReleaseClient() {
        // Only the arrival of one byte matters, not its value. The pipe keeps it if the client is
        // still starting up.
        const char go = 1;
        ASSERT_EQ(::write(go_fd_, &go, 1), 1);
    }
    // Gathers the whole report before parsing it, since one read may end in the middle of a line.
    ChildResult CollectClient(int timeout_ms = 60000) {
        ChildResult result;
        std::string text;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        char buffer[4096];
        while (std::chrono::steady_clock::now() < end) {
            pollfd waiting{child_fd_, POLLIN, 0};
            // Short waits of 100 ms bring the loop back to the deadline even if the client stays
            // silent.
            if (::poll(&waiting, 1, 100) <= 0) continue;
            const ssize_t n = ::read(child_fd_, buffer, sizeof(buffer));
            if (n <= 0) break;
            text.append(buffer, size_t(n));
        }
        std::istringstream in(text);
        std::string tag;
        while (in >> tag) {
            if (tag == "E") {
                test::ListenerEvent e{};
                int local = 0, is_host = 0;
                in >> e.slot >> e.a >> e.b >> e.xuid >> local >> is_host >> e.at_ns;
                e.local = uint8_t(local);
                e.is_host = uint8_t(is_host);
                result.events.push_back(e);
            } else if (tag == "OK") {
                result.ok = true;
            } else if (tag == "FAIL") {
                // Takes the rest of the line, because the failure text contains spaces.
                std::getline(in, result.failure);
            }
        }
        // Also stops a client that overran the time limit. Setting child_ to -1 keeps TearDown
        // from signalling a process number that has already been reaped.
        if (child_ > 0) {
            ::kill(child_, SIGKILL);
            ::waitpid(child_, nullptr, 0);
            child_ = -1;
        }
        return result;
    }

    uint16_t base_ = 0;
    pid_t child_ = -1;
    int child_fd_ = -1;
    int go_fd_ = -1;

  private:
    std::unique_ptr<tern::system::KernelState> kernel_;
    OnlineManagerPtr m_;
    bool started_ = false;
};

// The client machine of the other tests, in the copy of the program they start.
TEST_F(OnlineLoopbackTest, ClientRole) {
    const char* script = std::getenv(kClientScriptEnv);
    const char* pipes = std::getenv(kClientPipesEnv);
    // In an ordinary run of the whole program these variables are absent and the test is skipped.
    // In a copy, RunAsClient ends the process itself, so nothing after it runs.
    if (!script || !pipes) GTEST_SKIP() << "runs in the started client copies only";
    int report_fd = -1, go_fd = -1;
    ASSERT_EQ(std::sscanf(pipes, "%d %d", &report_fd, &go_fd), 2);
    RunAsClient(script, report_fd, go_fd);
}

TEST_F(OnlineLoopbackTest, UnrankedMatchFromLobbyToTheEndOnBothMachines) {
    // Started before Become, so the fork comes before this test's worker thread exists.
    SpawnClient("unranked");  // see RunClientScript
    Become("127.0.0.2", kHostXuid, "host");
    Host();
    ASSERT_TRUE(WaitState(kOnlineLobby));
    ReleaseClient();
    // The host opens its lobby alone, and its own membership counts as one. Moving on before the
    // count is 2 would play the match without the client.
    ASSERT_TRUE(WaitFor([&] { return Members() == 2; })) << "the client never joined";
    Request(kAnnounceLobbyReadySlot);
    ASSERT_TRUE(WaitState(kOnlineReady));
    Request(kStartMatchSlot);
    ASSERT_TRUE(WaitState(kOnlinePlaying));
    Request(kReportMatchFinishedSlot);
    ASSERT_TRUE(WaitState(kOnlineIdle, 20000)) << "state " << State();
    ChildResult client = CollectClient();
    ASSERT_TRUE(client.ok) << client.failure;

    const auto host_events = test::ListenerEvents();
    // Both machines must report the same members in the same order, host first; only the local
    // flag differs with the side that is looking.
    auto host_added = Of(host_events, test::kMemberAdded);
    ASSERT_EQ(host_added.size(), 2u);
    EXPECT_EQ(host_added[0].xuid, kHostXuid);
    EXPECT_EQ(host_added[0].local, 1);
    EXPECT_EQ(host_added[1].xuid, kClientXuid);
    EXPECT_EQ(host_added[1].local, 0);
    auto client_added = Of(client.events, test::kMemberAdded);
    ASSERT_EQ(client_added.size(), 2u);
    EXPECT_EQ(client_added[0].xuid, kHostXuid);
    EXPECT_EQ(client_added[0].is_host, 1);
    EXPECT_EQ(client_added[1].xuid, kClientXuid);
    EXPECT_EQ(client_added[1].local, 1) << "the client adds itself as local from its own MemberInfo";

    for (const auto& [who, changes] : {std::make_pair("host", StateChanges(host_events)),
                                       std::make_pair("client", StateChanges(client.events))}) {
        SCOPED_TRACE(who);
        // An unranked match goes from 4 straight to 6. State 5 appears only in the ranked test, so
        // finding it here would break this run of four changes.
        const std::vector<StateChange> lobby_to_end = {{3, 4}, {4, 6}, {6, 7}, {7, 8}};
        auto at = std::search(changes.begin(), changes.end(), lobby_to_end.begin(), lobby_to_end.end());
        ASSERT_NE(at, changes.end());
        // Steps from the {3, 4} change to the one after {7, 8}. That may be the end of the list,
        // so it is checked before use.
        at += 4;
        ASSERT_NE(at, changes.end());
        EXPECT_TRUE(at->second == kOnlineLeaving || at->second == kOnlineLeft) << at->second;
        EXPECT_EQ(changes.back().second, uint32_t(kOnlineIdle));
    }
}

TEST_F(OnlineLoopbackTest, RankedMatchRegistersTheClientThenTheHostThenStarts) {
    SpawnClient("ranked");  // see RunClientScript
    Become("127.0.0.2", kHostXuid, "host");
    Host(true);
    ASSERT_TRUE(WaitState(kOnlineLobby));
    ReleaseClient();
    ASSERT_TRUE(WaitFor([&] { return Members() == 2; })) << "the client never joined";
    Request(kAnnounceLobbyReadySlot);
    ASSERT_TRUE(WaitState(kOnlineReady));
    Request(kStartMatchSlot);
    ASSERT_TRUE(WaitState(kOnlinePlaying)) << "state " << State();
    ChildResult client = CollectClient();
    ASSERT_TRUE(client.ok) << client.failure;

    // The two logs can be set against each other because both machines stamp their events from the
    // same steady clock.
    const auto host_events = test::ListenerEvents();
    const uint64_t client_registered = ChangeTime(client.events, 4, 5);
    const uint64_t host_registered = ChangeTime(host_events, 4, 5);
    const uint64_t host_starting = ChangeTime(host_events, 5, 6);
    const uint64_t client_starting = ChangeTime(client.events, 5, 6);
    // A missing change gives time 0, which would pass as earlier than everything else, so each
    // time is checked before the comparisons.
    ASSERT_NE(client_registered, 0u);
    ASSERT_NE(host_registered, 0u);
    ASSERT_NE(host_starting, 0u);
    ASSERT_NE(client_starting, 0u);
    // ArbitrationRequest, the client's registration, its ArbitrationDone, the
    // host's registration, then MatchStart to both.
    EXPECT_LT(client_registered, host_registered);
    EXPECT_LT(host_registered, host_starting);
    // No order is asked between the two machines' own starts, only that both follow the host's
    // registration.
    EXPECT_LT(host_registered, client_starting);
}

TEST_F(OnlineLoopbackTest, KilledClientIsReportedLeavingOnceItsPeerIsLost) {
    SpawnClient("killed");  // see RunClientScript
    Become("127.0.0.2", kHostXuid, "host");
    Host();
    ASSERT_TRUE(WaitState(kOnlineLobby));
    ReleaseClient();
    ASSERT_TRUE(WaitFor([&] { return Members() == 2; })) << "the client never joined";
    ::kill(child_, SIGKILL);
    ::waitpid(child_, nullptr, 0);
    child_ = -1;
    // SIGKILL leaves the client no chance to say that it is going, so the host has to notice the
    // lost peer by itself. That takes time, hence the longer limit.
    ASSERT_TRUE(WaitFor([] { return !test::ListenerEventsOf(test::kMemberLeaving).empty(); }, 20000));
    // Leaves time for a second report of the same departure, which the exact count below would
    // catch.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    auto leaving = test::ListenerEventsOf(test::kMemberLeaving);
    ASSERT_EQ(leaving.size(), 1u);
    EXPECT_EQ(leaving[0].xuid, kClientXuid);
    EXPECT_EQ(Members(), 1);
    EXPECT_EQ(State(), uint32_t(kOnlineLobby));
}

// Builds a one-shot datagram: four header bytes, the last two giving the record's length, then the
// kind and payload, high byte first. Kind 4 without payload becomes 40 00 00 04 00 00 00 04.
Wire OneShot(uint32_t kind, Wire payload) {
    Wire record = {uint8_t(kind >> 24), uint8_t(kind >> 16), uint8_t(kind >> 8), uint8_t(kind)};
    record.insert(record.end(), payload.begin(), payload.end());
    Wire datagram = {0x40, 0, uint8_t(record.size() >> 8), uint8_t(record.size())};
    datagram.insert(datagram.end(), record.begin(), record.end());
    return datagram;
}

TEST_F(OnlineLoopbackTest, HostileDatagramsFromAStrangerLeaveTheLiveSessionAlone) {
    SpawnClient("hostile");  // see RunClientScript
    Become("127.0.0.2", kHostXuid, "host");
    Host();
    ASSERT_TRUE(WaitState(kOnlineLobby));
    ReleaseClient();
    ASSERT_TRUE(WaitFor([&] { return Members() == 2; })) << "the client never joined";
    // Taken before the stranger sends, so that any listener call its datagrams cause shows up as a
    // higher count.
    const size_t events_before = test::ListenerEvents().size();

    test::RawUdpSocket stranger(kStrangerIp, uint16_t(base_ + 2000));
    ASSERT_TRUE(stranger.valid());
    Wire host_xuid(8);
    // Written high byte first like the kind, giving 00 09 00 00 00 00 0A 01.
    for (int i = 0; i < 8; ++i) host_xuid[size_t(i)] = uint8_t(kHostXuid >> (56 - 8 * i));
    Wire over_long = OneShot(10, Wire(1200, 0x5A));
    // The header declares 65535 bytes while only four follow.
    Wire declared_ffff = {0x40, 0, 0xFF, 0xFF, 0, 0, 0, 10};
    Wire record_channel = {0x41, 0, 0, 4, 0, 0, 0, 4};  // a MatchStart on the record channel
    // The list mixes broken framing, unexpected kinds and well-formed messages. The last group
    // matters most: a correct MatchStart or a MemberLeft naming the host can be refused only
    // because of who sent it.
    const std::vector<Wire> datagrams = {
        {0x40},
        {0x40, 0, 0},
        {0x40, 0, 0, 2, 0, 0},
        declared_ffff,
        over_long,
        OneShot(13, Wire(72, 1)),
        OneShot(0xFFFFFFFF, {}),
        OneShot(1, Wire(72, 0)),  // JoinReply
        OneShot(4, {}),           // MatchStart
        OneShot(5, {}),           // MatchEnd
        OneShot(10, {}),          // LobbyReady
        OneShot(3, host_xuid),    // MemberLeft naming the host
        OneShot(3, Wire(4, 0)),   // MemberLeft cut short
        record_channel,
    };
    for (const Wire& d : datagrams) ASSERT_TRUE(stranger.SendTo(kHostIp, uint16_t(base_ + 1000), d));
    // The host's worker has read them all: nothing unread, seen twice in a row.
    int empty = 0;
    // The counter lives outside the lambda to last from poll to poll, and unread bytes set it
    // back: readings of 0, 12, 0, 0 give 1, 0, 1, 2.
    ASSERT_TRUE(WaitFor([&] {
        empty = test::UnreadUdpBytes(kHostIp, uint16_t(base_ + 1000)) == 0 ? empty + 1 : 0;
        return empty >= 2;
    })) << "the stranger's datagrams stayed unread";

    EXPECT_EQ(State(), uint32_t(kOnlineLobby));
    EXPECT_EQ(Members(), 2);
    EXPECT_EQ(test::ListenerEvents().size(), events_before);

    // The session still works.
    Request(kAnnounceLobbyReadySlot);
    EXPECT_TRUE(WaitState(kOnlineReady));
    ChildResult client = CollectClient();
    EXPECT_TRUE(client.ok) << client.failure;
    // The client's log is checked too, since harm done to the host's session could show up there
    // as a departing member.
    EXPECT_TRUE(Of(client.events, test::kMemberLeaving).empty());
}

}  // namespace
