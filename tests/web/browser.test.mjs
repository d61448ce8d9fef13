// browser.test.mjs -- the page in the system's headless Chromium: the click starts the game, the
// canvas equals quazo-replay's picture of the same frame, the keys (which do not scroll the page) and a pad,
// the copy routine against the plain one, the sound and the tune, the display switch, a missing data
// file, Esc, the pace and a hidden tab (the game and its sound). The touch screen's page is
// touch.test.mjs.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { launchBrowser, startServer, openGame, frames, canvasRgb, waitForPhase } from './harness.mjs';
import { readReplayPng } from './png.mjs';

const replay = process.env.QUAZO_REPLAY;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

let browser;
let server;
before(async () => {
  browser = await launchBrowser();
  server = await startServer();
});
after(async () => {
  await browser?.close();
  server?.stop();
});

// A page with the game running; closed after the case.
async function playing(t, options) {
  const { page, phase } = await openGame(browser, server.url, options);
  t.after(() => page.close());
  assert.equal(phase, 'running', await page.evaluate(() => window.quazoPage.failure || ''));
  return page;
}

const game = (page, call, ...args) => page.evaluate((name, list) => window.quazoPage.game[name](...list), call, args);

async function waitForFrames(page, count, timeout = 20000) {
  await page.waitForFunction((n) => window.quazoPage.game._quazo_frames() >= n, { timeout, polling: 20 }, count);
}

test('the canvas at a known frame equals the replay\'s picture of it', { skip: !replay && 'QUAZO_REPLAY not set' },
  async (t) => {
    const frame = 150;
    const page = await playing(t, { holdAt: frame });
    await waitForFrames(page, frame);
    await sleep(100);
    assert.equal(await frames(page), frame, 'the game holds at the frame asked for');
    const canvas = await canvasRgb(page);

    const folder = mkdtempSync(join(tmpdir(), 'quazo-web-replay-'));
    t.after(() => rmSync(folder, { recursive: true, force: true }));
    execFileSync(replay, ['--frames', String(frame), '--shot', join(folder, 'frame.png')]);
    const expected = readReplayPng(join(folder, 'frame.png'));
    assert.equal(expected.width * expected.height * 3, canvas.length);
    const differing = canvas.findIndex((byte, i) => byte !== expected.rgb[i]);
    assert.equal(differing, -1, `first differing byte at ${differing}`);
  });

test('the copy routine is WebAssembly SIMD and agrees with the plain copy', async (t) => {
  const page = await playing(t);
  assert.equal(await game(page, '_quazo_copy_path_mismatches'), 0, '-1 is another path than wasm-simd');
});

// A standard pad as the Gamepad API shows it, its d-pad right (button 15) held or not. The page asks
// for pads only once one has shown itself: announced (gamepadconnected) while the game runs, or
// already known to the page when the game starts (an earlier game saw it), which is not announced
// again.
function showPad(page, { announce }) {
  return page.evaluate((announced) => {
    const buttons = Array.from({ length: 17 }, () => ({ pressed: false, value: 0 }));
    const pad = { id: 'test pad', index: 0, connected: true, mapping: 'standard', timestamp: 0, axes: [0, 0, 0, 0], buttons };
    window.testPad = pad;
    navigator.getGamepads = () => [pad, null, null, null];
    if (announced) {
      const event = new Event('gamepadconnected');
      Object.defineProperty(event, 'gamepad', { value: pad });
      window.dispatchEvent(event);
    }
  }, announce);
}
const holdPadRight = (page, held) => page.evaluate((on) => { window.testPad.buttons[15] = { pressed: on, value: on ? 1 : 0 }; }, held);

