// tools/map/output_files.h -- files a command writes all or none of: each is written to a temporary
// file beside its final name and renamed there only when every one of them is complete, as git
// writes its refs.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

class COutputFiles {
public:
    // inputs: the files the command read, none of which may be one of its outputs. makeFolders: a
    // missing folder of an output is made (and taken away again when nothing is written).
    explicit COutputFiles(const std::vector<std::string>& inputs = {}, bool makeFolders = false);
    // Removes the temporary files, and the folders made, of a set that was not committed.
    ~COutputFiles();
    COutputFiles(const COutputFiles&) = delete;
    COutputFiles& operator=(const COutputFiles&) = delete;

    // A new empty temporary file for path, or "" with the reason in error. Refused: an output that is
    // a device, a named pipe, a socket or a folder, or one of the inputs. A symbolic link is written
    // through: its target is replaced. Temporary files of this naming left by a run that was killed
    // are removed first (a file its commit had moved aside, with the target gone, is put back).
    // SIGINT, SIGTERM and SIGHUP remove the temporary files, and the folders made for them, before
    // the program ends.
    std::string temporaryFor(const std::string& path, std::string& error);
    // Writes bytes to a temporary file for path; false with the reason.
    bool write(const std::string& path, const std::string& bytes, std::string& error);
    // Renames every temporary file to its final name, all or nothing: every destination is checked
    // before the first rename, and when a later one fails the files already replaced are put back.
    // False with the reason; the temporary files are gone either way.
    bool commit(std::string& error);

private:
    struct Output {
        std::string temporary;
        std::string path;    // as the command named it, for the messages
        std::string target;  // the file replaced: path with its symbolic links followed
    };
    bool isInput(const std::string& target) const;
    bool makeFoldersOf(const std::string& target, const std::string& path, std::string& error);
    void discard();

    std::vector<std::pair<dev_t, ino_t>> inputs_;
    bool makeFolders_;
    std::vector<Output> files_;
    std::vector<std::string> madeFolders_;  // in the order made
};
