// app/headless/trace.cpp -- the replay's per-frame trace line.
#include "app/headless/trace.h"

#include "actors/actor.h"
#include "actors/actor_list.h"
#include "game/game.h"

namespace replay {

std::string traceLine(int frame, const CGame& game, int sounds) {
    std::string line;
    // An estimate to spare reallocations, not a limit: ten actors reserve 64 + 10 * 28 = 344
    // bytes, and a longer line still grows.
    line.reserve(64 + (game.actors ? static_cast<size_t>(game.actors->count()) * 28 : 0));
    line += "{\"frame\":" + std::to_string(frame);
    line += ",\"camera\":[" + std::to_string(game.cameraX) + "," + std::to_string(game.cameraY) + "]";
    line += ",\"actors\":[";
    if (game.actors) {
        for (int i = 0; i < game.actors->count(); ++i) {
            const CActor& actor = *game.actors->get(i);
            if (i > 0) line += ',';
            line += '[';
            // Readers tell these six numbers apart by position alone, so a new field or another
            // order changes the format. All are written as plain numbers, so nothing needs JSON
            // escaping.
            line += std::to_string(actor.kind) + ',' + std::to_string(actor.x) + ',' + std::to_string(actor.y) +
                    ',' + std::to_string(actor.state) + ',' + std::to_string(actor.direction) + ',' +
                    std::to_string(actor.frame);
            line += ']';
        }
    }
    line += "],\"sounds\":" + std::to_string(sounds) + "}";
    return line;
}

}  // namespace replay
