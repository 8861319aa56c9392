/*
 * Runs two Syncthing processes against each other and drives them over their REST interface with a
 * small socket client and plain text searches in the JSON. Start generates the keys, picks the
 * ports, writes both configurations, launches both instances and then checks what they really
 * loaded; the other calls need a Start that succeeded. The waits poll through WaitFor, which wants
 * several good looks in a row and puts both logs in its failure message. Each instance is known by
 * the pid of its keeper process, which is also its process group, and Stop ends that whole group.
 */
#include "syncthing_pair.h"

#include "test_files.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

using ::testing::AssertionFailure;
using ::testing::AssertionResult;
using ::testing::AssertionSuccess;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto PollPause = std::chrono::milliseconds(200);
// Polls in a row that must find both sides in sync: one look can fall between
// a conflict copy's rename and the scan that reports it.
constexpr int SteadyPolls = 3;

// Indexed by Side, so the order must follow the enum: A is 0 and B is 1. The names serve as
// directory names, device names and labels in failure messages.
const char* const SideName[] = {"a", "b"};

// A port on 127.0.0.1 that nothing listens on now. Another program could take
// it before Syncthing does; on a test machine that is rare enough.
unsigned short FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    unsigned short port = 0;
    // The address still has port 0 here, which asks the kernel to choose a free port; getsockname
    // then tells which one it chose. The result stays 0 if any of these calls fails.
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    // Closed before the number is returned, because Syncthing has to bind the same port itself.
    if (fd >= 0) {
        ::close(fd);
    }
    return port;
}

// One HTTP/1.0 exchange with 127.0.0.1:`port`; `status` is 0 when none came.
std::string HttpCall(unsigned short port, const std::string& apiKey, const std::string& method,
                     const std::string& path, int& status) {
    status = 0;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        return "";
    }
    timeval patience{};
    patience.tv_sec = SyncthingPatience.count(); // a scan answers when it is done
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    std::string answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        // The empty line ends the headers, and the length of 0 tells the server that no body
        // follows, which a POST would otherwise leave open.
        const std::string request = method + " " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n" +
                                    "X-API-Key: " + apiKey + "\r\nContent-Length: 0\r\n\r\n";
        if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(request.size())) {
            char buffer[4096];
            ssize_t n = 0;
            // An HTTP/1.0 server closes the connection after its answer, so the end of the stream
            // marks the end of the body and no length has to be parsed.
            while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) {
                answer.append(buffer, static_cast<std::size_t>(n));
            }
        }
    }
    ::close(fd);
    const std::size_t space = answer.find(' ');
    const std::size_t end = answer.find("\r\n\r\n");
    // An answer without a status line or without the end of its headers counts as none, and the
    // status stays 0.
    if (!answer.starts_with("HTTP/") || space == std::string::npos || end == std::string::npos) {
        return "";
    }
    // In "HTTP/1.0 200 OK" the first space is at 8, so the number is read from 9 and atoi stops at
    // the next space, giving 200. The body starts 4 characters after the start of the blank line's
    // "\r\n\r\n".
    status = std::atoi(answer.c_str() + space + 1);
    return answer.substr(end + 4);
}

// The value of the first "key" at or after `from` in Syncthing's JSON, as its
// text (a string without its quotes); empty when there is none. Enough for the
// flat fields the fixture reads.
std::string JsonValue(const std::string& json, const std::string& key, std::size_t from = 0) {
    const std::size_t at = json.find("\"" + key + "\":", from);
    if (at == std::string::npos) {
        return "";
    }
    // The 3 covers the two quotes and the colon. For "state": "idle" found at 0, the search starts
    // at 5 + 3 = 8, skips the space and stops at the quote at 9. A `from` of npos finds no key, so
    // callers may pass on a failed find.
    std::size_t begin = json.find_first_not_of(" \t\r\n", at + key.size() + 3);
    if (begin == std::string::npos) {
        return "";
    }
    if (json[begin] == '"') {
        const std::size_t close = json.find('"', begin + 1);
        return json.substr(begin + 1, close - begin - 1);
    }
    // A number or a boolean has no quotes and ends at the next comma, closing bracket or line end.
    const std::size_t end = json.find_first_of(",}]\r\n", begin);
    return json.substr(begin, end - begin);
}

