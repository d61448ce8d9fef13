// measure.mjs -- the web build's measurements, as ratios to what this machine does natively in the
// same run: the frame of the 1000-wanderer game in Chromium (median of 2000: update, draw, present)
// against quazo-replay's, and the mean of each of those parts; the download of the program; the time
// from the click to the first frame.
// Only the download has a limit here; times are reported, never tested.
import { execFileSync } from 'node:child_process';
import { readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';

import { launchBrowser, startServer, openGame, distDir } from './harness.mjs';

const Frames = 2000;
const DownloadLimit = 1000000;  // bytes of quazo.wasm + quazo.js, before data and SoundFont
// Rounds of both, one after the other, and the best of each: a machine shared with other work slows
// one run or another, never speeds one up.
const Rounds = 3;
// Chromium first runs WebAssembly from its baseline compiler and swaps in the optimised code a little
// later, in the background; the frames before that are not the game's steady pace.
const WarmUpFrames = 500;
const SettleMs = 2000;

const replay = process.env.QUAZO_REPLAY;

// The native frame: a replay of Frames + 1 frames less one of a single frame (start-up and the end),
// per frame.
function nativeFrameMs() {
  const time = (frames) => {
    const start = process.hrtime.bigint();
    execFileSync(replay, ['--frames', String(frames), '--wanderers', '1000']);
    return Number(process.hrtime.bigint() - start) / 1e6;
  };
  return (time(Frames + 1) - time(1)) / Frames;
}

async function browserRun(browser, server, query, bench) {
  const { page, phase } = await openGame(browser, server.url + query);
  try {
    if (phase !== 'running') throw new Error('the game did not start: ' + await page.evaluate(() => window.quazoPage.failure));
    await page.waitForFunction(() => window.quazoPage.firstFrameMs !== undefined, { timeout: 10000 });
    const firstFrameMs = await page.evaluate(() => window.quazoPage.firstFrameMs);
    if (!bench) return { firstFrameMs };
    await new Promise((resolve) => setTimeout(resolve, SettleMs));
    await page.evaluate((warmUp) => window.quazoPage.game._quazo_bench(warmUp), WarmUpFrames);
    let median = Infinity;
    let mean = Infinity;
    const parts = [Infinity, Infinity, Infinity];
    for (let round = 0; round < Rounds; ++round) {
      const run = await page.evaluate((n) => {
        const game = window.quazoPage.game;
        const frame = { median: game._quazo_bench(n), mean: game._quazo_bench_mean() };
        game._quazo_bench_parts(n);
        return { ...frame, parts: [0, 1, 2].map((part) => game._quazo_bench_part_mean(part)) };
      }, Frames);
      median = Math.min(median, run.median);
      mean = Math.min(mean, run.mean);
      run.parts.forEach((ms, part) => { parts[part] = Math.min(parts[part], ms); });
      if (replay) native = Math.min(native, nativeFrameMs());
    }
    return { firstFrameMs, median, mean, parts };
  } finally {
    await page.close();
  }
}

// The shipped program's download, not the tests' (which carries the probes). The build names them
// after their content: quazo.<hash>.wasm and quazo.<hash>.js.
const shippedDir = process.env.QUAZO_WEB_SHIPPED_DIST || distDir;
const program = readdirSync(shippedDir).filter((name) => /^quazo\.[0-9a-f]{12}\.(js|wasm)$/.test(name));
if (program.length !== 2) throw new Error(`expected one quazo.js and one quazo.wasm in ${shippedDir}, found ${program.join(', ')}`);
const download = program.reduce((sum, name) => sum + statSync(join(shippedDir, name)).size, 0);
console.log(`download: quazo.wasm + quazo.js = ${download} bytes (limit ${DownloadLimit})`);

let native = Infinity;
const server = await startServer();
const browser = await launchBrowser();
let crowd;
let standard;
try {
  standard = await browserRun(browser, server, '', false);
  crowd = await browserRun(browser, server, '?crowd', true);
} finally {
  await browser.close();
  server.stop();
}
console.log(`click to first frame: ${standard.firstFrameMs.toFixed(1)} ms (50 wanderers), ` +
            `${crowd.firstFrameMs.toFixed(1)} ms (1000 wanderers)`);
const [update, draw, present] = crowd.parts.map((ms) => ms.toFixed(3));
console.log(`Chromium frame's parts (means, best of ${Rounds}): update ${update} ms, draw ${draw} ms, present ${present} ms`);
if (replay) {
  console.log(`frame of the 1000-wanderer game: Chromium median ${crowd.median.toFixed(3)} ms ` +
              `(mean ${crowd.mean.toFixed(3)} ms) over ${Frames}, native replay ${native.toFixed(3)} ms; best of ${Rounds}`);
  console.log(`ratio Chromium / native: ${(crowd.median / native).toFixed(2)} (median), ` +
              `${(crowd.mean / native).toFixed(2)} (mean); aim at most 1.5`);
  // The native present hands its buffer over; the canvas takes a copy of every frame, which alone
  // may use up what the aim leaves over the native frame.
  console.log(`the present alone (the canvas's copy of the frame): ${(crowd.parts[2] / native).toFixed(2)} ` +
              'of the native frame');
} else {
  console.log(`frame of the 1000-wanderer game: Chromium median ${crowd.median.toFixed(3)} ms; ` +
              'no native replay named (QUAZO_REPLAY), so no ratio');
}
if (download > DownloadLimit) {
  console.error(`the download is over its limit: ${download} > ${DownloadLimit}`);
  process.exit(1);
}
