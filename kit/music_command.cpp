// kit/music_command.cpp -- the parser of the three music command strings, and the MIDI file check.
#include "kit/music_command.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "kit/bytes.h"
#include "kit/resources.h"

namespace kit {

namespace {

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Words split at blanks; a double-quoted word may hold blanks. False on an unclosed quote.
bool splitWords(const std::string& text, std::vector<std::string>& words) {
    size_t i = 0;
    while (i < text.size()) {
        if (std::isspace(static_cast<unsigned char>(text[i]))) {
            ++i;
            continue;
        }
        std::string word;
        if (text[i] == '"') {
            const size_t close = text.find('"', i + 1);
            if (close == std::string::npos) return false;
            word = text.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) word += text[i++];
        }
        words.push_back(word);
    }
    return true;
}

}  // namespace

MusicCommand parseMusicCommand(const std::string& text) {
    MusicCommand command;
    std::vector<std::string> words;
    if (!splitWords(text, words) || words.empty()) return command;
    const std::string verb = lower(words[0]);
    if (verb == "close" && words.size() == 2 && lower(words[1]) == "all") {
        command.kind = MusicCommand::Kind::CloseAll;
    } else if (verb == "open" && words.size() == 6 && lower(words[2]) == "type" &&
               lower(words[3]) == "sequencer" && lower(words[4]) == "alias" && !words[1].empty()) {
        command.kind = MusicCommand::Kind::Open;
        command.file = words[1];
        command.alias = lower(words[5]);
    } else if (verb == "play" && words.size() >= 2) {
        command.alias = lower(words[1]);
        size_t i = 2;
        if (i < words.size() && lower(words[i]) == "from") {
            if (i + 1 >= words.size() || words[i + 1] != "0") return MusicCommand{};
            command.fromStart = true;
            i += 2;
        }
        if (i < words.size() && lower(words[i]) == "notify") {
            command.notify = true;
            ++i;
        }
        if (i != words.size()) return MusicCommand{};
        command.kind = MusicCommand::Kind::Play;
    }
    return command;
}

namespace {

// A variable-length quantity of at most four bytes, as delta times and lengths are written.
bool readQuantity(const uint8_t* bytes, size_t end, size_t& at, uint32_t& value) {
    value = 0;
    for (int i = 0; i < 4; ++i) {
        if (at >= end) return false;
        const uint8_t byte = bytes[at++];
        value = value << 7 | (byte & 0x7Fu);
        if ((byte & 0x80) == 0) return true;
    }
    return false;
}

// The data bytes of a channel message: one for program change and channel pressure, else two.
size_t dataBytesOf(uint8_t status) {
    const uint8_t kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

// One track's events from at to end: whole delta times, channel messages with their data bytes
// (running status only after a channel status), system exclusive and meta events whose lengths lie
// inside the track, and an end of track.
bool isWholeTrack(const uint8_t* bytes, size_t at, size_t end) {
    uint8_t running = 0;
    while (at < end) {
        uint32_t delta = 0;
        if (!readQuantity(bytes, end, at, delta) || at >= end) return false;
        uint8_t status = bytes[at];
        if (status & 0x80) {
            ++at;
        } else if (running == 0) {
            return false;  // a data byte with no status before it
        } else {
            status = running;
        }
        if (status == 0xFF || status == 0xF0 || status == 0xF7) {
            uint8_t type = 0;
            if (status == 0xFF) {
                if (at >= end) return false;
                type = bytes[at++];
            }
            uint32_t length = 0;
            if (!readQuantity(bytes, end, at, length) || length > end - at) return false;
            at += length;
            if (status == 0xFF && type == 0x2F) return true;  // what follows the end in its chunk is padding
            continue;
        }
        if (status >= 0xF0) return false;  // system common and real-time messages have no place in a file
        running = status;
        const size_t data = dataBytesOf(status);
        if (data > end - at) return false;
        for (size_t i = 0; i < data; ++i) {
            if (bytes[at + i] & 0x80) return false;
        }
        at += data;
    }
    return false;  // no end of track
}

}  // namespace

bool isStandardMidiFile(const uint8_t* bytes, size_t size) {
    if (bytes == nullptr || size < 14 || std::memcmp(bytes, "MThd", 4) != 0) return false;
    const uint32_t length = be32(bytes + 4);
    const unsigned format = be16(bytes + 8);
    const unsigned tracks = be16(bytes + 10);
    if (length < 6 || format > 2 || tracks < 1 || length > size - 8) return false;
    // The header's tracks, each whole; chunks of other kinds are skipped, as players do, and bytes
    // after the last track are left alone.
    size_t at = 8 + size_t(length);
    unsigned found = 0;
    while (found < tracks) {
        if (size - at < 8) return false;
        const uint32_t chunk = be32(bytes + at + 4);
        if (chunk > size - at - 8) return false;
        const size_t body = at + 8;
        if (std::memcmp(bytes + at, "MTrk", 4) == 0) {
            if (!isWholeTrack(bytes, body, body + chunk)) return false;
            ++found;
        }
        at = body + chunk;
    }
    return true;
}

uint32_t readTune(const MusicCommand& command, std::vector<uint8_t>& bytes) {
    if (!readWholeFile(command.file, bytes, MaxTuneFileSize)) return MciFileNotFound;
    return isStandardMidiFile(bytes) ? MciOk : MciInvalidFile;
}

uint32_t runMusicCommand(const char* text, const Sequencer& sequencer) {
    if (text == nullptr) return MciUnrecognizedCommand;
    const MusicCommand command = parseMusicCommand(text);
    switch (command.kind) {
    case MusicCommand::Kind::CloseAll:
        sequencer.closeAll();
        return MciOk;
    case MusicCommand::Kind::Open:
        return sequencer.open(command);
    case MusicCommand::Kind::Play:
        return sequencer.play(command);
    case MusicCommand::Kind::Unknown:
        break;
    }
    return MciUnrecognizedCommand;
}

}  // namespace kit
