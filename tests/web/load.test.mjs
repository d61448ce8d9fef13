// load.test.mjs -- how the page arrives: the cold start on a slow link (DevTools network emulation,
// a fresh profile), what a reload, "Play again" and a second visit fetch, the start with the network
// gone after one visit, a new build taking over (and the old one kept whole when the new one cannot
// be), the manifest and service worker that make it installable, and the one line a browser without
// what the game needs gets instead of the program.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { appendFileSync, cpSync, mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';

import { launchBrowser, startServer, waitForPhase, distDir, sourceRoot } from './harness.mjs';

// 1.6 Mbit/s down, 750 kbit/s up, 150 ms latency.
const SlowLink = { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8 };
const Limits = { titleMs: 2000, firstFrameMs: 3000, bytes: 1000000 };

// The program itself: what a browser that cannot run it must not fetch.
const isProgram = (line) => / \/quazo\.[0-9a-f]{12}\.(js|wasm) /.test(line);
const paths = (lines) => lines.map((line) => line.split(' ')[1]);

async function withBrowser(t) {
  const browser = await launchBrowser();
  t.after(() => browser.close());
  return browser;
}

async function withServer(t, options) {
  const server = await startServer(options);
  t.after(() => server.stop());
  return server;
}

// A visit that plays and waits until the service worker keeps everything for the next one.
async function firstVisit(browser, url) {
  const page = await browser.newPage();
  await page.goto(url);
  await waitForPhase(page, 'waiting');
  await page.click('#canvas');
  await waitForPhase(page, 'running');
  await page.waitForFunction(() => window.quazoPage.offlineReady, { timeout: 30000 });
  return page;
}

async function clickToPlay(page) {
  await waitForPhase(page, ['waiting', 'failed']);
  await page.click('#canvas');
  return waitForPhase(page, ['running', 'failed']);
}

test('a cold start on a slow link: the title, the first frame and its bytes within their limits', async (t) => {
  const browser = await withBrowser(t);
  // The page as it ships, without the tests' probes.
  const server = await withServer(t, { root: process.env.QUAZO_WEB_SHIPPED_DIST || distDir });
  const page = await browser.newPage();
  const network = await page.target().createCDPSession();
  await network.send('Network.enable');
  await network.send('Network.emulateNetworkConditions', SlowLink);
  // Bytes as they came over the wire (compressed, headers included), per request.
  const received = new Map();
  network.on('Network.dataReceived', (e) => received.set(e.requestId, (received.get(e.requestId) || 0) + e.encodedDataLength));
  network.on('Network.loadingFinished', (e) => received.set(e.requestId, Math.max(received.get(e.requestId) || 0, e.encodedDataLength)));
  const total = () => [...received.values()].reduce((a, b) => a + b, 0);

  await page.goto(server.url);
  await waitForPhase(page, 'waiting', 60000);
  const titleMs = await page.evaluate(() => window.quazoPage.titleMs);
  await page.click('#canvas');
  await page.waitForFunction(() => window.quazoPage.firstFrameMs !== undefined, { timeout: 60000, polling: 'raf' });
  const bytes = total();
  const requests = received.size;
  // The bar waited for the program and the data files, every byte of them, and now holds them all.
  const bar = await page.evaluate(() => {
    const files = window.quazoFiles;
    const sizes = [files.program.script, files.program.wasm, ...files.data].map((entry) => entry.size);
    const progress = document.getElementById('progress');
    return { max: progress.max, value: progress.value, expected: sizes.reduce((a, b) => a + b, 0) };
  });
  assert.deepEqual(bar, { max: bar.expected, value: bar.expected, expected: bar.expected });
  const firstFrameMs = await page.evaluate(() => window.quazoPage.firstFrameMs);
  // The tune is not waited for; when it begins is told, not tested.
  const tuneMs = await page.waitForFunction(() => window.quazoPage.game.quazoMusic?.plays > 0, { timeout: 90000 })
    .then(() => page.evaluate(() => performance.now() - window.quazoPage.clickedAt)).catch(() => NaN);

  const rows = [
    ['title picture after the address is opened', `${titleMs.toFixed(0)} ms`, `${Limits.titleMs} ms`],
    ['first game frame after the click', `${firstFrameMs.toFixed(0)} ms`, `${Limits.firstFrameMs} ms`],
    ['bytes before the first frame', `${bytes}`, `${Limits.bytes}`],
    ['requests before the first frame', `${requests}`, ''],
    ['tune begins after the click', `${Number.isNaN(tuneMs) ? 'not in 90 s' : `${tuneMs.toFixed(0)} ms`}`, ''],
    ['bytes in all, with the tune', `${total()}`, ''],
  ];
  const width = Math.max(...rows.map((row) => row[0].length));
  console.log(`cold start at 1.6 Mbit/s, 150 ms latency:\n${rows.map(([what, value, limit]) =>
    `  ${what.padEnd(width)}  ${value.padStart(11)}  ${limit && `limit ${limit}`}`).join('\n')}`);
  assert.ok(titleMs <= Limits.titleMs, `the title came after ${titleMs} ms`);
  assert.ok(firstFrameMs <= Limits.firstFrameMs, `the first frame came ${firstFrameMs} ms after the click`);
  assert.ok(bytes <= Limits.bytes, `${bytes} bytes before the first frame`);
});