// The quoted texts of the array under the first "key".
std::vector<std::string> JsonStrings(const std::string& json, const std::string& key) {
    std::vector<std::string> texts;
    const std::size_t at = json.find("\"" + key + "\":");
    const std::size_t open = json.find('[', at);
    const std::size_t close = json.find(']', open);
    // One check after the three searches is enough: a find that starts from npos gives npos again.
    if (at == std::string::npos || open == std::string::npos || close == std::string::npos) {
        return texts;
    }
    // Steps from one quoted text to the next. In ["x","y"] the bracket closes at 8: the quotes at
    // 1 and 3 give x, the search goes on from 4, the quotes at 5 and 7 give y, and the next search
    // finds nothing before 8. An npos is not below `close`, so it ends the loop too.
    for (std::size_t q = json.find('"', open); q < close; q = json.find('"', q)) {
        const std::size_t end = json.find('"', q + 1);
        texts.push_back(json.substr(q + 1, end - q - 1));
        q = end + 1;
    }
    return texts;
}

// The keeper's answer to the test process's death: its whole group goes.
void KillOwnGroup(int) {
    ::kill(0, SIGKILL);
}

// Starts `args` in a process group of its own with `environment` only, both
// outputs appended to `log`. Syncthing runs as two processes (a monitor and
// the instance), so a keeper leads the group: it waits for the program and
// ends with its status, lets a SIGTERM to the group reach only the program,
// and kills the whole group when the test process dies, so that a crashed or
// timed-out test leaves nothing behind. Everything after fork is
// async-signal-safe: the test process may have other threads.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& environment,
            const std::string& log) {
    // The argument and environment arrays are built before the fork, because allocating memory in
    // the child could block on a lock that another thread held. They point into these copies, as
    // execve takes pointers to non-const characters.
    std::vector<std::string> argCopies(args), envCopies(environment);
    std::vector<char*> argv, envp;
    for (std::string& arg : argCopies) {
        argv.push_back(arg.data());
    }
    for (std::string& variable : envCopies) {
        envp.push_back(variable.data());
    }
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    // Taken before the fork, so that the keeper can compare it with its parent later.
    const pid_t parent = ::getpid();
    const pid_t keeper = ::fork();
    if (keeper != 0) {
        // The caller gets the keeper's pid, or -1 when the fork failed. The keeper makes itself a
        // group leader below, so the same number, negated, addresses the whole group in Stop.
        return keeper;
    }
    ::setpgid(0, 0);
    ::signal(SIGHUP, KillOwnGroup);
    ::prctl(PR_SET_PDEATHSIG, SIGHUP);
    // The death signal covers only a parent that dies after the prctl call. Had the test process
    // ended before it, the keeper would already have another parent and would wait without ever
    // being told.
    if (::getppid() != parent) {
        KillOwnGroup(0);
    }
    ::signal(SIGTERM, SIG_IGN);
    const pid_t program = ::fork();
    if (program == 0) {
        ::signal(SIGTERM, SIG_DFL); // an ignored signal stays ignored across exec
        // Both descriptors close on exec; the copies made by dup2 do not carry that flag, so the
        // program keeps just its standard streams. The log is opened for appending, so that the
        // processes sharing it do not overwrite each other's lines.
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (out < 0 || in < 0) {
            ::_exit(126);
        }
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(out, 2);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    int status = 0;
    // A signal can interrupt the wait, which is then taken up again; any other error ends it. The
    // keeper's exit status is the program's own, or 128 plus the signal number: a program killed
    // by signal 9 gives 137.
    while (program > 0 && ::waitpid(program, &status, 0) < 0 && errno == EINTR) {
    }
    ::_exit(program < 0 ? 126 : WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}

// This is the whole environment of the program, since Spawn passes on nothing else. HOME points
// into the scratch directory, which keeps Syncthing away from the real home of the user running
// the tests.
std::vector<std::string> SyncthingEnvironment(const std::string& home) {
    const char* path = std::getenv("PATH");
    return {"HOME=" + home, std::string("PATH=") + (path != nullptr ? path : "/usr/bin:/bin"),
            "STNOUPGRADE=1", "STNORESTART=1", "STNODEFAULTFOLDER=1",
            // A fixed hash package: Syncthing then skips timing both at start.
            "STHASHING=standard"};
}

bool MakeDir(const std::string& path) {
    return ::mkdir(path.c_str(), 0700) == 0;
}

// Takes the first device in the configuration that `generate` wrote, before Configure adds the
// other side's. The result is empty when there is no device, which Start treats as a failure.
std::string IdFromConfig(const std::string& xml) {
    const std::string tag = "<device id=\"";
    const std::size_t at = xml.find(tag);
    if (at == std::string::npos) {
        return "";
    }
    return xml.substr(at + tag.size(), xml.find('"', at + tag.size()) - at - tag.size());
}

// What the folder holds as the user sees it: Syncthing's marker and its
// temporary files left out.
std::vector<std::string> UserFiles(const std::string& folder) {
    // Conflict copies are not left out: they are files the user would see, and both sides must
    // agree on them as well.
    std::vector<std::string> names;
    for (const std::string& name : Listing(folder)) {
        if (name != ".stfolder" && !name.starts_with(".syncthing.")) {
            names.push_back(name);
        }
    }
    return names;
}

} // namespace

// Only the paths and keys are settled here. The directories, IDs and ports come with Start, so
// Folder and UserHome can be asked before it, while DeviceId is still empty then.
SyncthingPair::SyncthingPair() {
    for (const Side side : {A, B}) {
        Instance& s = Sides[side];
        const std::string root = Scratch.Path(SideName[side]);
        s.Home = root + "/syncthing";
        s.Folder = root + "/folder";
        s.UserHome = root + "/home";
        s.ApiKey = std::string("wardlock-test-key-") + SideName[side];
    }
}

// The body runs before the members are destroyed, so both instances have ended before the scratch
// directory object goes and can no longer write into it.
SyncthingPair::~SyncthingPair() {
    Stop(A);
    Stop(B);
}

// Only fixed places are tried, not PATH, because Spawn uses execve, which needs a full path and
// does no search.
std::string SyncthingPair::Program() {
    for (const char* candidate : {"/usr/bin/syncthing", "/usr/local/bin/syncthing"}) {
        if (::access(candidate, X_OK) == 0) {
            return candidate;
        }
    }
    return "";
}

std::string SyncthingPair::Folder(Side side) const {
    return Sides[side].Folder;
}

std::string SyncthingPair::UserHome(Side side) const {
    return Sides[side].UserHome;
}

AssertionResult SyncthingPair::Start() {
    if (Program().empty()) {
        return AssertionFailure() << "syncthing is not installed";
    }
    for (const Side side : {A, B}) {
        Instance& s = Sides[side];
        const std::string root = Scratch.Path(SideName[side]);
        // The root comes first, as the others lie in it. The .stfolder marker is made by hand
        // because Syncthing refuses to sync a folder that lacks it. MakeDir fails on a directory
        // that exists, so Start works once per object.
        if (!MakeDir(root) || !MakeDir(s.Folder) || !MakeDir(s.Folder + "/.stfolder") ||
            !MakeDir(s.UserHome)) {
            return AssertionFailure() << "cannot make the directories under " << root;
        }
        // Creates the keys and a first configuration in the instance's home. The device ID is
        // derived from the certificate made here, so it is known only after this has run.
        const pid_t generate = Spawn({Program(), "generate", "--home=" + s.Home,
                                      "--no-default-folder", "--skip-port-probing"},
                                     SyncthingEnvironment(s.UserHome), root + "/generate.log");
        int status = 0;
        ::waitpid(generate, &status, 0);
        s.Id = IdFromConfig(ReadText(s.Home + "/config.xml"));
        // The exit code alone does not settle it: without an ID the other side's configuration
        // could not name this device.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || s.Id.empty()) {
            return AssertionFailure()
                   << "syncthing generate failed: " << ReadText(root + "/generate.log");
        }
        s.GuiPort = FreePort();
        s.ListenPort = FreePort();
    }
    // A loop of its own, since each configuration names the ID and the listening port of the other
    // side; both must be known before either is written.
    for (const Side side : {A, B}) {
        if (AssertionResult made = Configure(side); !made) {
            return made;
        }
    }
    for (const Side side : {A, B}) {
        if (AssertionResult started = Launch(side); !started) {
            return started;
        }
    }
    // Asked of the running instances, because a setting that Syncthing did not accept from the
    // file would show only here.
    for (const Side side : {A, B}) {
        if (AssertionResult local = CheckLocalOnly(side); !local) {
            return local;
        }
    }
    return AssertionSuccess();
}

