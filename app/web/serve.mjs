// serve.mjs -- a small static server for the page: node serve.mjs [--root DIR] [--port N]
// [--missing NAME]... Serves DIR on 127.0.0.1 only and prints its address once listening; port 0
// takes a free one. --missing answers 404 for a file, as a server without it would (the tests).
import { createServer } from 'node:http';
import { createReadStream, statSync } from 'node:fs';
import { extname, join, normalize, resolve, sep } from 'node:path';

const Types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.mjs': 'text/javascript',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm', '.txt': 'text/plain; charset=utf-8', '.png': 'image/png',
};

function options(argv) {
  const result = { root: '.', port: 8000, missing: new Set() };
  for (let i = 0; i < argv.length; ++i) {
    const value = argv[i + 1];
    if (argv[i] === '--root' && value !== undefined) result.root = argv[++i];
    else if (argv[i] === '--port' && /^\d+$/.test(value || '')) result.port = Number(argv[++i]);
    else if (argv[i] === '--missing' && value !== undefined) result.missing.add(argv[++i]);
    else {
      console.error('usage: node serve.mjs [--root DIR] [--port N] [--missing NAME]...');
      process.exit(1);
    }
  }
  return result;
}

const config = options(process.argv.slice(2));
const root = resolve(config.root);

const server = createServer((request, response) => {
  let path;
  try {
    path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
  } catch (e) {
    response.writeHead(400).end();
    return;
  }
  if (path.endsWith('/')) path += 'index.html';
  // Nothing outside the root, whatever the request says.
  const file = normalize(join(root, path));
  const name = path.slice(path.lastIndexOf('/') + 1);
  let size = -1;
  if ((file === root || file.startsWith(root + sep)) && !config.missing.has(name)) {
    try {
      const info = statSync(file);
      if (info.isFile()) size = info.size;
    } catch (e) {
      size = -1;
    }
  }
  if (size < 0) {
    response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
    return;
  }
  response.writeHead(200, {
    'Content-Type': Types[extname(file).toLowerCase()] || 'application/octet-stream',
    'Content-Length': size,
    'Cache-Control': 'no-cache',
    // Cross-origin isolation: everything here is the page's own, and the page's clock gets its
    // fine resolution back (the frame measurements read it).
    'Cross-Origin-Opener-Policy': 'same-origin',
    'Cross-Origin-Embedder-Policy': 'require-corp',
  });
  if (request.method === 'HEAD') response.end();
  else createReadStream(file).pipe(response);
});

server.listen(config.port, '127.0.0.1', () => {
  console.log(`http://127.0.0.1:${server.address().port}/`);
});