// The view follows the hero 4 pixels a frame once it nears the edge: keypad 2 to the south, the
// right arrow (mapped onto keypad 6) and a pad's d-pad to the east.
const steerings = [
  { name: 'Numpad2', axis: 'y', hold: (page) => page.keyboard.down('Numpad2'), release: (page) => page.keyboard.up('Numpad2') },
  { name: 'ArrowRight', axis: 'x', hold: (page) => page.keyboard.down('ArrowRight'), release: (page) => page.keyboard.up('ArrowRight') },
  { name: 'a pad announced while the game runs, its d-pad right,', axis: 'x',
    hold: async (page) => { await showPad(page, { announce: true }); await holdPadRight(page, true); },
    release: (page) => holdPadRight(page, false) },
  { name: 'a pad the page knew before the game, its d-pad right,', axis: 'x',
    beforeClick: (page) => showPad(page, { announce: false }),
    hold: (page) => holdPadRight(page, true), release: (page) => holdPadRight(page, false) },
];
for (const { name, axis, hold, release, beforeClick } of steerings) {
  test(`${name} moves the view at the hero's speed`, async (t) => {
    const page = await playing(t, { beforeClick });
    const view = () => page.evaluate((a) => ({
      frame: window.quazoPage.game._quazo_frames(),
      at: a === 'x' ? window.quazoPage.game._quazo_camera_x() : window.quazoPage.game._quazo_camera_y(),
    }), axis);
    await hold(page);
    await page.waitForFunction((a) => (a === 'x' ? window.quazoPage.game._quazo_camera_x()
      : window.quazoPage.game._quazo_camera_y()) > 0, { timeout: 10000, polling: 10 }, axis);
    const from = await view();
    await sleep(150);
    const to = await view();
    await release(page);
    assert.ok(to.frame > from.frame, 'frames ran');
    assert.equal((to.at - from.at) / (to.frame - from.frame), 4);
  });
}

test('keys the game uses do not scroll the page', async (t) => {
  const page = await playing(t);
  await page.evaluate(() => { document.body.style.height = '5000px'; });
  for (const key of ['ArrowDown', 'PageDown', 'Space', 'Numpad2', 'End']) await page.keyboard.press(key);
  await sleep(300);  // scrolling is smooth: give it time to show
  assert.equal(await page.evaluate(() => window.scrollY), 0);
});

test('Left Shift fires and a Web Audio voice starts', async (t) => {
  const page = await playing(t);
  await waitForFrames(page, 10);
  const voices = () => page.evaluate(() => window.quazoPage.game.quazoAudio.voicesStarted);
  assert.equal(await voices(), 0);
  await page.keyboard.down('ShiftLeft');
  await page.waitForFunction(() => window.quazoPage.game.quazoAudio.voicesStarted > 0, { timeout: 5000 });
  await page.keyboard.up('ShiftLeft');
});

test('the tune\'s synthesizer sounds', async (t) => {
  const page = await playing(t);
  // The synthesizer and its SoundFont come after the game has started.
  await page.waitForFunction(() => window.quazoPage.musicAnalyser, { timeout: 20000 });
  const loudest = await page.evaluate(async () => {
    const analyser = window.quazoPage.musicAnalyser;
    const samples = new Float32Array(analyser.fftSize);
    let peak = 0;
    for (let i = 0; i < 40 && peak < 0.01; ++i) {
      await new Promise((resolve) => setTimeout(resolve, 100));
      analyser.getFloatTimeDomainData(samples);
      for (const s of samples) peak = Math.max(peak, Math.abs(s));
    }
    return peak;
  });
  assert.ok(loudest >= 0.01, `the loudest sample was ${loudest}`);
});

test('Alt+Enter enters and leaves full screen and the game goes on', async (t) => {
  const page = await playing(t);
  const state = () => page.evaluate(() => ({
    fullScreen: document.fullscreenElement === document.getElementById('canvas'),
    game: window.quazoPage.game._quazo_full_screen(),
  }));
  for (const wanted of [true, false]) {
    await page.keyboard.down('AltLeft');
    await page.keyboard.press('Enter');
    await page.keyboard.up('AltLeft');
    await page.waitForFunction((w) => (document.fullscreenElement !== null) === w, { timeout: 5000 }, wanted);
    assert.deepEqual(await state(), { fullScreen: wanted, game: wanted ? 1 : 0 });
    const before = await frames(page);
    await waitForFrames(page, before + 30);
  }
});

