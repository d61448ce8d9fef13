// app/level_watch.h -- a watch on the files of a level (the map, its tilesets and their pictures):
// inotify on Linux, a cheap poll of their sizes and times elsewhere.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace level {

class CLevelWatch {
public:
    enum class Method { Best, Poll };
    using Clock = std::chrono::steady_clock;

    explicit CLevelWatch(Method method = Method::Best);
    ~CLevelWatch();
    CLevelWatch(const CLevelWatch&) = delete;
    CLevelWatch& operator=(const CLevelWatch&) = delete;

    // Watches these files from now on, in place of the earlier ones. A file that is not there yet is
    // watched for when it comes. A change since the last changed() to a file still watched counts:
    // a save that lands while the caller reads the files is not lost to the new watch.
    void watch(const std::vector<std::string>& files);

    // True once when one of the files was written, replaced, moved in or touched, and then left alone
    // for a moment (an editor that saves a map and its tileset one after the other gives one change).
    // Looks at the files at most every CheckEvery, so a loop may call it on every pass; between two
    // looks it reads the clock and nothing else.
    bool changed();

    // How often changed() looks, and how long the files must be quiet before it answers.
    static constexpr Clock::duration CheckEvery = std::chrono::milliseconds(100);
    static constexpr Clock::duration Settle = std::chrono::milliseconds(150);
    // A poll looks at the files' sizes and times this often.
    static constexpr Clock::duration PollEvery = std::chrono::milliseconds(250);

    // Whether inotify watches the files (false: they are polled).
    bool usesNotify() const { return notify_ >= 0; }

private:
    struct Seen {
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        long long modified = 0;  // nanoseconds
        long long changed = 0;
    };
    static Seen look(const std::string& path);
    bool readEvents();
    bool pollFiles();

    Method method_;
    int notify_ = -1;
    std::map<int, std::set<std::string>> namesByWatch_;  // inotify: a folder's watch, the names in it
    std::map<std::string, Seen> seen_;                    // poll: each file as last seen
    Clock::time_point nextCheck_{};
    Clock::time_point nextPoll_{};
    Clock::time_point lastEvent_{};
    bool pending_ = false;
};

}  // namespace level
