/*
 * Puts a second table of file operations, PlanOps, in place of the system's for as long as a
 * FileFaultPlan lives. An operation in it first goes through Inject, which has the active plan
 * count the call, run what was registered for that moment and decide whether it fails. A planned
 * failure sets errno and returns -1; otherwise the call goes on to the system's table, and a close
 * is passed on either way. The operations are plain functions with no object of their own, so they
 * find the plan through the file-wide pointer Active, which is why two plans cannot live at once.
 */
#include "testing/file_faults.h"

#include "testing/file_system_seam.h"

#include <cerrno>
#include <cstdlib>

namespace {

FileFaultPlan* Active = nullptr;

// The values of FileStep run from 0 without gaps, so a step is its own place in Faults, CallCount
// and FailureCount. The range is not checked: a new step needs FileStepCount raised with it.
std::size_t Index(FileStep step) {
    return static_cast<std::size_t>(step);
}

// Each operation either fails as planned or does the real thing.
template <FileStep Step> bool Inject() {
    int error = 0;
    if (Active == nullptr || !Active->ShouldFail(Step, error)) {
        return false;
    }
    // Set only after ShouldFail has returned, because an action it ran may have made file calls
    // that changed errno.
    errno = error;
    return true;
}

// The system's table by name, not the one in use: while a plan lives that is PlanOps, and
// forwarding to it would call straight back into these functions.
const FileSystemOps& Real() {
    return SystemFileSystemOps();
}

int OpenRead(const char* path) {
    return Inject<FileStep::OpenRead>() ? -1 : Real().OpenRead(path);
}

ssize_t Read(int fd, void* data, std::size_t size) {
    return Inject<FileStep::Read>() ? -1 : Real().Read(fd, data, size);
}

int CloseRead(int fd) {
    // Asked before the real close, so that an action registered for this step still finds the
    // descriptor open.
    const bool fail = Inject<FileStep::CloseRead>();
    const int result = Real().CloseRead(fd);
    return fail ? -1 : result;
}

int CreateTemporary(const char* path, mode_t mode) {
    return Inject<FileStep::CreateTemporary>() ? -1 : Real().CreateTemporary(path, mode);
}

int SetMode(int fd, mode_t mode) {
    return Inject<FileStep::SetMode>() ? -1 : Real().SetMode(fd, mode);
}

ssize_t Write(int fd, const void* data, std::size_t size) {
    if (Inject<FileStep::Write>()) {
        return -1;
    }
    // A limit of 0 means none. With a limit of 64, a caller that retries short writes gets 150
    // bytes out as 64, 64 and 22, which counts as three calls of Write.
    const std::size_t limit = Active != nullptr ? Active->WriteLimit() : 0;
    return Real().Write(fd, data, limit != 0 && size > limit ? limit : size);
}

int SyncFile(int fd) {
    return Inject<FileStep::SyncFile>() ? -1 : Real().SyncFile(fd);
}

int CloseFile(int fd) {
    const bool fail = Inject<FileStep::CloseFile>();
    const int result = Real().CloseFile(fd);
    return fail ? -1 : result;
}

int Rename(const char* from, const char* to) {
    return Inject<FileStep::Rename>() ? -1 : Real().Rename(from, to);
}

int RemoveFile(const char* path) {
    return Inject<FileStep::RemoveFile>() ? -1 : Real().RemoveFile(path);
}

int OpenDirectory(const char* path) {
    return Inject<FileStep::OpenDirectory>() ? -1 : Real().OpenDirectory(path);
}

int SyncDirectory(int fd) {
    return Inject<FileStep::SyncDirectory>() ? -1 : Real().SyncDirectory(fd);
}

int CloseDirectory(int fd) {
    const bool fail = Inject<FileStep::CloseDirectory>();
    const int result = Real().CloseDirectory(fd);
    return fail ? -1 : result;
}

int Stat(const char* path, struct stat* info) {
    return Inject<FileStep::Stat>() ? -1 : Real().Stat(path, info);
}

int LinkStat(const char* path, struct stat* info) {
    return Inject<FileStep::LinkStat>() ? -1 : Real().LinkStat(path, info);
}

int StatOpen(int fd, struct stat* info) {
    return Inject<FileStep::StatOpen>() ? -1 : Real().StatOpen(fd, info);
}

ssize_t ReadLink(const char* path, char* buffer, std::size_t size) {
    return Inject<FileStep::ReadLink>() ? -1 : Real().ReadLink(path, buffer, size);
}

int MayWrite(const char* path) {
    return Inject<FileStep::MayWrite>() ? -1 : Real().MayWrite(path);
}

int ChangeMode(const char* path, mode_t mode) {
    return Inject<FileStep::ChangeMode>() ? -1 : Real().ChangeMode(path, mode);
}

int Lock(int fd, int operation) {
    return Inject<FileStep::Lock>() ? -1 : Real().Lock(fd, operation);
}

int RenameNoReplace(const char* from, const char* to) {
    return Inject<FileStep::RenameNoReplace>() ? -1 : Real().RenameNoReplace(from, to);
}

int SetOwner(int fd, uid_t owner, gid_t group) {
    return Inject<FileStep::SetOwner>() ? -1 : Real().SetOwner(fd, owner, group);
}

int Exchange(const char* first, const char* second) {
    return Inject<FileStep::Exchange>() ? -1 : Real().Exchange(first, second);
}

int ListDirectory(const char* path, void (*each)(const char* name, void* context), void* context) {
    return Inject<FileStep::ListDirectory>() ? -1 : Real().ListDirectory(path, each, context);
}

int SetBlocking(int fd) {
    return Inject<FileStep::SetBlocking>() ? -1 : Real().SetBlocking(fd);
}

int MakeDirectory(const char* path, mode_t mode) {
    return Inject<FileStep::MakeDirectory>() ? -1 : Real().MakeDirectory(path, mode);
}

int ProbeWriters(const char* path) {
    return Inject<FileStep::ProbeWriters>() ? -1 : Real().ProbeWriters(path);
}

int OpenPath(int folder, const char* name, struct stat* info) {
    return Inject<FileStep::OpenPath>() ? -1 : Real().OpenPath(folder, name, info);
}

ssize_t ReadPathLink(int link, char* buffer, std::size_t size) {
    return Inject<FileStep::ReadPathLink>() ? -1 : Real().ReadPathLink(link, buffer, size);
}

int ClosePath(int fd) {
    const bool fail = Inject<FileStep::ClosePath>();
    const int result = Real().ClosePath(fd);
    return fail ? -1 : result;
}

// Designated initializers must keep the order in which the members are declared. An operation left
// out here would be neither counted nor made to fail.
const FileSystemOps PlanOps = {
    .OpenRead = OpenRead,
    .Read = Read,
    .CloseRead = CloseRead,
    .CreateTemporary = CreateTemporary,
    .SetMode = SetMode,
    .Write = Write,
    .SyncFile = SyncFile,
    .CloseFile = CloseFile,
    .Rename = Rename,
    .RemoveFile = RemoveFile,
    .OpenDirectory = OpenDirectory,
    .SyncDirectory = SyncDirectory,
    .CloseDirectory = CloseDirectory,
    .Stat = Stat,
    .LinkStat = LinkStat,
    .StatOpen = StatOpen,
    .ReadLink = ReadLink,
    .MayWrite = MayWrite,
    .ChangeMode = ChangeMode,
    .Lock = Lock,
    .RenameNoReplace = RenameNoReplace,
    .SetOwner = SetOwner,
    .Exchange = Exchange,
    .ListDirectory = ListDirectory,
    .SetBlocking = SetBlocking,
    .MakeDirectory = MakeDirectory,
    .ProbeWriters = ProbeWriters,
    .OpenPath = OpenPath,
    .ReadPathLink = ReadPathLink,
    .ClosePath = ClosePath,
};

} // namespace

