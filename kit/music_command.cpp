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

bool isStandardMidiFile(const uint8_t* bytes, size_t size) {
    if (bytes == nullptr || size < 14 || std::memcmp(bytes, "MThd", 4) != 0) return false;
    const uint32_t length = be32(bytes + 4);
    const unsigned format = be16(bytes + 8);
    const unsigned tracks = be16(bytes + 10);
    return length >= 6 && format <= 2 && tracks >= 1;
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
