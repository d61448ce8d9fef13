// touch.test.mjs -- the page on a phone (390 x 844, portrait) and a tablet (1024 x 768, landscape) with
// touch alone, through the DevTools protocol's touch events: the controls' places and sizes, the pad
// walking the hero as the keypad does in quazo-replay, a second finger firing while the first stays
// on the pad, no scrolling or zooming, a whole game from the first tap to "Play again", and no
// controls where there is no touch screen.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { launchBrowser, startServer, openGame, waitForPhase } from './harness.mjs';

const replay = process.env.QUAZO_REPLAY;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const Devices = [
  { name: 'phone', width: 390, height: 844, deviceScaleFactor: 3 },
  { name: 'tablet', width: 1024, height: 768, deviceScaleFactor: 2 },
];

// The pad's eight directions: the keypad key each stands for, and where a thumb pushes (y down).
const Directions = [
  { key: 'kp8', x: 0, y: -1 }, { key: 'kp9', x: 1, y: -1 }, { key: 'kp6', x: 1, y: 0 },
  { key: 'kp3', x: 1, y: 1 }, { key: 'kp2', x: 0, y: 1 }, { key: 'kp1', x: -1, y: 1 },
  { key: 'kp4', x: -1, y: 0 }, { key: 'kp7', x: -1, y: -1 },
];
// Frames the pad is held for each direction: enough for the view to follow the hero to the east
// and the south.
const WalkFrames = 100;