const char* FileStepName(FileStep step) {
    // In the order of FileStep.
    static constexpr std::array<const char*, FileStepCount> Names = {
        "OpenRead",        "Read",          "CloseRead",     "CreateTemporary",
        "SetMode",         "Write",         "SyncFile",      "CloseFile",
        "Rename",          "RemoveFile",    "OpenDirectory", "SyncDirectory",
        "CloseDirectory",  "Stat",          "LinkStat",      "StatOpen",
        "ReadLink",        "MayWrite",      "ChangeMode",    "Lock",
        "RenameNoReplace", "SetOwner",      "Exchange",      "ListDirectory",
        "SetBlocking",     "MakeDirectory", "ProbeWriters",  "OpenPath",
        "ReadPathLink",    "ClosePath",
    };
    const auto index = static_cast<std::size_t>(step);
    // A value past the last step, such as 30, gives "?" instead of a read beyond the array.
    return index < Names.size() ? Names[index] : "?";
}

FileFaultPlan::FileFaultPlan() {
    if (Active != nullptr) {
        std::abort(); // one plan at a time
    }
    // Set before the table goes in, so that PlanOps finds its plan from the first call on; the
    // destructor undoes the two in the opposite order.
    Active = this;
    SetFileSystemOps(&PlanOps);
}

