// app/builtin_resources.h -- the built-in resources made by quazo-datagen; every entry point links them.
#pragma once

// Registers "SPLASH" (the title picture) and "APPICON" (the icon) with kit::registerResource, so
// they are found before any file of that name. Programs call it once at start.
void registerBuiltinResources();
