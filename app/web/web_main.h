// app/web/web_main.h -- the browser game's body, shared by its main and the page's probes.
#pragma once

// Starts the game with `wanderers` wanderers on the data files the page has put in /data, and hands
// the frames to requestAnimationFrame. Returns at once; the page hears "started", or "failed" with
// the step that stopped the start-up chain.
void runWebGame(int wanderers);

// Game frames run since the start.
int webFramesRun();
// From now on no frame runs once `frame` frames have run (0: no limit); tests hold the game there.
void holdWebGameAt(int frame);

// Alt+Enter and the page's button: the shell's display switch, after which the pace counts afresh.
void switchDisplayModeAndPace();
