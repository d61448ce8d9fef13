// kit/resources.h -- built-in resources of a program, found by name before any file of that name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace kit {

// Makes a block of bytes that lives as long as the program known under a name. Programs register
// their built-in resources ("SPLASH", "APPICON") at start; the Windows back end finds its own through
// the resource compiler's table instead.
void registerResource(const char* name, const uint8_t* data, size_t size);
void clearResources();

// The bytes of a registered resource, or null.
const std::vector<uint8_t>* findResource(const char* name);

// The resource of that name if there is one, else the whole file of that name. False when neither
// can be read, or the file is larger than maxSize (a damaged file never asks for a huge buffer).
bool readResourceOrFile(const char* name, std::vector<uint8_t>& bytes, size_t maxSize = 64u << 20);

// Opens a data file for binary reading, as fopen(path, "rb") does, but only a regular file: a named
// pipe (which would wait for a writer forever), a folder or a device is refused like a missing file,
// with null. Every reader of the game's data files and of the tools' maps opens through this.
std::FILE* openRegularFile(const char* path);

// What is left of an open stream, a pipe too; false on a read error or more than maxSize bytes, which
// leave bytes as they were.
bool readWholeStream(std::FILE* file, std::vector<uint8_t>& bytes, size_t maxSize);

// A whole regular file; false when it cannot be opened or is larger than maxSize.
bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes, size_t maxSize = 64u << 20);

// A path's folder ("." for a bare name, "/" for one at the root) and its last part, split at the
// last '/': for the tools' outputs and the watch on a level's files, which work beside a file.
std::string folderOf(const std::string& path);
std::string fileNameOf(const std::string& path);

}  // namespace kit
