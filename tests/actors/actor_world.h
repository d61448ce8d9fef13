// tests/actors/actor_world.h -- a small map drawn as text, loaded on a headless screen, and the
// world, sheets and list that actors are created against, torn down in the game's order.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "actors/actor.h"
#include "actors/actor_list.h"
#include "actors/explosion.h"
#include "actors/random.h"
#include "actors/world.h"
#include "kit/screen.h"
#include "kit/tile_sheet.h"
#include "map/map_writer.h"
#include "map/tile_map.h"

namespace actorstest {

// One character per cell, rows from the top: '.' no flags, '1' bit 0, '2' bit 1, '3' both.
using FlagRows = std::vector<std::string>;

// An open map of width x height cells.
inline FlagRows openRows(int width, int height) { return FlagRows(height, std::string(width, '.')); }

// Writes the map with blocks 0..3 carrying flags 0..3 and loads it.
inline bool loadFlagMap(Screen& screen, CTileMap& map, const FlagRows& rows) {
    CMapWriter writer;
    writer.resize(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    writer.addSolidGraphic(MapRgb{10, 20, 30});
    for (uint8_t flags = 0; flags < 4; ++flags) writer.addBlock(MapBlock{0, 0, 0, 0, flags});
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            writer.setBlock(static_cast<int>(x), static_cast<int>(y), rows[y][x] == '.' ? 0 : rows[y][x] - '0');
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("quazo_actors_") + std::to_string(getpid()) + "_" +
                       (info ? info->name() : "map") + ".fmp";
    for (char& c : name)
        if (c == '/') c = '_';
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    if (!writer.writeFile(path)) return false;
    const int result = map.load(screen, path.c_str(), 0, 0, 640, 480);
    std::remove(path.c_str());
    return result == 0;
}

// Members are destroyed in reverse order: the list first, so no actor outlives the sheets and the
// map it points to, as in the game.
struct ActorWorld {
    explicit ActorWorld(const FlagRows& rows) {
        screen.openWindowed(nullptr, 640, 480);
        loaded = loadFlagMap(screen, map, rows);
        // Names that no file answers: sheets without an image, as the game gets on a missing file.
        heroSheet = std::make_unique<TileSheet>(screen, "NoSuchHero.BMP", 48, 48, 40);
        bulletSheet = std::make_unique<TileSheet>(screen, "NoSuchBullet.BMP", 16, 16, 40);
        explosionSheet = std::make_unique<TileSheet>(screen, "NoSuchExplosion.BMP", 32, 32, 5);
        world.setSheet(HeroSheet, heroSheet.get());
        world.setSheet(BulletSheet, bulletSheet.get());
        world.setSheet(ExplosionSheet, explosionSheet.get());
        world.setRandom(&random);
        list = std::make_unique<CActorList>();
        world.setActorList(list.get());
        world.setMap(&map);
    }

    Screen screen;
    CTileMap map;
    bool loaded = false;
    std::unique_ptr<TileSheet> heroSheet;
    std::unique_ptr<TileSheet> bulletSheet;
    std::unique_ptr<TileSheet> explosionSheet;
    Random random;
    CWorld world;
    std::unique_ptr<CActorList> list;
};

// An actor of no kind of its own, made with world.spawn<CProbe>(id, log): its destructor reports to
// a log, and its update does nothing.
class CProbe : public CActor {
public:
    CProbe(CWorld& world, int id, std::vector<int>* log = nullptr) : CActor(world, HeroSheet), id(id), log(log) {}
    ~CProbe() override {
        if (log) log->push_back(id);
    }
    void update() override {}

    int id;
    std::vector<int>* log;
};

// The sweep one by one, as the game's was before it noted the dead during the updates: the actors
// present at its start update, then the dead among them go, last first, each dead bullet leaving its
// explosion. tests/game/sweep_test.cpp holds the game's own sweep to it.
inline void sweep(CWorld& world, CActorList& list) {
    const int n = list.count();
    for (int i = 0; i < n; ++i) list.get(i)->update();
    for (int i = n - 1; i >= 0; --i) {
        if (!list.get(i)->isDead()) continue;
        if (list.get(i)->kind == KindBullet) placeExplosion(world, *list.get(i));
        list.removeAt(i);
    }
}

// An independent copy of the generator's rule, to state expected draws without the class under test.
struct ReferenceDraws {
    explicit ReferenceDraws(uint32_t seed) : state(seed) {}
    int32_t next() {
        state = state * 214013u + 2531011u;
        return static_cast<int32_t>((state >> 16) & 0x7FFF);
    }
    uint32_t state;
};

}  // namespace actorstest