let browser;
let server;
let scratch;
before(async () => {
  browser = await launchBrowser();
  server = await startServer();
  scratch = mkdtempSync(join(tmpdir(), 'quazo-web-touch-'));
});
after(async () => {
  await browser?.close();
  server?.stop();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

const game = (page, call) => page.evaluate((name) => window.quazoPage.game[name](), call);
const rectOf = (page, selector) => page.$eval(selector, (e) => e.getBoundingClientRect().toJSON());

// Fingers on the touch screen through the DevTools protocol. `set` names every finger that is down
// after it, with where it is: the fingers left out are lifted (Chromium's touchEnd takes them), the
// new ones put down and the others moved.
async function touchScreen(page) {
  const session = await page.createCDPSession();
  let down = new Map();
  const send = (type, points) => session.send('Input.dispatchTouchEvent', {
    type, touchPoints: points.map(({ id, x, y }) => ({ id, x, y, radiusX: 6, radiusY: 6, force: 1 })),
  });
  return {
    async set(points) {
      const ids = new Set(points.map((p) => p.id));
      const lifted = [...down.values()].filter((p) => !ids.has(p.id));
      if (lifted.length) await send('touchEnd', lifted);
      if (points.length) await send(points.some((p) => !down.has(p.id)) ? 'touchStart' : 'touchMove', points);
      down = new Map(points.map((p) => [p.id, p]));
    },
    async tap(x, y) {
      await this.set([{ id: 0, x, y }]);
      await this.set([]);
    },
  };
}

// A page on the device, with touch and nothing else, at the title picture.
async function openOnDevice(t, device) {
  const page = await browser.newPage();
  t.after(() => page.close());
  page.on('pageerror', (error) => console.error('page error:', error.message));
  await page.setViewport({ ...device, isMobile: true, hasTouch: true });
  await page.goto(server.url);
  assert.equal(await waitForPhase(page, ['waiting', 'failed']), 'waiting');
  return { page, touch: await touchScreen(page) };
}

// Taps the title picture and waits for the game.
async function tapToPlay(page, touch) {
  const stage = await rectOf(page, '#stage');
  await touch.tap(stage.x + stage.width / 2, stage.y + stage.height / 3);
  assert.equal(await waitForPhase(page, ['running', 'failed']), 'running');
}

async function playingOnDevice(t, device) {
  const { page, touch } = await openOnDevice(t, device);
  await tapToPlay(page, touch);
  const pad = await rectOf(page, '#quazo-pad');
  const fire = await rectOf(page, '#quazo-fire');
  // Where a thumb pushes the pad toward (x, y), two thirds of the way from the middle to the rim,
  // and the fire button's middle.
  const padAt = (x, y, id = 0) => {
    const length = Math.hypot(x, y) || 1;
    const reach = (pad.width / 2) * 0.66;
    return { id, x: pad.x + pad.width / 2 + (reach * x) / length, y: pad.y + pad.height / 2 + (reach * y) / length };
  };
  const fireAt = (id) => ({ id, x: fire.x + fire.width / 2, y: fire.y + fire.height / 2 });
  return { page, touch, padAt, fireAt };
}

// The hero and the view after each frame of a replay with `key` held from frame 2 on: frame 1 is the
// game as it stands before the first finger.
function replayStates(key, frames) {
  const keys = join(scratch, `${key}.keys`);
  const trace = join(scratch, `${key}.jsonl`);
  writeFileSync(keys, `2 ${frames} ${key}\n`);
  execFileSync(replay, ['--frames', String(frames), '--keys', keys, '--trace', trace]);
  return readFileSync(trace, 'utf8').trim().split('\n').map((line) => {
    const row = JSON.parse(line);
    const hero = row.actors[0];
    return { frame: row.frame, state: [hero[1], hero[2], row.camera[0], row.camera[1]].join(',') };
  });
}

// The hero and the view after every frame the page shows until `frames` more have run.
function sampleStates(page, frames) {
  return page.evaluate((count) => new Promise((resolve) => {
    const g = window.quazoPage.game;
    const until = g._quazo_frames() + count;
    const samples = [];
    const sample = () => {
      samples.push({ frame: g._quazo_frames(),
        state: [g._quazo_hero_x(), g._quazo_hero_y(), g._quazo_camera_x(), g._quazo_camera_y()].join(',') });
      if (samples[samples.length - 1].frame >= until) resolve(samples);
      else requestAnimationFrame(sample);
    };
    sample();
  }), frames);
}

for (const device of Devices) {
  test(`${device.name}: the canvas keeps its aspect and the controls are thumb-sized, ` +
       (device.width > device.height ? 'over or beside it' : 'below it'), async (t) => {
    const { page } = await openOnDevice(t, device);
    const stage = await rectOf(page, '#stage');
    const pad = await rectOf(page, '#quazo-pad');
    const fire = await rectOf(page, '#quazo-fire');
    const end = await rectOf(page, '#quazo-end');
    assert.ok(Math.abs(stage.width * 3 - stage.height * 4) < 4, `the canvas is ${stage.width} x ${stage.height}`);
    if (device.width > device.height) {
      assert.ok(stage.height === device.height || stage.width === device.width, 'the canvas fills the screen');
    } else {
      assert.equal(stage.width, device.width, 'the canvas spans the screen');
      assert.ok(pad.y >= stage.bottom && fire.y >= stage.bottom, 'the pad and the fire button are below the canvas');
    }
    for (const [name, box, least] of [['pad', pad, 120], ['fire', fire, 72], ['end', end, 48]]) {
      assert.ok(Math.min(box.width, box.height) >= least, `the ${name} is ${box.width} x ${box.height}`);
      assert.ok(box.x >= 0 && box.y >= 0 && box.right <= device.width && box.bottom <= device.height,
        `the ${name} is on the screen`);
    }
    assert.ok(pad.right < fire.x, 'the pad at the left thumb, fire at the right');
    assert.equal(await page.$eval('#message', (m) => m.textContent), 'Tap to play.');
  });

  test(`${device.name}: the pad walks the hero in eight directions as the keypad does in the replay`,
    { skip: !replay && 'QUAZO_REPLAY not set' }, async (t) => {
      for (const direction of Directions) {
        await t.test(direction.key, async (tt) => {
          const expected = replayStates(direction.key, WalkFrames + 30);
          const frameOf = new Map();
          for (const { frame, state } of expected) if (!frameOf.has(state)) frameOf.set(state, frame);
          const resting = [expected[0].state, expected[expected.length - 1].state];

          const { page, touch, padAt } = await playingOnDevice(tt, device);
          await touch.set([padAt(direction.x, direction.y)]);
          const samples = await sampleStates(page, WalkFrames);
          assert.equal(await page.$eval('#quazo-pad', (p) => p.dataset.held), direction.key.slice(2), 'the pad shows it');
          await touch.set([]);

          // Every picture the page showed is one the replay showed, and the walk is the replay's, frame
          // for frame, begun later.
          for (const { state } of samples) assert.ok(frameOf.has(state), `hero and view ${state} are not the replay's`);
          const walking = samples.filter(({ state }) => !resting.includes(state));
          assert.ok(walking.length > 0, 'the hero walked');
          const lags = new Set(walking.map(({ frame, state }) => frame - frameOf.get(state)));
          assert.equal(lags.size, 1, `the walk keeps pace with the replay's (lags ${[...lags]})`);
          const reached = frameOf.get(samples[samples.length - 1].state);
          const settled = frameOf.get(resting[1]);
          assert.ok(reached >= Math.min(settled, WalkFrames - 10), `the walk reached the replay's frame ${reached}`);
        });
      }
    });

  test(`${device.name}: a second finger fires while the first stays on the pad`, async (t) => {
    const { page, touch, padAt, fireAt } = await playingOnDevice(t, device);
    const heroX = () => game(page, '_quazo_hero_x');
    const voices = () => page.evaluate(() => window.quazoPage.game.quazoAudio.voicesStarted);
    const walksOn = async () => {
      const from = await heroX();
      await page.waitForFunction((x) => window.quazoPage.game._quazo_hero_x() >= x + 32, { timeout: 5000, polling: 10 }, from);
    };

    await touch.set([padAt(1, 0)]);
    await walksOn();
    // Fire held with a direction: as Space with an arrow, the hero walks on and fires nothing.
    const before = await voices();
    await touch.set([padAt(1, 0), fireAt(1)]);
    assert.equal(await page.$eval('#quazo-fire', (f) => f.classList.contains('held')), true);
    await walksOn();
    assert.equal(await voices(), before, 'no shot while the hero walks');
    // The first finger to the pad's middle: the hero stops on its cell and fires, and goes on firing.
    await touch.set([{ ...padAt(0, 0), id: 0 }, fireAt(1)]);
    await page.waitForFunction((n) => window.quazoPage.game.quazoAudio.voicesStarted >= n + 3, { timeout: 5000 }, before);
    const standing = await heroX();
    assert.equal(standing % 16, 0, 'the hero stands on a cell');
    // And walks again with the fire button still held.
    await touch.set([padAt(1, 0), fireAt(1)]);
    await walksOn();
    await touch.set([fireAt(1)]);
    assert.equal(await page.$eval('#quazo-pad', (p) => p.dataset.held), '5', 'the lifted finger steers no more');
    await touch.set([]);
    assert.equal(await page.$eval('#quazo-fire', (f) => f.classList.contains('held')), false);
  });

  test(`${device.name}: fingers neither scroll, zoom nor select the page`, async (t) => {
    const { page, touch, padAt } = await playingOnDevice(t, device);
    await page.evaluate(() => { document.body.style.height = '5000px'; });  // a page that could scroll
    const canvas = await rectOf(page, '#stage');
    const drag = async (from, to) => {
      for (let i = 0; i <= 10; ++i) {
        await touch.set([{ id: 0, x: from.x + ((to.x - from.x) * i) / 10, y: from.y + ((to.y - from.y) * i) / 10 }]);
        await sleep(16);
      }
      await touch.set([]);
    };
    // Up the pad and up the canvas, as a page is scrolled; then two fingers spread on the canvas.
    await drag(padAt(0, 1), padAt(0, -1));
    await drag({ x: canvas.x + canvas.width / 2, y: canvas.bottom - 10 }, { x: canvas.x + canvas.width / 2, y: canvas.y + 10 });
    const middle = { x: canvas.x + canvas.width / 2, y: canvas.y + canvas.height / 2 };
    for (let i = 0; i <= 10; ++i) {
      await touch.set([{ id: 0, x: middle.x - 10 - 8 * i, y: middle.y }, { id: 1, x: middle.x + 10 + 8 * i, y: middle.y }]);
      await sleep(16);
    }
    await touch.set([]);
    await sleep(300);  // scrolling and zooming are smooth: give them time to show
    assert.deepEqual(await page.evaluate(() => ({
      scroll: [window.scrollX, window.scrollY], scale: window.visualViewport.scale,
      selectable: getComputedStyle(document.body).userSelect, selected: String(window.getSelection()),
    })), { scroll: [0, 0], scale: 1, selectable: 'none', selected: '' });
  });
}

test('phone: a game played to its end and begun again with touch alone', async (t) => {
  const phone = Devices[0];
  const { page, touch, padAt, fireAt } = await playingOnDevice(t, phone);
  await touch.set([padAt(0, 1)]);
  await page.waitForFunction(() => window.quazoPage.game._quazo_camera_y() > 0, { timeout: 10000, polling: 20 });
  await touch.set([{ ...padAt(0, 0), id: 0 }, fireAt(1)]);
  await page.waitForFunction(() => window.quazoPage.game.quazoAudio.voicesStarted > 0, { timeout: 5000 });
  await touch.set([]);
  const end = await rectOf(page, '#quazo-end');
  await touch.tap(end.x + end.width / 2, end.y + end.height / 2);
  await waitForPhase(page, 'ended');
  assert.match(await page.$eval('#message', (m) => m.textContent), /ended/);
  const again = await rectOf(page, '#again');
  await touch.tap(again.x + again.width / 2, again.y + again.height / 2);
  if (await waitForPhase(page, ['waiting', 'running']) === 'waiting') await tapToPlay(page, touch);
  await page.waitForFunction(() => window.quazoPage.game._quazo_frames() > 10, { timeout: 10000 });
});

// The game that ends lets go of the page's events, so the fingers still down are never lifted for it.
test('phone: a thumb on the pad and one on Fire when End is tapped leave nothing lit', async (t) => {
  const { page, touch, padAt, fireAt } = await playingOnDevice(t, Devices[0]);
  const end = await rectOf(page, '#quazo-end');
  const onEnd = { id: 2, x: end.x + end.width / 2, y: end.y + end.height / 2 };
  await touch.set([padAt(1, 0), fireAt(1)]);
  assert.equal(await page.$eval('#quazo-pad', (p) => p.dataset.held), '6');
  await touch.set([padAt(1, 0), fireAt(1), onEnd]);
  await waitForPhase(page, 'ended');
  await touch.set([]);
  assert.deepEqual(await page.evaluate(() => ({
    pad: document.getElementById('quazo-pad').dataset.held,
    fire: document.getElementById('quazo-fire').classList.contains('held'),
  })), { pad: '5', fire: false });
});

test('without a touch screen there are no touch controls', async (t) => {
  const { page, phase } = await openGame(browser, server.url);
  t.after(() => page.close());
  assert.equal(phase, 'running');
  assert.deepEqual(await page.evaluate(() => ({
    touch: document.documentElement.classList.contains('touch'),
    controls: document.querySelectorAll('#quazo-touch, #quazo-pad, #quazo-fire, #quazo-end').length,
    canvas: [document.getElementById('canvas').clientWidth, document.getElementById('canvas').clientHeight],
  })), { touch: false, controls: 0, canvas: [640, 480] });
});
