// tools/datagen/tiles.h -- painters of the level's 16 x 16 cells, each one seamless with its kin.
#pragma once

#include "tools/datagen/image.h"

namespace datagen {

// Sides that continue into a neighbour of the same kind: north, east, south, west.
enum Side : int { North = 1, East = 2, South = 4, West = 8 };

Image grassTile(int variant);                 // 0..3 plain, 4..7 with flowers of four colours
Image dirtTile(int joined, int variant);      // path; `joined` = sides that go on as path
Image pavingTile(int joined);                 // courtyard flagstones
// Four frames of ripples; shore on open sides, and rounded into the corners named by notches
// (1 north-east, 2 south-east, 4 south-west, 8 north-west) where the diagonal neighbour is land.
Image waterTile(int joined, int frame, int notches = 0);
Image wallTopTile(int joined);                // walkway on top of a wall
Image wallFaceTile(int joined, int variant, bool lower);  // a wall's south face, two cells tall;
                                                         // joined uses East and West
Image roofTile(int joined, int slope);        // clay roof: 0 north slope, 1 along the ridge, 2 south
Image doorTile(int part);                     // the keep's door, 0 upper and 1 lower cell
Image bridgeTile(int joined);                 // planks running east-west, rails on open sides
Image rubbleTile(int variant);                // broken stones on grass
Image torchTile(int joined, int frame);       // a wall face with a torch, three flame frames
Image gateTile(int column, int frame);        // portcullis of a three-cell gate, rising over four frames
Image campfireTile(int frame);                // a camp fire, four frames of flame
Image poleTile(int frame);                    // a flag pole's foot; the banner is a foreground tile
Image bannerTile(int part, int frame);        // 0 pole top, 1 the tail east of it, 2 the pole; 3 frames

}  // namespace datagen