test('a reload, "Play again" and a second visit fetch nothing but the page', async (t) => {
  const browser = await withBrowser(t);
  const server = await withServer(t);
  const page = await firstVisit(browser, server.url);
  // What the browser asks of the server now, besides the page, is a fault; the service worker's
  // script is asked for by the browser itself on a visit, to see whether a new build is out.
  const fetched = () => paths(server.requests.splice(0)).filter((path) => path !== '/quazo-sw.js');
  fetched();

  await page.reload();
  assert.equal(await clickToPlay(page), 'running');
  await page.waitForFunction(() => window.quazoPage.musicAnalyser, { timeout: 20000 });
  assert.deepEqual(fetched(), ['/'], 'the reload');

  await page.keyboard.press('Escape');
  await waitForPhase(page, 'ended');
  await page.click('#again');
  await waitForPhase(page, 'running');
  await page.waitForFunction(() => window.quazoPage.firstFrameMs !== undefined, { timeout: 10000 });
  assert.deepEqual(fetched(), [], '"Play again"');

  await page.close();
  const second = await browser.newPage();
  await second.goto(server.url);
  assert.equal(await clickToPlay(second), 'running');
  assert.deepEqual(fetched(), ['/'], 'the second visit');
});

test('after one visit the game starts with the network gone, tune and all', async (t) => {
  const browser = await withBrowser(t);
  const server = await startServer();
  const first = await firstVisit(browser, server.url);
  await first.close();
  await server.stop();

  const page = await browser.newPage();
  await page.emulateNetworkConditions({ offline: true, download: 0, upload: 0, latency: 0 });
  await page.goto(server.url);
  assert.equal(await clickToPlay(page), 'running', await page.evaluate(() => window.quazoPage.failure || ''));
  await page.waitForFunction(() => window.quazoPage.game._quazo_frames() > 30, { timeout: 10000 });
  await page.waitForFunction(() => window.quazoPage.game.quazoMusic?.plays > 0, { timeout: 20000 });
});

// A served copy of the build, and its files under their own names to build anew from: rebuild(change)
// lets change(stage) alter those files, then writes the new build over the served copy.
function servedBuild(t) {
  const folder = mkdtempSync(join(tmpdir(), 'quazo-web-build-'));
  t.after(() => rmSync(folder, { recursive: true, force: true }));
  const served = join(folder, 'dist');
  const stage = join(folder, 'stage');
  cpSync(distDir, served, { recursive: true });
  cpSync(process.env.QUAZO_WEB_STAGE || join(dirname(distDir), 'web-files'), stage, { recursive: true });
  const rebuild = (change) => {
    change(stage);
    execFileSync(process.execPath, [join(sourceRoot, 'app', 'web', 'make-dist.mjs'), stage,
      join(dirname(distDir), 'app', 'web', 'web-layout.json'), served]);
  };
  return { served, rebuild };
}

const pageScript = (page) => page.evaluate(() => document.querySelector('script[src^="quazo-page."]').getAttribute('src'));

test('a new build replaces the old files on the next visit', async (t) => {
  const build = servedBuild(t);
  const browser = await withBrowser(t);
  const server = await withServer(t, { root: build.served });
  const first = await firstVisit(browser, server.url);
  const oldCaches = await first.evaluate(() => caches.keys());
  await first.close();

  build.rebuild((stage) => appendFileSync(join(stage, 'quazo-page.js'), '// a new build\n'));
  const newPage = readdirSync(build.served).find((name) => /^quazo-page\.[0-9a-f]{12}\.js$/.test(name));

  const page = await browser.newPage();
  await page.goto(server.url);
  assert.equal(await clickToPlay(page), 'running');
  const kept = async () => {
    const names = await caches.keys();
    const cache = await caches.open(names[0]);
    return { names, urls: (await cache.keys()).map((request) => new URL(request.url).pathname) };
  };
  await page.waitForFunction(async (old) => {
    const names = await caches.keys();
    return names.length === 1 && !old.includes(names[0]);
  }, { timeout: 30000, polling: 200 }, oldCaches);
  const now = await page.evaluate(kept);
  assert.ok(now.urls.includes(`/${newPage}`), `the new page script is kept: ${now.urls.join(' ')}`);
  assert.equal(await pageScript(page), newPage);
});

