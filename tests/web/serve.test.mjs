// serve.test.mjs -- the page's server (app/web/serve.mjs) against what a browser, or anyone, may send:
// a table of requests and what each must answer, then the cases that need more than one request.
// After every case the server must still answer. It serves a folder made here, on a free port.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { chmodSync, copyFileSync, mkdirSync, mkdtempSync, readdirSync, rmSync, symlinkSync, truncateSync,
  unlinkSync, utimesSync, writeFileSync } from 'node:fs';
import { request as httpRequest, get as httpGet } from 'node:http';
import { createServer as createTcpServer } from 'node:net';
import { tmpdir } from 'node:os';
import { gzipSync } from 'node:zlib';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const sourceRoot = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// As root every file can be read; the server then runs as nobody, so that one mode 000 cannot. Its
// script and folder are copied where nobody may read them.
const asRoot = process.getuid?.() === 0;
const nobody = 65534;
const folder = mkdtempSync(join(tmpdir(), 'quazo-serve-'));
const root = join(folder, 'root');
const script = join(folder, 'serve.mjs');

function makeFolder() {
  chmodSync(folder, 0o755);
  copyFileSync(join(sourceRoot, 'app', 'web', 'serve.mjs'), script);
  mkdirSync(join(root, 'sub'), { recursive: true });
  mkdirSync(join(folder, 'outside'));
  writeFileSync(join(root, 'index.html'), '<!DOCTYPE html><title>page</title>\n');
  writeFileSync(join(root, 'quazo.0123456789ab.wasm'), Buffer.from([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]));
  writeFileSync(join(root, 'quazo.0123456789ab.wasm.gz'), gzipSync(Buffer.from([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0])));
  writeFileSync(join(root, 'sub', 'index.html'), 'sub\n');
  writeFileSync(join(root, 'secret.txt'), 'nobody may read this\n', { mode: 0o000 });
  writeFileSync(join(root, 'empty.txt'), '');
  writeFileSync(join(folder, 'outside', 'secret.txt'), 'outside the served folder\n');
  writeFileSync(join(folder, 'outside.txt'), 'outside the served folder\n');
  symlinkSync(join(folder, 'outside.txt'), join(root, 'link-out.txt'));
  symlinkSync(join(folder, 'outside'), join(root, 'folder-out'));
  symlinkSync('index.html', join(root, 'link-in.html'));
  symlinkSync('loop', join(root, 'loop'));
  execFileSync('mkfifo', [join(root, 'pipe')]);
  // Larger than what the sockets between the two ends hold, so an aborted download is cut mid-way.
  writeFileSync(join(root, 'big.bin'), '');
  truncateSync(join(root, 'big.bin'), 32 * 1024 * 1024);
  // A fixed time, for If-Modified-Since.
  utimesSync(join(root, 'index.html'), new Date('2026-01-02T03:04:05Z'), new Date('2026-01-02T03:04:05Z'));
}

function startServer(args = [], env = {}) {
  const child = spawn(process.execPath, [script, '--root', root, ...args], {
    stdio: ['ignore', 'pipe', 'pipe'], env: { ...process.env, ...env },
    ...(asRoot ? { uid: nobody, gid: nobody } : {}),
  });
  let stderr = '';
  child.stderr.on('data', (chunk) => { stderr += chunk; });
  const exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
  const url = new Promise((resolve) => {
    let text = '';
    child.stdout.on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) resolve(text.split('\n')[0].trim());
    });
    exited.then(() => resolve(null));
  });
  return { child, url, exited, stderr: () => stderr };
}

// One request as raw as a stranger may send it: the path goes out unchanged.
function send(base, { method = 'GET', path, headers = {} }) {
  return new Promise((resolve, reject) => {
    const { hostname, port } = new URL(base);
    const request = httpRequest({ hostname, port, method, path, headers }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers,
        body: Buffer.concat(chunks).toString() }));
    });
    request.setTimeout(5000, () => request.destroy(new Error(`no answer to ${method} ${path} in 5 s`)));
    request.on('error', reject);
    request.end();
  });
}

let server;
let base;
let tag;
before(async () => {
  makeFolder();
  server = startServer(['--port', '0']);
  base = await server.url;
  assert.ok(base, `the server did not start: ${server.stderr()}`);
  tag = (await send(base, { path: '/' })).headers.etag;
});
after(() => {
  server?.child.kill('SIGTERM');
  rmSync(folder, { recursive: true, force: true });
});

const Forever = 'public, max-age=31536000, immutable';

