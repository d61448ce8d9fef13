// serve.mjs -- a small static server for the page: node serve.mjs [--root DIR] [--port N]
// [--missing NAME]... [--log]. Serves DIR on 127.0.0.1 only and prints its address once listening;
// the port is --port, else QUAZO_WEB_PORT, else 8000, and 0 takes a free one. --missing answers 404
// for a file (by its own name, whatever hash the build put in it), as a server without it would;
// --log prints a line for every answer (both for the tests).
import { createServer } from 'node:http';
import { constants, createReadStream, realpathSync } from 'node:fs';
import { open, realpath } from 'node:fs/promises';
import { pipeline } from 'node:stream';
import { extname, join, normalize, sep } from 'node:path';

const Types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.mjs': 'text/javascript',
  '.wasm': 'application/wasm', '.txt': 'text/plain; charset=utf-8', '.png': 'image/png',
  '.css': 'text/css; charset=utf-8', '.json': 'application/json', '.webmanifest': 'application/manifest+json',
  '.mid': 'audio/midi', '.wav': 'audio/wav', '.bmp': 'image/bmp',
};

// The build names every file but the page and its service worker after its content
// (quazo.0123456789ab.wasm): such a name never changes its bytes, so the browser may keep it for good.
const ContentHashed = /\.[0-9a-f]{12}\.[A-Za-z0-9]+$/;
const Forever = 'public, max-age=31536000, immutable';

function usage() {
  console.error('usage: node serve.mjs [--root DIR] [--port N] [--missing NAME]... [--log]');
  process.exit(1);
}

function options(argv) {
  const fromEnvironment = process.env.QUAZO_WEB_PORT;
  if (fromEnvironment !== undefined && !/^\d+$/.test(fromEnvironment)) {
    console.error(`QUAZO_WEB_PORT must be a port number, not '${fromEnvironment.slice(0, 20)}'`);
    process.exit(1);
  }
  const result = { root: '.', port: Number(fromEnvironment || 8000), missing: new Set(), log: false };
  for (let i = 0; i < argv.length; ++i) {
    const value = argv[i + 1];
    if (argv[i] === '--root' && value !== undefined) result.root = argv[++i];
    else if (argv[i] === '--port' && /^\d+$/.test(value || '')) result.port = Number(argv[++i]);
    else if (argv[i] === '--missing' && value !== undefined) result.missing.add(argv[++i]);
    else if (argv[i] === '--log') result.log = true;
    else usage();
  }
  if (result.port > 65535) usage();
  return result;
}

const config = options(process.argv.slice(2));
let root;
try {
  root = realpathSync(config.root);
} catch (e) {
  console.error(`cannot serve ${config.root}: ${e.code === 'ENOENT' ? 'no such folder' : e.code}`);
  process.exit(1);
}

const inside = (path) => path === root || path.startsWith(root + sep);
const typeOf = (path) => Types[extname(path).toLowerCase()] || 'application/octet-stream';
// A file's own name, without the hash the build put in it: what --missing names.
const plainName = (path) => path.slice(path.lastIndexOf('/') + 1).replace(/\.[0-9a-f]{12}(\.[A-Za-z0-9]+)$/, '$1');

// The file a request names, opened, or the status that answers it. The name's real path (links
// followed) must lie inside the root; the file is then opened once and everything else is read from
// that descriptor, so one that goes between a look and the opening is simply not found.
async function openFile(path) {
  const wanted = normalize(join(root, path));
  if (!inside(wanted)) return { status: 404 };
  let real;
  try {
    real = await realpath(wanted);
  } catch (e) {
    return { status: 404 };
  }
  if (!inside(real)) return { status: 404 };
  let handle;
  try {
    // Not blocking: a named pipe opens at once, and is then no regular file.
    handle = await open(real, constants.O_RDONLY | constants.O_NONBLOCK | constants.O_NOFOLLOW);
  } catch (e) {
    return { status: e.code === 'ENOENT' || e.code === 'ENOTDIR' || e.code === 'ELOOP' ? 404 : 500, why: e.code };
  }
  try {
    const info = await handle.stat();
    if (!info.isFile()) {
      await handle.close();
      return { status: 404 };
    }
    return { status: 200, handle, info, type: typeOf(real) };
  } catch (e) {
    await handle.close().catch(() => {});
    return { status: 500, why: e.code };
  }
}

// A validator from the file's size and time: the same bytes give the same one.
const entityTag = (info, encoded) =>
  `"${info.size.toString(16)}-${Math.floor(info.mtimeMs).toString(16)}${encoded ? '-gzip' : ''}"`;