test('a new build the service worker cannot keep whole leaves the old one whole for an offline start', async (t) => {
  const build = servedBuild(t);
  const browser = await withBrowser(t);
  const server = await startServer({ root: build.served });
  const first = await firstVisit(browser, server.url);
  const oldPage = await pageScript(first);
  await first.close();

  // The new build's SoundFont is not on the server: its service worker cannot keep every file and
  // never takes over, while the old one still answers for the visit.
  build.rebuild((stage) => {
    appendFileSync(join(stage, 'quazo-page.js'), '// a new build\n');
    appendFileSync(join(stage, 'TimGM6mb-Music.sf2'), 'a new build');
  });
  for (const name of readdirSync(build.served)) if (name.startsWith('TimGM6mb-Music.')) rmSync(join(build.served, name));
  const second = await browser.newPage();
  await second.goto(server.url);
  assert.notEqual(await pageScript(second), oldPage, 'the visit has the new page');
  const installed = await second.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    await registration.update().catch(() => {});
    const worker = registration.installing;
    if (!worker) return 'no new service worker';
    return new Promise((resolve) => worker.addEventListener('statechange', () => {
      if (worker.state === 'redundant' || worker.state === 'activated') resolve(worker.state);
    }));
  });
  assert.equal(installed, 'redundant');
  await second.close();
  await server.stop();

  // Offline, and without what the browser's own cache may still hold: the old build, page and files.
  const page = await browser.newPage();
  await (await page.target().createCDPSession()).send('Network.clearBrowserCache');
  await page.emulateNetworkConditions({ offline: true, download: 0, upload: 0, latency: 0 });
  await page.goto(server.url);
  assert.equal(await pageScript(page), oldPage, 'the page the old build kept');
  assert.equal(await clickToPlay(page), 'running', await page.evaluate(() => window.quazoPage.failure || ''));
  await page.waitForFunction(() => window.quazoPage.game.quazoMusic?.plays > 0, { timeout: 20000 });
});

test('the page is installable: a manifest with the game\'s icons and a service worker', async (t) => {
  const browser = await withBrowser(t);
  const server = await withServer(t);
  const page = await firstVisit(browser, server.url);
  const session = await page.target().createCDPSession();
  const manifest = await session.send('Page.getAppManifest');
  assert.deepEqual(manifest.errors, []);
  const icons = JSON.parse(manifest.data).icons.map((icon) => icon.sizes);
  assert.deepEqual(icons, ['32x32', '64x64', '128x128', '256x256']);
  const { installabilityErrors } = await session.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, []);
});

// What the browser lacks, as a script run before the page's own, and the line that must say so.
const lacking = [
  { lacks: 'WebAssembly', script: () => { delete window.WebAssembly; } },
  { lacks: 'WebAssembly SIMD', script: () => { WebAssembly.validate = () => false; } },
  { lacks: 'Web Audio', script: () => { delete window.AudioContext; delete window.webkitAudioContext; } },
];

for (const { lacks, script } of lacking) {
  test(`a browser without ${lacks} is told so in one line and fetches no program`, async (t) => {
    const browser = await withBrowser(t);
    const server = await withServer(t);
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(script);
    await page.goto(server.url);
    await waitForPhase(page, 'unsupported', 10000);
    const text = await page.$eval('#message', (m) => m.textContent);
    assert.match(text, new RegExp(`^This browser lacks ${lacks}, which the game needs: .*\\.$`));
    assert.ok(!text.includes('\n'));
    assert.equal(await page.$eval('#progress', (p) => p.hidden), true, 'no progress bar');
    await new Promise((resolve) => setTimeout(resolve, 300));
    assert.deepEqual(server.requests.filter(isProgram), []);
  });
}

test('a game ended and played again before the tune has come plays the tune', async (t) => {
  const browser = await withBrowser(t);
  const server = await withServer(t);
  const page = await browser.newPage();
  await page.emulateNetworkConditions({ download: SlowLink.downloadThroughput, upload: SlowLink.uploadThroughput,
    latency: SlowLink.latency });
  await page.goto(server.url);
  assert.equal(await clickToPlay(page), 'running');
  await page.keyboard.press('Escape');
  await waitForPhase(page, 'ended');
  await page.click('#again');
  await waitForPhase(page, 'running');
  assert.equal(await page.evaluate(() => window.quazoPage.musicAnalyser), undefined, 'the tune was not in yet');
  await page.waitForFunction(() => window.quazoPage.musicAnalyser, { timeout: 30000 });
  // The first game's "close all" must not stop what the second one's "play" started.
  await page.waitForFunction(() => window.quazoPage.game.quazoMusic.plays > 0, { timeout: 10000 });
  await new Promise((resolve) => setTimeout(resolve, 500));
  assert.equal(await page.evaluate(() => window.quazoPage.synth.isPlayerPlaying()), true);
});
