// tools/map/output_files.cpp -- temporary files renamed into place once all are written, put back
// when a rename fails, and removed when the program is interrupted.
#include "output_files.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kit/resources.h"

namespace {

// ---- Temporary files, and the folders made for them, removed on SIGINT, SIGTERM and SIGHUP ----

// The handler may only unlink what is already written down, so the names live in fixed slots that
// are filled with the signals blocked.
constexpr int Slots = 32;
struct Slot {
    volatile sig_atomic_t used = 0;
    volatile sig_atomic_t folder = 0;
    char path[PATH_MAX] = {};
};
Slot g_slots[Slots];
constexpr int Signals[] = {SIGINT, SIGTERM, SIGHUP};

void removeTemporaries(int signal) {
    for (Slot& slot : g_slots) {
        if (slot.used && !slot.folder) unlink(slot.path);
    }
    // The folders once their files are gone, the deepest first: rmdir takes only an empty folder,
    // and a second round takes a parent whose slot came before its child's.
    for (int round = 0; round < 2; ++round) {
        for (int i = Slots - 1; i >= 0; --i) {
            if (g_slots[i].used && g_slots[i].folder) rmdir(g_slots[i].path);
        }
    }
    // Then end as the signal would have ended the program.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigaction(signal, &fallback, nullptr);
    raise(signal);
}

void installHandlers() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    for (int signal : Signals) {
        struct sigaction action {};
        action.sa_handler = removeTemporaries;
        sigemptyset(&action.sa_mask);
        for (int other : Signals) sigaddset(&action.sa_mask, other);
        struct sigaction before {};
        // A signal the program was started to ignore stays ignored.
        if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
    }
}

// Holds SIGINT, SIGTERM and SIGHUP off for its lifetime: a temporary file is made and written down
// as one step, and the renames of a commit and their undoing are not cut in two.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t set;
        sigemptyset(&set);
        for (int signal : Signals) sigaddset(&set, signal);
        sigprocmask(SIG_BLOCK, &set, &before_);
    }
    ~SignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t before_;
};

// Callers hold the signals.
bool remember(const std::string& path, bool folder = false) {
    if (path.size() >= PATH_MAX) return false;
    for (Slot& slot : g_slots) {
        if (slot.used) continue;
        std::memcpy(slot.path, path.c_str(), path.size() + 1);
        slot.folder = folder ? 1 : 0;
        slot.used = 1;
        return true;
    }
    return false;
}

void forget(const std::string& path) {
    for (Slot& slot : g_slots) {
        if (slot.used && path == slot.path) slot.used = 0;
    }
}

// ---- Paths ----

// Temporary files are named "NAME.tmp-PID-XXXXXX" beside NAME, so that a later run can tell its own
// leftovers from another's and whether the run that made them is still going.
std::string temporaryPrefix(const std::string& target) { return target + ".tmp-"; }

std::string temporaryPattern(const std::string& target) {
    return temporaryPrefix(target) + std::to_string(getpid()) + "-XXXXXX";
}

// Removes the temporary files for target whose run has ended (killed, so its handler never ran).
void removeStaleTemporaries(const std::string& target) {
    const std::string folder = kit::folderOf(target);
    const std::string prefix = kit::fileNameOf(target) + ".tmp-";
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const char* digits = name.c_str() + prefix.size();
        char* end = nullptr;
        errno = 0;
        const long pid = std::strtol(digits, &end, 10);
        if (end == digits || *end != '-' || std::strlen(end + 1) != 6 || errno != 0 || pid <= 0 || pid == getpid()) continue;
        if (kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;  // that run is still going
        const std::string path = folder + "/" + name;
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        // A file kept by a commit killed after it moved the target aside (where there are no hard
        // links) is the only copy of that file: it goes back.
        struct stat there {};
        if (std::strcmp(end + 1, "before") == 0 && lstat(target.c_str(), &there) != 0 && errno == ENOENT &&
            rename(path.c_str(), target.c_str()) == 0)
            continue;
        unlink(path.c_str());
    }
    closedir(dir);
}

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "not a regular file";
}

// path with its symbolic links followed to the file they name (which may not exist yet); false with
// the reason.
bool followLinks(const std::string& path, std::string& target, std::string& error) {
    target = path;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        std::array<char, PATH_MAX> link{};
        const ssize_t length = readlink(target.c_str(), link.data(), link.size() - 1);
        if (length <= 0) {
            error = "cannot write " + path + ": cannot read the symbolic link: " + std::strerror(errno);
            return false;
        }
        const std::string to(link.data(), size_t(length));
        target = to[0] == '/' ? to : kit::folderOf(target) + "/" + to;
    }
    error = "cannot write " + path + ": too many symbolic links";
    return false;
}

}  // namespace

COutputFiles::COutputFiles(const std::vector<std::string>& inputs, bool makeFolders) : makeFolders_(makeFolders) {
    for (const std::string& input : inputs) {
        struct stat st {};
        if (stat(input.c_str(), &st) == 0) inputs_.emplace_back(st.st_dev, st.st_ino);
    }
}

COutputFiles::~COutputFiles() { discard(); }

void COutputFiles::discard() {
    SignalsHeld held;
    for (const Output& file : files_) {
        std::remove(file.temporary.c_str());
        forget(file.temporary);
    }
    files_.clear();
    // rmdir takes only an empty folder: one that something else put a file in stays.
    for (auto folder = madeFolders_.rbegin(); folder != madeFolders_.rend(); ++folder) {
        rmdir(folder->c_str());
        forget(*folder);
    }
    madeFolders_.clear();
}