function unchanged(request, tag, modified) {
  const match = request.headers['if-none-match'];
  if (match !== undefined) return match.split(',').some((each) => each.trim().replace(/^W\//, '') === tag || each.trim() === '*');
  const since = Date.parse(request.headers['if-modified-since'] || '');
  return !Number.isNaN(since) && Math.floor(modified / 1000) * 1000 <= since;
}

function answer(request, response, status, text) {
  if (config.log) console.log(`${request.method} ${request.url} ${status}`);
  const headers = { 'Content-Type': 'text/plain; charset=utf-8', 'Content-Length': Buffer.byteLength(text) };
  if (status === 405) headers.Allow = 'GET, HEAD';
  response.writeHead(status, headers);
  response.end(request.method === 'HEAD' ? undefined : text);
}

async function serve(request, response) {
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    answer(request, response, 405, 'only GET and HEAD\n');
    return;
  }
  let path;
  try {
    path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
  } catch (e) {
    answer(request, response, 400, 'bad address\n');
    return;
  }
  if (path.includes('\0')) {
    answer(request, response, 400, 'bad address\n');
    return;
  }
  if (path.endsWith('/')) path += 'index.html';
  // The build writes a gzipped copy beside a file that shrinks; a browser that takes gzip gets that.
  const gzip = /\bgzip\b/.test(request.headers['accept-encoding'] || '');
  let file = { status: 404 };
  let encoded = false;
  if (!config.missing.has(plainName(path))) {
    if (gzip) {
      file = await openFile(path + '.gz');
      encoded = file.status === 200;
      if (encoded) file.type = typeOf(path);
    }
    if (!encoded) file = await openFile(path);
  }
  if (file.status === 404) {
    answer(request, response, 404, 'not found\n');
    return;
  }
  if (file.status !== 200) {
    console.error(`cannot read ${path.slice(0, 200)}: ${file.why}`);
    answer(request, response, 500, 'cannot read the file\n');
    return;
  }
  try {
    send(request, response, path, file, encoded);
  } catch (e) {
    await file.handle.close().catch(() => {});
    throw e;
  }
}

// The answer from an open file; the descriptor is closed here or by the stream that sends it.
function send(request, response, path, file, encoded) {
  const { handle, info } = file;
  const tag = entityTag(info, encoded);
  const headers = {
    Vary: 'Accept-Encoding',
    'Cache-Control': ContentHashed.test(path) ? Forever : 'no-cache',
    ETag: tag,
    'Last-Modified': new Date(info.mtimeMs).toUTCString(),
    // Cross-origin isolation: everything here is the page's own, and the page's clock gets its
    // fine resolution back (the frame measurements read it).
    'Cross-Origin-Opener-Policy': 'same-origin',
    'Cross-Origin-Embedder-Policy': 'require-corp',
  };
  if (unchanged(request, tag, info.mtimeMs)) {
    handle.close().catch(() => {});
    if (config.log) console.log(`${request.method} ${request.url} 304`);
    response.writeHead(304, headers).end();
    return;
  }
  if (config.log) console.log(`${request.method} ${request.url} 200`);
  if (encoded) headers['Content-Encoding'] = 'gzip';
  response.writeHead(200, { ...headers, 'Content-Type': file.type, 'Content-Length': info.size });
  if (request.method === 'HEAD' || info.size === 0) {
    handle.close().catch(() => {});
    response.end();
    return;
  }
  // The stream owns the descriptor from here: it closes it at the end, on a read error and when the
  // browser goes away before the end (pipeline destroys both sides then).
  const stream = createReadStream(null, { fd: handle, start: 0, end: info.size - 1 });
  pipeline(stream, response, () => {});
}

const server = createServer((request, response) => {
  serve(request, response).catch((e) => {
    // Whatever went wrong with one answer ends that answer, never the server.
    console.error(`cannot answer ${request.url.slice(0, 200)}: ${e.message}`);
    if (!response.headersSent) answer(request, response, 500, 'cannot read the file\n');
    else response.destroy();
  });
});

server.on('error', (e) => {
  if (e.code === 'EADDRINUSE' || e.code === 'EACCES') {
    const why = e.code === 'EADDRINUSE' ? 'is in use' : 'is not allowed here';
    console.error(`port ${config.port} on 127.0.0.1 ${why}: choose another with QUAZO_WEB_PORT=N ` +
                  '(or --port N; 0 takes a free one)');
  } else {
    console.error(`cannot serve on port ${config.port}: ${e.message}`);
  }
  process.exit(1);
});

server.listen(config.port, '127.0.0.1', () => {
  console.log(`http://127.0.0.1:${server.address().port}/`);
});