test('a missing Map.fmp shows the step that failed', async (t) => {
  const lacking = await startServer({ missing: ['Map.fmp'] });
  t.after(() => lacking.stop());
  const { page, phase } = await openGame(browser, lacking.url);
  t.after(() => page.close());
  assert.equal(phase, 'failed');
  const text = await page.$eval('#message', (m) => m.textContent);
  assert.match(text, /the start-up step 'map \(Map\.fmp\)' failed/);
  assert.match(text, /missing on the server: Map\.fmp/);
});

test('Esc ends the game and the page offers to play again', async (t) => {
  const page = await playing(t);
  await waitForFrames(page, 5);
  await page.keyboard.press('Escape');
  await waitForPhase(page, 'ended');
  const stopped = await frames(page);
  await sleep(200);
  assert.equal(await frames(page), stopped, 'no frame after the end');
  assert.match(await page.$eval('#message', (m) => m.textContent), /ended/);
  await page.click('#again');
  await waitForPhase(page, 'running');
  await waitForFrames(page, 5);
});

test('the game runs at 60 frames a second', async (t) => {
  const page = await playing(t);
  await waitForFrames(page, 10);
  const sample = () => page.evaluate(() => ({ frame: window.quazoPage.game._quazo_frames(), at: performance.now() }));
  const from = await sample();
  await sleep(3000);
  const to = await sample();
  const rate = ((to.frame - from.frame) * 1000) / (to.at - from.at);
  assert.ok(Math.abs(rate - 60) < 3, `${rate.toFixed(1)} frames a second`);
});

// The tab hidden or shown, as the browser does when it goes to the background and back; with
// `event` false the page is not told, as a game that starts after the tab went is not.
const setHidden = (page, hidden, event = true) => page.evaluate((h, e) => {
  Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
  if (e) document.dispatchEvent(new Event('visibilitychange'));
}, hidden, event);
const audioState = (page) => page.evaluate(() => window.quazoPage.audioContext.state);

test('a hidden tab pauses the game and its sound, and both resume without a burst', async (t) => {
  const page = await playing(t);
  await waitForFrames(page, 10);
  const audio = () => page.evaluate(() => ({
    state: window.quazoPage.audioContext.state, time: window.quazoPage.audioContext.currentTime,
  }));
  await setHidden(page, true);
  const paused = await frames(page);
  // The tune and the shots stop with the game: the audio context is suspended and its clock stands.
  await page.waitForFunction(() => window.quazoPage.audioContext.state === 'suspended', { timeout: 5000 });
  const silent = await audio();
  await sleep(1000);
  assert.equal(await frames(page), paused, 'no frame while hidden');
  assert.deepEqual(await audio(), silent, 'no sound while hidden');
  await setHidden(page, false);
  await sleep(500);
  const resumed = (await frames(page)) - paused;
  assert.ok(resumed > 15 && resumed < 45, `${resumed} frames in the half second after (60 would be a burst)`);
  const sounding = await audio();
  assert.equal(sounding.state, 'running');
  assert.ok(sounding.time > silent.time, 'the sound goes on from where it stood');
});

// The click starts the sound, and the game follows once the data files are in: a tab left in that
// while starts paused and silent (the tune played on in the background), and plays when shown.
test('a tab hidden between the click and the start starts paused and silent', async (t) => {
  const page = await browser.newPage();
  t.after(() => page.close());
  await page.goto(server.url);
  assert.equal(await waitForPhase(page, ['waiting', 'failed']), 'waiting');
  await setHidden(page, true, false);
  await page.click('#canvas');
  assert.equal(await waitForPhase(page, ['running', 'failed']), 'running');
  await page.waitForFunction(() => window.quazoPage.audioContext.state === 'suspended', { timeout: 5000 });
  await sleep(500);
  assert.equal(await frames(page), 0, 'no frame while hidden');
  assert.equal(await audioState(page), 'suspended', 'no sound while hidden');
  await setHidden(page, false);
  await waitForFrames(page, 10);
  assert.equal(await audioState(page), 'running');
});