// The whole configuration, written over the one `generate` made: only the
// keys are kept from it.
AssertionResult SyncthingPair::Configure(Side side) {
    const Instance& self = Sides[side];
    const Instance& other = Sides[side == A ? B : A];
    // Each side listens on its own address and is given the other's as a fixed one. With discovery
    // switched off below, these fixed addresses are how the two find each other.
    const std::string own = "tcp://127.0.0.1:" + std::to_string(self.ListenPort);
    const std::string theirs = "tcp://127.0.0.1:" + std::to_string(other.ListenPort);
    std::ostringstream xml;
    // clang-format off
    xml << "<configuration version=\"36\">\n"
        // A short rescan backs up the watcher; conflict copies are all kept.
        << "  <folder id=\"" << SyncthingFolderId << "\" label=\"" << SyncthingFolderId
        << "\" path=\"" << self.Folder << "\" type=\"sendreceive\" rescanIntervalS=\"5\""
        << " fsWatcherEnabled=\"true\" fsWatcherDelayS=\"1\">\n"
        << "    <device id=\"" << self.Id << "\"></device>\n"
        << "    <device id=\"" << other.Id << "\"></device>\n"
        << "    <maxConflicts>-1</maxConflicts>\n"
        << "  </folder>\n"
        << "  <device id=\"" << self.Id << "\" name=\"" << SideName[side] << "\">"
        << "<address>" << own << "</address></device>\n"
        << "  <device id=\"" << other.Id << "\" name=\"" << SideName[side == A ? B : A] << "\">"
        << "<address>" << theirs << "</address></device>\n"
        << "  <gui enabled=\"true\" tls=\"false\"><address>127.0.0.1:" << self.GuiPort
        << "</address><apikey>" << self.ApiKey << "</apikey></gui>\n"
        << "  <options>\n"
        << "    <listenAddress>" << own << "</listenAddress>\n"
        << "    <globalAnnounceEnabled>false</globalAnnounceEnabled>\n"
        << "    <localAnnounceEnabled>false</localAnnounceEnabled>\n"
        << "    <relaysEnabled>false</relaysEnabled>\n"
        << "    <natEnabled>false</natEnabled>\n"
        << "    <stunKeepaliveStartS>0</stunKeepaliveStartS>\n"
        << "    <announceLANAddresses>false</announceLANAddresses>\n"
        << "    <urAccepted>-1</urAccepted>\n"
        << "    <crashReportingEnabled>false</crashReportingEnabled>\n"
        << "    <autoUpgradeIntervalH>0</autoUpgradeIntervalH>\n"
        << "    <startBrowser>false</startBrowser>\n"
        << "    <reconnectionIntervalS>1</reconnectionIntervalS>\n"
        << "    <setLowPriority>false</setLowPriority>\n"
        << "  </options>\n"
        << "</configuration>\n";
    // clang-format on
    WriteText(self.Home + "/config.xml", xml.str());
    // Read back and compared, so that a failed or partial write is reported here and not later as
    // an instance that behaves oddly.
    if (ReadText(self.Home + "/config.xml") != xml.str()) {
        return AssertionFailure() << "cannot write " << self.Home << "/config.xml";
    }
    return AssertionSuccess();
}