// A request (its headers from `sent`), the status it must get, and what else the answer must hold.
const requests = [
  { name: 'the page', path: '/', status: 200, body: /<title>page/, headers: { 'cache-control': 'no-cache' } },
  { name: 'the page by name, with its validators', path: '/index.html', status: 200,
    check: (r) => assert.ok(r.headers.etag && r.headers['last-modified']) },
  { name: 'a content-hashed file is kept for good', path: '/quazo.0123456789ab.wasm', status: 200,
    headers: { 'cache-control': Forever, 'content-type': 'application/wasm' } },
  { name: 'the gzipped copy to a browser that takes gzip', path: '/quazo.0123456789ab.wasm',
    sent: () => ({ 'accept-encoding': 'gzip, deflate' }), status: 200,
    headers: { 'content-encoding': 'gzip', 'content-type': 'application/wasm', 'cache-control': Forever } },
  { name: 'the file itself to one that does not', path: '/quazo.0123456789ab.wasm', sent: () => ({ 'accept-encoding': 'br' }),
    status: 200, headers: { 'content-encoding': undefined, 'content-length': '8' } },
  { name: 'a folder\'s index', path: '/sub/', status: 200, body: /sub/ },
  { name: 'an empty file', path: '/empty.txt', status: 200, body: /^$/ },
  { name: 'HEAD: the headers alone', method: 'HEAD', path: '/index.html', status: 200, body: /^$/,
    check: (r) => assert.ok(Number(r.headers['content-length']) > 0) },
  { name: 'a file that is not there', path: '/nothing.js', status: 404 },
  { name: 'a file nobody may read', path: '/secret.txt', status: 500 },
  { name: 'a folder named as a file', path: '/sub', status: 404 },
  { name: 'a named pipe, at once', path: '/pipe', status: 404 },
  { name: 'a link that loops', path: '/loop', status: 404 },
  { name: 'a path through a file', path: '/index.html/x', status: 404 },
  { name: 'a symbolic link to a file outside', path: '/link-out.txt', status: 404 },
  { name: 'a symbolic link to a folder outside', path: '/folder-out/secret.txt', status: 404 },
  { name: 'a symbolic link inside', path: '/link-in.html', status: 200, body: /<title>page/ },
  { name: '.. spelt out', path: '/../outside.txt', status: 404 },
  { name: '.. percent-encoded', path: '/%2e%2e/outside.txt', status: 404 },
  { name: '.. with an encoded slash', path: '/..%2foutside.txt', status: 404 },
  { name: 'a backslash', path: '/..%5coutside.txt', status: 404 },
  { name: 'a broken percent sign', path: '/%E0%A4%A', status: 400 },
  { name: 'a NUL byte', path: '/index.html%00.png', status: 400 },
  { name: 'POST', method: 'POST', path: '/', status: 405, headers: { allow: 'GET, HEAD' } },
  { name: 'PUT', method: 'PUT', path: '/index.html', status: 405, headers: { allow: 'GET, HEAD' } },
  { name: 'DELETE', method: 'DELETE', path: '/index.html', status: 405 },
  { name: 'OPTIONS', method: 'OPTIONS', path: '/', status: 405 },
  { name: 'the same ETag again', path: '/', sent: () => ({ 'if-none-match': tag }), status: 304, body: /^$/ },
  { name: 'one of several ETags', path: '/', sent: () => ({ 'if-none-match': `"x", W/${tag}` }), status: 304 },
  { name: 'another ETag', path: '/', sent: () => ({ 'if-none-match': '"other"' }), status: 200 },
  { name: 'not modified since', path: '/', sent: () => ({ 'if-modified-since': 'Fri, 02 Jan 2026 03:04:05 GMT' }),
    status: 304 },
  { name: 'modified since', path: '/', sent: () => ({ 'if-modified-since': 'Thu, 01 Jan 2026 00:00:00 GMT' }),
    status: 200 },
];

for (const row of requests) {
  test(`${row.method || 'GET'} ${row.path}: ${row.name} answers ${row.status}`, async () => {
    const sent = row.sent ? row.sent() : {};
    const answer = await send(base, { method: row.method, path: row.path, headers: sent });
    assert.equal(answer.status, row.status);
    if (row.body) assert.match(answer.body, row.body);
    if (row.headers) {
      for (const [name, value] of Object.entries(row.headers)) assert.equal(answer.headers[name], value, name);
    }
    row.check?.(answer);
    assert.equal((await send(base, { path: '/' })).status, 200, 'the server still answers');
  });
}

const openFiles = () => readdirSync(`/proc/${server.child.pid}/fd`).length;

// The cases that take more than one request, or another server.
const sequences = [
  {
    name: 'a file that comes and goes between requests answers 200 or 404, never ends the server',
    async run() {
      const path = join(root, 'churn.txt');
      const churn = (async () => {
        for (let i = 0; i < 400; ++i) {
          writeFileSync(path, 'x'.repeat(1000), { mode: 0o644 });
          unlinkSync(path);
          if (i % 20 === 0) await sleep(1);
        }
      })();
      const statuses = new Set();
      for (let i = 0; i < 200; ++i) statuses.add((await send(base, { path: '/churn.txt' })).status);
      await churn;
      assert.deepEqual([...statuses].filter((s) => s !== 200 && s !== 404), []);
    },
  },
  {
    name: '300 aborted downloads leave no file open',
    async run() {
      const before = openFiles();
      const abortOne = () => new Promise((resolve) => {
        const request = httpGet(`${base}big.bin`, (response) => {
          response.once('data', () => request.destroy());
        });
        request.on('close', resolve);
        request.on('error', () => {});
      });
      for (let round = 0; round < 6; ++round) await Promise.all(Array.from({ length: 50 }, abortOne));
      let now = openFiles();
      for (let i = 0; i < 50 && now > before + 2; ++i) {
        await sleep(100);
        now = openFiles();
      }
      assert.ok(now <= before + 2, `${now} open descriptors after the aborts, ${before} before`);
    },
  },
  {
    name: 'a port in use is one line naming the port and QUAZO_WEB_PORT',
    async run() {
      const taken = createTcpServer();
      await new Promise((resolve) => taken.listen(0, '127.0.0.1', resolve));
      const port = taken.address().port;
      try {
        for (const [args, env] of [[['--port', String(port)], {}], [[], { QUAZO_WEB_PORT: String(port) }]]) {
          const second = startServer(args, env);
          assert.equal(await second.exited, 1);
          const lines = second.stderr().trim().split('\n');
          assert.equal(lines.length, 1, second.stderr());
          assert.match(lines[0], new RegExp(`port ${port}\\b.*in use.*QUAZO_WEB_PORT`));
        }
      } finally {
        taken.close();
      }
    },
  },
];

for (const row of sequences) {
  test(row.name, async () => {
    await row.run();
    assert.equal((await send(base, { path: '/' })).status, 200, 'the server still answers');
  });
}
