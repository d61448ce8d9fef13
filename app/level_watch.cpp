// app/level_watch.cpp -- the level's files watched through inotify, or polled.
#include "app/level_watch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <utility>

#include "kit/resources.h"

#if defined(__linux__)
#include <sys/inotify.h>
#endif

namespace level {

namespace {

// The path and, for a symbolic link, the file it names: an edit there is a change too.
std::vector<std::string> spellings(const std::string& path) {
    std::vector<std::string> all = {path};
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) != nullptr && path != resolved) all.emplace_back(resolved);
    return all;
}

}  // namespace

constexpr CLevelWatch::Clock::duration CLevelWatch::CheckEvery;
constexpr CLevelWatch::Clock::duration CLevelWatch::Settle;
constexpr CLevelWatch::Clock::duration CLevelWatch::PollEvery;

CLevelWatch::CLevelWatch(Method method) : method_(method) {}

CLevelWatch::~CLevelWatch() {
    if (notify_ >= 0) close(notify_);
}

CLevelWatch::Seen CLevelWatch::look(const std::string& path) {
    Seen seen;
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return seen;
    seen.exists = true;
    seen.device = st.st_dev;
    seen.inode = st.st_ino;
    seen.size = st.st_size;
    seen.modified = (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
    seen.changed = (long long)st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec;
    return seen;
}

void CLevelWatch::watch(const std::vector<std::string>& files) {
    // What has come since the last look stays: a caller reads the files after changed() and then
    // watches what it read, so a save in between must still be seen. inotify's queue is kept, and a
    // poll compares with the files as they were before the read.
#if defined(__linux__)
    if (method_ == Method::Best && notify_ < 0) notify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // The folders are watched, not the files: an editor that saves by writing a new file and moving it
    // over the old one leaves a watch on the old file with nothing to see.
    constexpr uint32_t Events = IN_CLOSE_WRITE | IN_MOVED_TO | IN_ATTRIB | IN_MOVE_SELF;
    std::map<int, std::set<std::string>> names;
    // Without a watch on every file's folder (a folder that is not there, the system's limit) the
    // poll sees them all.
    bool everyFolder = notify_ >= 0;
    for (const std::string& file : files) {
        for (const std::string& path : spellings(file)) {
            if (notify_ < 0) break;
            // A folder watched already answers the watch it has.
            const int watch = inotify_add_watch(notify_, kit::folderOf(path).c_str(), Events);
            if (watch >= 0) names[watch].insert(kit::fileNameOf(path));
            else everyFolder = false;
        }
    }
    for (const auto& entry : namesByWatch_) {
        if (notify_ >= 0 && names.count(entry.first) == 0) inotify_rm_watch(notify_, entry.first);
    }
    namesByWatch_ = std::move(names);
    if (!everyFolder && notify_ >= 0) {
        close(notify_);
        notify_ = -1;
        namesByWatch_.clear();
    }
#endif
    std::map<std::string, Seen> seen;
    if (notify_ < 0) {
        for (const std::string& file : files) {
            for (const std::string& path : spellings(file)) {
                const auto before = seen_.find(path);
                seen[path] = before != seen_.end() ? before->second : look(path);
            }
        }
        nextPoll_ = Clock::now() + PollEvery;
    }
    seen_ = std::move(seen);
}

bool CLevelWatch::readEvents() {
    bool any = false;
#if defined(__linux__)
    alignas(inotify_event) char buffer[8192];
    for (;;) {
        const ssize_t got = read(notify_, buffer, sizeof buffer);
        if (got <= 0) break;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + event->len);
            // A full queue dropped events, a save among them perhaps.
            if (event->mask & IN_Q_OVERFLOW) any = true;
            const auto names = namesByWatch_.find(event->wd);
            if (event->len > 0 && names != namesByWatch_.end() && names->second.count(event->name) != 0) any = true;
            // A watched folder that went away (removed, moved, unmounted) sees nothing more: a change,
            // so that the reload it brings watches the files again where they are named.
            if ((event->mask & (IN_IGNORED | IN_MOVE_SELF)) && names != namesByWatch_.end()) any = true;
        }
    }
#endif
    return any;
}

bool CLevelWatch::pollFiles() {
    bool any = false;
    for (auto& entry : seen_) {
        const Seen now = look(entry.first);
        const Seen& before = entry.second;
        if (now.exists != before.exists || now.device != before.device || now.inode != before.inode ||
            now.size != before.size || now.modified != before.modified || now.changed != before.changed) {
            any = true;
        }
        entry.second = now;
    }
    return any;
}

bool CLevelWatch::changed() {
    const Clock::time_point now = Clock::now();
    if (now < nextCheck_) return false;
    nextCheck_ = now + CheckEvery;
    bool seen = false;
    if (notify_ >= 0) {
        seen = readEvents();
    } else if (!seen_.empty() && now >= nextPoll_) {
        nextPoll_ = now + PollEvery;
        seen = pollFiles();
    }
    if (seen) {
        pending_ = true;
        lastEvent_ = now;
    }
    if (!pending_ || now - lastEvent_ < Settle) return false;
    pending_ = false;
    return true;
}

}  // namespace level