AssertionResult SyncthingPair::Launch(Side side) {
    Instance& s = Sides[side];
    s.Process = Spawn({Program(), "serve", "--home=" + s.Home, "--no-browser", "--no-restart",
                       "--no-default-folder", "--logflags=3"},
                      SyncthingEnvironment(s.UserHome), s.Home + "/log.txt");
    const auto deadline = Clock::now() + SyncthingPatience;
    std::string body;
    // Until the instance listens, the connection is refused and Rest fails at once, so the loop
    // mostly sleeps. The body must hold the pong too, which makes sure that the answer comes from
    // the ping call.
    while (!Rest(side, "GET", "/rest/system/ping", body) ||
           body.find("pong") == std::string::npos) {
        int status = 0;
        // A process that has already ended will not answer, so the wait stops early with its log.
        // This waitpid also reaps it, and the pid is cleared so that Stop does not signal a number
        // that may since belong to another process.
        if (::waitpid(s.Process, &status, WNOHANG) == s.Process) {
            s.Process = -1;
            return AssertionFailure() << "syncthing " << SideName[side] << " ended at start:\n"
                                      << LogTail(side);
        }
        // The process is left recorded here, so the destructor still stops an instance that runs
        // but does not answer.
        if (Clock::now() > deadline) {
            return AssertionFailure() << "syncthing " << SideName[side] << " does not answer:\n"
                                      << LogTail(side);
        }
        std::this_thread::sleep_for(PollPause);
    }
    return AssertionSuccess();
}

