// tools/datagen/builtin_resources.h -- the program's built-in resources, made by quazo-datagen.
#pragma once

// Registers "SPLASH" (the title picture) and "APPICON" (the icon) with kit::registerResource, so
// they are found before any file of that name. Programs call it once at start.
void registerBuiltinResources();
