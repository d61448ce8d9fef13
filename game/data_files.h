// game/data_files.h -- the names of the data files the game opens beside the program. The data
// generator writes them, the installers copy them and the tests make their own under these names.
#pragma once

constexpr const char* HeroSheetFile = "Hero.BMP";
constexpr const char* BulletSheetFile = "Bullet.BMP";
constexpr const char* ExplosionSheetFile = "Explosio.BMP";
constexpr const char* MapFile = "Map.fmp";
constexpr const char* MusicFile = "Music.Mid";
constexpr const char* FireSoundFile = "BLASTER.WAV";

// All six, in the order above.
constexpr const char* DataFiles[] = {HeroSheetFile, BulletSheetFile, ExplosionSheetFile,
                                     MapFile,       MusicFile,       FireSoundFile};