// The configuration as the running instance holds it: nothing that reaches
// past 127.0.0.1 is on.
AssertionResult SyncthingPair::CheckLocalOnly(Side side) const {
    std::string config;
    if (AssertionResult read = Rest(side, "GET", "/rest/config", config); !read) {
        return read;
    }
    // clang-format off
    const std::pair<const char*, const char*> off[] = {
        {"globalAnnounceEnabled", "false"}, {"localAnnounceEnabled", "false"},
        {"relaysEnabled", "false"},         {"natEnabled", "false"},
        {"urAccepted", "-1"},               {"crashReportingEnabled", "false"},
        {"autoUpgradeIntervalH", "0"},      {"stunKeepaliveStartS", "0"},
    };
    // clang-format on
    for (const auto& [key, value] : off) {
        // A key that is absent reads as an empty text and fails as well, so an option that
        // Syncthing renames or drops is noticed and not passed over.
        if (JsonValue(config, key) != value) {
            return AssertionFailure() << "syncthing " << SideName[side] << " has " << key << " "
                                      << JsonValue(config, key) << ", not " << value;
        }
    }
    // The search starts at the gui object because devices and other parts of the configuration
    // have address fields of their own.
    const std::string gui = JsonValue(config, "address", config.find("\"gui\":"));
    if (!gui.starts_with("127.0.0.1:")) {
        return AssertionFailure() << "syncthing " << SideName[side] << "'s GUI is at " << gui;
    }
    // The defaults, for a device added later, say "dynamic": none is added.
    const std::string configured = config.substr(0, config.find("\"defaults\":"));
    std::vector<std::string> addresses = JsonStrings(configured, "listenAddresses");
    // The text is cut at each match, so that JsonStrings, which reads the first array of that
    // name, reads this one. The opening quote in the search keeps "listenAddresses" from matching.
    // With one listener and one address for each of the two devices, the total is 3.
    for (std::size_t at = configured.find("\"addresses\":"); at != std::string::npos;
         at = configured.find("\"addresses\":", at + 1)) {
        for (const std::string& address : JsonStrings(configured.substr(at), "addresses")) {
            addresses.push_back(address);
        }
    }
    if (addresses.size() != 3) { // its listener, and the address of each device
        return AssertionFailure() << "syncthing " << SideName[side] << " has " << addresses.size()
                                  << " addresses";
    }
    for (const std::string& address : addresses) {
        if (!address.starts_with("tcp://127.0.0.1:")) {
            return AssertionFailure() << "syncthing " << SideName[side] << " uses " << address;
        }
    }
    return AssertionSuccess();
}

