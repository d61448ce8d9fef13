// harness.mjs -- what the browser tests and the measurements share: the system's Chromium driven by
// puppeteer-core, a server of the page's own on a free port, and the game started by a click.
// Everything started here is given back by its process id; profiles live in fresh mkdtemp folders.
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, existsSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
export const sourceRoot = resolve(here, '..', '..');

// The build passes these; by hand, the web preset's folders are the default.
export const distDir = process.env.QUAZO_WEB_DIST || join(sourceRoot, 'build', 'web', 'dist');
const nodeModules = process.env.QUAZO_WEB_NODE_MODULES || join(sourceRoot, 'build', 'web', 'npm', 'node_modules');
const puppeteer = createRequire(join(nodeModules, 'noop.js'))('puppeteer-core');

// Chromium as the setting names it, else the one on PATH: a user's browser may live elsewhere.
export function chromiumPath() {
  if (process.env.QUAZO_CHROMIUM) return process.env.QUAZO_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('which', [name], { encoding: 'utf8' }).trim();
    } catch (e) {
      // not this one
    }
  }
  throw new Error('no Chromium found: install Debian\'s chromium or set QUAZO_CHROMIUM');
}

export async function launchBrowser() {
  const profile = mkdtempSync(join(tmpdir(), 'quazo-chromium-'));
  const args = [
    '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--mute-audio',
    // The page's own click starts the sound; this only keeps headless runs alike.
    '--autoplay-policy=no-user-gesture-required',
  ];
  // Chromium refuses to start as root with its sandbox; users are not root and keep it.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: chromiumPath(), headless: true, userDataDir: profile, args,
    defaultViewport: { width: 800, height: 900 },
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// The page's server on a port the system picks; `missing` names files it answers 404 for. `requests`
// gathers what it answered ('GET /index.html 200'), for the tests that count what the page fetched.
export async function startServer({ root = distDir, missing = [] } = {}) {
  if (!existsSync(join(root, 'index.html'))) throw new Error(`no page in ${root}: build the web preset first`);
  const args = [join(sourceRoot, 'app', 'web', 'serve.mjs'), '--root', root, '--port', '0', '--log'];
  for (const name of missing) args.push('--missing', name);
  const child = spawn(process.execPath, args, { stdio: ['ignore', 'pipe', 'inherit'] });
  const requests = [];
  const url = await new Promise((resolveUrl, reject) => {
    let text = '';
    let address = null;
    child.stdout.on('data', (chunk) => {
      text += chunk;
      const lines = text.split('\n');
      text = lines.pop();
      for (const line of lines) {
        if (address === null) resolveUrl(address = line.trim());
        else requests.push(line.trim());
      }
    });
    child.on('exit', (code) => reject(new Error(`the server ended with ${code}`)));
  });
  const exited = new Promise((resolveExit) => child.on('exit', resolveExit));
  return {
    url, requests,
    stop: () => {
      child.kill('SIGTERM');
      return exited;
    },
  };
}

export async function waitForPhase(page, phases, timeout = 30000) {
  const wanted = [].concat(phases);
  await page.waitForFunction((list) => window.quazoPage && list.includes(window.quazoPage.phase),
    { timeout, polling: 50 }, wanted);
  return page.evaluate(() => window.quazoPage.phase);
}

// Loads the page, waits for the title picture, and clicks to play; beforeClick(page) runs just
// before the click. Answers the page's phase after the start ('running' or 'failed').
export async function openGame(browser, url, { holdAt = 0, beforeClick } = {}) {
  const page = await browser.newPage();
  page.on('pageerror', (error) => console.error('page error:', error.message));
  await page.goto(url);
  await waitForPhase(page, ['waiting', 'failed']);
  if (holdAt) await page.evaluate((frame) => window.quazoPage.game._quazo_hold_at(frame), holdAt);
  if (beforeClick) await beforeClick(page);
  await page.click('#canvas');
  const phase = await waitForPhase(page, ['running', 'failed']);
  return { page, phase };
}

export const frames = (page) => page.evaluate(() => window.quazoPage.game._quazo_frames());

// The canvas's pixels as RGB bytes, read from its backing store (640 x 480 whatever the CSS size).
export async function canvasRgb(page) {
  const base64 = await page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const rgb = new Uint8Array((data.length / 4) * 3);
    for (let i = 0, o = 0; i < data.length; i += 4) {
      rgb[o++] = data[i];
      rgb[o++] = data[i + 1];
      rgb[o++] = data[i + 2];
    }
    let text = '';
    for (let i = 0; i < rgb.length; i += 0x8000) text += String.fromCharCode.apply(null, rgb.subarray(i, i + 0x8000));
    return btoa(text);
  });
  return Buffer.from(base64, 'base64');
}