bool COutputFiles::isInput(const std::string& target) const {
    struct stat st {};
    if (stat(target.c_str(), &st) != 0) return false;
    for (const auto& input : inputs_) {
        if (input.first == st.st_dev && input.second == st.st_ino) return true;
    }
    return false;
}

bool COutputFiles::makeFoldersOf(const std::string& target, const std::string& path, std::string& error) {
    const std::string folder = kit::folderOf(target);
    struct stat st {};
    if (stat(folder.c_str(), &st) == 0 || !makeFolders_) return true;  // mkstemp says what is wrong
    std::vector<std::string> missing;
    for (std::string at = folder; stat(at.c_str(), &st) != 0 && errno == ENOENT; at = kit::folderOf(at)) {
        missing.push_back(at);
        if (at == "." || at == "/" || at.find('/') == std::string::npos) break;
    }
    installHandlers();
    for (auto at = missing.rbegin(); at != missing.rend(); ++at) {
        SignalsHeld held;
        if (mkdir(at->c_str(), 0777) != 0) {
            error = "cannot write " + path + ": cannot make the folder " + *at + ": " + std::strerror(errno);
            return false;
        }
        madeFolders_.push_back(*at);
        remember(*at, true);  // without a slot, an interrupted run leaves the empty folder
    }
    return true;
}

std::string COutputFiles::temporaryFor(const std::string& path, std::string& error) {
    Output file;
    file.path = path;
    if (!followLinks(path, file.target, error)) return "";
    struct stat st {};
    const bool exists = lstat(file.target.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        error = "cannot write " + path + ": it is " + std::string(kindOf(st.st_mode)) + ", not a regular file";
        return "";
    }
    if (exists && isInput(file.target)) {
        error = "cannot write " + path + ": it is one of the files the command reads";
        return "";
    }
    for (const Output& other : files_) {
        if (other.target == file.target) {
            error = "cannot write " + path + " twice";
            return "";
        }
    }
    if (!makeFoldersOf(file.target, path, error)) return "";
    removeStaleTemporaries(file.target);

    installHandlers();
    SignalsHeld held;
    file.temporary = temporaryPattern(file.target);
    const int fd = mkstemp(&file.temporary[0]);
    if (fd < 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return "";
    }
    if (!remember(file.temporary)) {
        close(fd);
        unlink(file.temporary.c_str());
        error = "cannot write " + path + ": too many files at once";
        return "";
    }
    // mkstemp makes the file private; the finished file keeps the permissions of the one it replaces,
    // or gets the usual ones.
    mode_t mode = exists ? st.st_mode & 07777 : 0;
    if (!exists) {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(fd, mode);
    close(fd);
    files_.push_back(file);
    return file.temporary;
}

bool COutputFiles::write(const std::string& path, const std::string& bytes, std::string& error) {
    std::string temporary = temporaryFor(path, error);
    if (temporary.empty()) return false;
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    bool ok = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (file && std::fclose(file) != 0) ok = false;
    if (!ok) error = "cannot write " + path + ": " + std::strerror(errno);
    return ok;
}

bool COutputFiles::commit(std::string& error) {
    SignalsHeld held;
    // Every destination once more, before anything is replaced: something may have come in between.
    for (const Output& file : files_) {
        struct stat st {};
        if (lstat(file.target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            error = "cannot write " + file.path + ": it is " + std::string(kindOf(st.st_mode)) + ", not a regular file";
            discard();
            return false;
        }
    }
    // The file each rename replaces stays reachable under a second name until all are done.
    struct Replaced {
        const Output* file;
        std::string kept;  // "": there was no file before
        bool movedAside = false;
    };
    std::vector<Replaced> done;
    auto undo = [&] {
        for (auto r = done.rbegin(); r != done.rend(); ++r) {
            if (r->kept.empty()) {
                unlink(r->file->target.c_str());
            } else {
                rename(r->kept.c_str(), r->file->target.c_str());
                forget(r->kept);
            }
        }
    };
    for (const Output& file : files_) {
        Replaced replaced{&file, "", false};
        struct stat st {};
        if (lstat(file.target.c_str(), &st) == 0) {
            replaced.kept = temporaryPrefix(file.target) + std::to_string(getpid()) + "-before";
            unlink(replaced.kept.c_str());
            // A second link keeps the replace atomic; where the file system has none, the old file
            // is moved aside for the moment of the rename.
            bool kept = remember(replaced.kept);
            if (kept && link(file.target.c_str(), replaced.kept.c_str()) != 0) {
                replaced.movedAside = true;
                kept = rename(file.target.c_str(), replaced.kept.c_str()) == 0;
            }
            if (!kept) {
                error = "cannot write " + file.path + ": cannot keep the file it replaces until the others are written: " +
                        std::strerror(errno);
                forget(replaced.kept);
                undo();
                discard();
                return false;
            }
        }
        if (rename(file.temporary.c_str(), file.target.c_str()) != 0) {
            const int why = errno;
            if (!replaced.kept.empty()) {
                if (replaced.movedAside) rename(replaced.kept.c_str(), file.target.c_str());
                else unlink(replaced.kept.c_str());
                forget(replaced.kept);
            }
            undo();
            error = "cannot write " + file.path + ": " + std::strerror(why) +
                    (done.empty() ? "" : "; the files written before it are as they were");
            discard();
            return false;
        }
        forget(file.temporary);
        done.push_back(replaced);
    }
    for (const Replaced& r : done) {
        if (r.kept.empty()) continue;
        unlink(r.kept.c_str());
        forget(r.kept);
    }
    files_.clear();
    for (const std::string& folder : madeFolders_) forget(folder);
    madeFolders_.clear();
    return true;
}