AssertionResult SyncthingPair::Rest(Side side, const std::string& method, const std::string& path,
                                    std::string& body) const {
    int status = 0;
    body = HttpCall(Sides[side].GuiPort, Sides[side].ApiKey, method, path, status);
    // Only 200 counts as success. A status of 0 means that no answer came; `body` is overwritten
    // in either case, with an empty text when there was none.
    if (status != 200) {
        return AssertionFailure() << method << " " << path << " to syncthing " << SideName[side]
                                  << ": status " << status << " " << body;
    }
    return AssertionSuccess();
}

namespace {

// Waits for `done` to hold, until the deadline; `why` says what still lacks.
template <class Check>
AssertionResult WaitFor(Check done, const std::string& what, const SyncthingPair& pair) {
    const auto deadline = Clock::now() + SyncthingPatience;
    std::string why;
    int steady = 0;
    while (steady < SteadyPolls) {
        // Cleared on each round, so the failure message tells what the last look found and not
        // something already settled.
        why.clear();
        // One bad look starts the count again: good, good, bad, good, good, good takes six polls
        // to reach 3.
        steady = done(why) ? steady + 1 : 0;
        // The deadline is looked at only after a failed poll, so a run of good ones that began in
        // time may finish after it.
        if (steady == 0 && Clock::now() > deadline) {
            return AssertionFailure() << what << " within " << SyncthingPatience.count()
                                      << " s: " << why << "\n-- syncthing a:\n"
                                      << pair.LogTail(SyncthingPair::A) << "\n-- syncthing b:\n"
                                      << pair.LogTail(SyncthingPair::B);
        }
        std::this_thread::sleep_for(PollPause);
    }
    return AssertionSuccess();
}

} // namespace

AssertionResult SyncthingPair::WaitConnected() {
    return WaitFor(
        [this](std::string& why) {
            for (const Side side : {A, B}) {
                std::string body;
                if (!Rest(side, "GET", "/rest/system/connections", body)) {
                    why = "no answer";
                    return false;
                }
                // The answer lists connections by device ID, so the search for "connected" starts
                // at the other side's ID. If the ID is not there, the value reads as empty and
                // counts as not connected.
                const std::size_t at = body.find("\"" + Sides[side == A ? B : A].Id + "\"");
                if (JsonValue(body, "connected", at) != "true") {
                    why = std::string(SideName[side]) + " is not connected";
                    return false;
                }
            }
            return true;
        },
        "not connected", *this);
}

AssertionResult SyncthingPair::WaitApart() {
    return WaitFor(
        [this](std::string& why) {
            for (const Side side : {A, B}) {
                std::string body;
                // The result can be ignored: without a usable answer the ID is not found below,
                // and that counts as still connected. Silence is thus never taken for being apart.
                static_cast<void>(Rest(side, "GET", "/rest/system/connections", body));
                const std::size_t at = body.find("\"" + Sides[side == A ? B : A].Id + "\"");
                if (at == std::string::npos || JsonValue(body, "connected", at) != "false") {
                    why = std::string(SideName[side]) + " is still connected";
                    return false;
                }
            }
            return true;
        },
        "still connected", *this);
}

AssertionResult SyncthingPair::Pause() {
    std::string body;
    if (AssertionResult paused = Rest(A, "POST", "/rest/system/pause?device=" + Sides[B].Id, body);
        !paused) {
        return paused;
    }
    // The call only asks for the pause. Both sides must report the lost connection before a test
    // edits files, or an edit could still be carried across.
    return WaitApart();
}