FileFaultPlan::~FileFaultPlan() {
    SetFileSystemOps(nullptr);
    Active = nullptr;
}

void FileFaultPlan::Fail(FileStep step, int error, FaultRepeat repeat, int nth) {
    // One fault is kept per step, so a second Fail for the same step replaces the first. `nth`
    // counts from the plan's construction, not from here: after two writes, Once with 2 no longer
    // fires, while Always with 2 fails the very next write.
    Faults[Index(step)] = {true, error, repeat, nth < 1 ? 1 : nth};
}

void FileFaultPlan::LimitWrites(std::size_t maxBytes) {
    // 0 would mean "no limit" in MaxWrite, so the smallest limit is one byte.
    MaxWrite = maxBytes == 0 ? 1 : maxBytes;
}

int FileFaultPlan::Calls(FileStep step) const {
    return CallCount[Index(step)];
}

int FileFaultPlan::Failures(FileStep step) const {
    return FailureCount[Index(step)];
}

void FileFaultPlan::Before(FileStep step, std::function<void()> action, int nth) {
    // Unlike faults, actions add up: several for the same call run in the order they were
    // registered.
    Actions.push_back({step, nth < 1 ? 1 : nth, std::move(action)});
}

void FileFaultPlan::RunBefore(FileStep step, int call) {
    for (Action& action : Actions) {
        if (action.Step == step && action.Nth == call && action.Run) {
            // Taken out of the list before it runs, which makes it run once. A moved-from
            // std::function may still hold something, hence the explicit nullptr that the test
            // above relies on.
            const std::function<void()> run = std::move(action.Run);
            action.Run = nullptr;
            // While the action runs, its file calls bypass the plan: they are not counted, cannot
            // fail as planned and cannot set off another action.
            SetFileSystemOps(nullptr);
            run();
            SetFileSystemOps(&PlanOps);
        }
    }
}

bool FileFaultPlan::ShouldFail(FileStep step, int& error) {
    // Counted before anything else, so the first call is number 1.
    const int call = ++CallCount[Index(step)];
    RunBefore(step, call);
    // Read after the action has run, so an action can still arm a fault for this very call. With
    // Nth 2, Once fails call 2 alone and Always fails 2, 3, 4 and so on.
    const Fault& fault = Faults[Index(step)];
    const bool fail = fault.Armed &&
                      (fault.Repeat == FaultRepeat::Always ? call >= fault.Nth : call == fault.Nth);
    if (fail) {
        ++FailureCount[Index(step)];
        error = fault.Error;
    }
    return fail;
}