AssertionResult SyncthingPair::Resume() {
    std::string body;
    if (AssertionResult resumed =
            Rest(A, "POST", "/rest/system/resume?device=" + Sides[B].Id, body);
        !resumed) {
        return resumed;
    }
    // Waits for the connection alone; the files may still be on their way, and WaitInSync is the
    // call that waits for them.
    return WaitConnected();
}

AssertionResult SyncthingPair::Rescan(Side side) {
    std::string body;
    return Rest(side, "POST", std::string("/rest/db/scan?folder=") + SyncthingFolderId, body);
}

// One look without waiting. Syncthing's own view is asked first and the folders are compared after
// it, so an instance that reports itself done is still checked against the bytes on disk. `why` is
// set on each failing path for WaitFor's message.
AssertionResult SyncthingPair::InSyncNow(std::string& why) const {
    for (const Side side : {A, B}) {
        const std::string name = SideName[side];
        std::string status, completion;
        if (!Rest(side, "GET", std::string("/rest/db/status?folder=") + SyncthingFolderId,
                  status) ||
            !Rest(side, "GET",
                  std::string("/rest/db/completion?folder=") + SyncthingFolderId +
                      "&device=" + Sides[side == A ? B : A].Id,
                  completion)) {
            why = name + " does not answer";
            return AssertionFailure();
        }
        if (JsonValue(status, "state") != "idle" || JsonValue(status, "needTotalItems") != "0") {
            why = name + " is " + JsonValue(status, "state") + ", needing " +
                  JsonValue(status, "needTotalItems") + " items";
            return AssertionFailure();
        }
        // Each side is also asked how far it believes the other to be, since a side can be idle
        // itself before it has heard of the other's changes.
        if (JsonValue(completion, "completion") != "100") {
            why = name + " sees the other " + JsonValue(completion, "completion") + "% done";
            return AssertionFailure();
        }
    }
    const std::vector<std::string> names = UserFiles(Sides[A].Folder);
    if (names != UserFiles(Sides[B].Folder)) {
        why = "the folders hold different names";
        return AssertionFailure();
    }
    for (const std::string& name : names) {
        if (ReadBytes(Sides[A].Folder + "/" + name) != ReadBytes(Sides[B].Folder + "/" + name)) {
            why = name + " differs";
            return AssertionFailure();
        }
    }
    return AssertionSuccess();
}

AssertionResult SyncthingPair::WaitInSync() {
    // The scans come first because an edit that Syncthing has not noticed yet leaves both sides
    // idle and needing nothing, as if they were in sync.
    for (const Side side : {A, B}) {
        if (AssertionResult scanned = Rescan(side); !scanned) {
            return scanned;
        }
    }
    return WaitFor([this](std::string& why) { return static_cast<bool>(InSyncNow(why)); },
                   "not in sync", *this);
}

// Cut by bytes, so the first line may be a partial one: of a log of 5000 bytes, the part from 2000
// on is returned. A shorter log comes back whole.
std::string SyncthingPair::LogTail(Side side) const {
    const std::string log = ReadText(Sides[side].Home + "/log.txt");
    constexpr std::size_t tail = 3000;
    return log.size() > tail ? log.substr(log.size() - tail) : log;
}

void SyncthingPair::Stop(Side side) {
    Instance& s = Sides[side];
    // Guards the negated pid below: with -1 the signal would go to process 1, and with 0 to the
    // test's own group. It also makes a second Stop, or one without a Start, do nothing.
    if (s.Process <= 0) {
        return;
    }
    ::kill(-s.Process, SIGTERM);
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    int status = 0;
    // waitpid gives 0 as long as the keeper runs. The keeper ignores SIGTERM and ends only after
    // the program, so its end means that the program has shut down. After 10 seconds the group is
    // killed, and the blocking wait then reaps the keeper.
    while (::waitpid(s.Process, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            ::kill(-s.Process, SIGKILL);
            ::waitpid(s.Process, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Anything else the instance started goes with its group.
    ::kill(-s.Process, SIGKILL);
    s.Process = -1;
}
